#pragma once

#include "packages/PackageWriter.h"

#include <QString>

// What an export tells the user after "导出完成!" about articles that a reader may not take as
// they were: those holding characters outside code page 936, which a reader limited to it
// cannot open, and those whose control characters were left out. Empty when there is nothing
// to tell.
QString ExportNotes(const PackageWriter::TDocumentFindings &findings);
