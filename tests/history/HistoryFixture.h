#pragma once

#include "store/ReadingRecord.h"

#include <QList>
#include <QString>

// Readings written as a table: one line a reading, the start as local time.
namespace HistoryFixture {

struct TRow {
    QString Started; // "yyyy-MM-dd HH:mm:ss", local time
    int Method = 0;
    qint64 Characters = 0;
    double Seconds = 0;
    int Comprehension = -1; // -1: no check taken
    QString Title = QStringLiteral("列出目录内容");
    QString Book = QStringLiteral("GNU coreutils 9.1");
};

TReadingRecord Record(const TRow &row);
QList<TReadingRecord> Records(const QList<TRow> &rows);

} // namespace HistoryFixture
