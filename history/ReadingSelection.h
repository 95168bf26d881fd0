#pragma once

#include "store/ReadingRecord.h"

#include <QDate>
#include <QList>

// Which readings a view of the training record takes: by method and by period. Days are the
// user's local days.
namespace ReadingSelection {

enum class TMethodFilter { All, Line, Follow };
enum class TPeriod { Week, Month, All }; // the last 7 days, the last 30 days, everything

// The first day of the period that ends today (today counts as one of its days); an invalid
// date for TPeriod::All.
QDate PeriodStart(TPeriod period, const QDate &today);

bool MatchesMethod(const TReadingRecord &record, TMethodFilter method);

// The local day a reading started on.
QDate DayOf(const TReadingRecord &record);

// The readings of the method started on or after the period's first day, in the given order.
QList<TReadingRecord> Select(const QList<TReadingRecord> &records, TMethodFilter method,
                             TPeriod period, const QDate &today);

} // namespace ReadingSelection
