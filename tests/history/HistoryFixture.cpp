/*
 * Turns rows of a table into TReadingRecord values for the history tests. Each row's start is
 * parsed as local time, and pace 600 and read-to-end are fixed. A negative comprehension leaves
 * the record's check unset.
 */
#include "HistoryFixture.h"

namespace HistoryFixture {

TReadingRecord Record(const TRow &row) {
    TReadingRecord record;
    record.Started = QDateTime::fromString(row.Started, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    Q_ASSERT(record.Started.isValid());
    record.Method = row.Method;
    record.Characters = row.Characters;
    record.ActiveSeconds = row.Seconds;
    record.PaceSet = 600;
    record.ReadToEnd = true;
    if (row.Comprehension >= 0) {
        record.Comprehension = row.Comprehension;
    }
    record.Title = row.Title;
    record.Book = row.Book;
    return record;
}

QList<TReadingRecord> Records(const QList<TRow> &rows) {
    QList<TReadingRecord> records;
    for (const TRow &row : rows) {
        records.append(Record(row));
    }
    return records;
}

} // namespace HistoryFixture
