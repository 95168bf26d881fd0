#pragma once

#include "store/ReadingRecord.h"

#include <QDate>
#include <QList>

#include <optional>

// The figures of the progress drawn from a list of readings: the pace of each day, its trend,
// the totals and the best pace read with understanding.
namespace ReadingFigures {

// One local day's readings taken together. The pace is the day's characters over the day's
// active minutes, so a long reading weighs more than a short one; the effective pace takes
// only the readings whose check was taken: the characters understood (characters × share
// right) over their active minutes.
struct TDayPace {
    QDate Day;
    int Readings = 0;
    qint64 Characters = 0;
    double ActiveSeconds = 0;
    double Pace = 0;
    std::optional<double> EffectivePace;
};

// The days with active reading time, oldest first.
QList<TDayPace> DailyPaces(const QList<TReadingRecord> &records);

// The least-squares line through the days' paces: pace = Intercept + Slope × days since
// Origin. Slope is in 字/分钟 per day.
struct TTrend {
    QDate Origin;
    double Intercept = 0;
    double Slope = 0;
    double At(const QDate &day) const { return Intercept + Slope * Origin.daysTo(day); }
};

// The trend of the days' paces (Pace, or EffectivePace where one was taken when `effective`);
// nothing with fewer than two days to draw it through.
std::optional<TTrend> PaceTrend(const QList<TDayPace> &days, bool effective = false);

struct TTotal {
    int Readings = 0;
    qint64 Characters = 0;
    double ActiveSeconds = 0;
};

// Today, this week (Monday to Sunday, local days) and all the readings given; the best pace
// is the highest pace reached in one reading whose check scored at least 80 %.
struct TTotals {
    TTotal Today;
    TTotal ThisWeek;
    TTotal AllTime;
    std::optional<TReadingRecord> Best;
};

inline constexpr int BestPaceComprehension = 80;

TTotals Totals(const QList<TReadingRecord> &records, const QDate &today);

} // namespace ReadingFigures
