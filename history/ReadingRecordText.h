#pragma once

#include "store/ReadingRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The training record as text: the CSV file of the 阅读记录 window's export (and of
// `mxtool history --csv`) and the tab-separated lines of `mxtool history`.
namespace ReadingRecordText {

// 线式阅读 or 止移跟读.
QString MethodName(int method);

// A number without exponent or trailing zeros, at most `decimals` places ("150.25", "60").
QString PlainNumber(double value, int decimals);

// The start of a reading as ISO 8601 local time to the second ("2026-03-01T08:05:03").
QString StartText(const TReadingRecord &record);

// One reading as one line without its end: start, method, book, title, characters, active
// seconds, pace reached, read to the end (1/0), comprehension percent (empty without a
// check), separated by tabs. Tabs and line breaks inside book or title become spaces, so a
// reading is always one line of nine columns.
QString HistoryLine(const TReadingRecord &record);

// A field of a CSV file: quoted, with its quotes doubled, when it holds a comma, a quote or a
// line break.
QString CsvField(const QString &text);

// The readings in the given order as a CSV file: UTF-8 with a byte-order mark (so that a
// spreadsheet reads the Chinese), a header row, the columns of HistoryLine and the effective
// pace, lines ending in CR LF.
QByteArray HistoryCsv(const QList<TReadingRecord> &records);

} // namespace ReadingRecordText
