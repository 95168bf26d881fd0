/*
 * Filters readings by method and by a period that ends today. PeriodStart gives the period's first
 * day and DayOf the local day a reading started. Select keeps, in their given order, the records
 * that pass both tests.
 */
#include "history/ReadingSelection.h"

namespace ReadingSelection {

QDate PeriodStart(TPeriod period, const QDate &today) {
    switch (period) {
    case TPeriod::Week:
        // Today is one of the seven days, so the start is six days back: today 10 March gives 4
        // March.
        return today.addDays(-6);
    case TPeriod::Month:
        return today.addDays(-29);
    case TPeriod::All:
        break;
    }
    return QDate();
}

bool MatchesMethod(const TReadingRecord &record, TMethodFilter method) {
    switch (method) {
    case TMethodFilter::Line:
        return record.Method == 0;
    case TMethodFilter::Follow:
        return record.Method == 1;
    case TMethodFilter::All:
        break;
    }
    return true;
}

QDate DayOf(const TReadingRecord &record) {
    return record.Started.toLocalTime().date();
}

QList<TReadingRecord> Select(const QList<TReadingRecord> &records, TMethodFilter method,
                             TPeriod period, const QDate &today) {
    const QDate first = PeriodStart(period, today);
    QList<TReadingRecord> selected;
    selected.reserve(records.size());
    for (const TReadingRecord &record : records) {
        // An invalid first day, as TPeriod::All gives, lets every date through.
        if (MatchesMethod(record, method) && (!first.isValid() || DayOf(record) >= first)) {
            selected.append(record);
        }
    }
    return selected;
}

} // namespace ReadingSelection
