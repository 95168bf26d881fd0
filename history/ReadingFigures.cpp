/*
 * Turns reading records into the figures of the history. DailyPaces groups the records by day into
 * a plain pace and, where checks were taken, an effective pace. PaceTrend fits a least-squares
 * line through either kind of daily pace. Totals sums the records for all time, the current week
 * and today, and picks the fastest reading whose check score reached the bar.
 */
#include "history/ReadingFigures.h"

#include "history/ReadingSelection.h"

#include <map>

namespace ReadingFigures {

namespace {

// The understood characters and checked seconds come only from timed readings with a check, so the
// effective pace ignores unchecked time.
struct TDaySums {
    int Readings = 0;
    qint64 Characters = 0;
    double ActiveSeconds = 0;
    double UnderstoodCharacters = 0; // of the readings with a check
    double CheckedSeconds = 0;
};

void Add(TTotal &total, const TReadingRecord &record) {
    ++total.Readings;
    total.Characters += record.Characters;
    total.ActiveSeconds += record.ActiveSeconds;
}

} // namespace

QList<TDayPace> DailyPaces(const QList<TReadingRecord> &records) {
    std::map<QDate, TDaySums> sums;
    for (const TReadingRecord &record : records) {
        TDaySums &day = sums[ReadingSelection::DayOf(record)];
        ++day.Readings;
        day.Characters += record.Characters;
        day.ActiveSeconds += record.ActiveSeconds;
        if (record.Comprehension && record.ActiveSeconds > 0) {
            // For example, 1200 characters read with 80 % right count as 960 understood.
            day.UnderstoodCharacters += record.Characters * *record.Comprehension / 100.0;
            day.CheckedSeconds += record.ActiveSeconds;
        }
    }
    QList<TDayPace> days;
    // std::map keeps the dates in order, so the list comes out in ascending days.
    for (const auto &[date, day] : sums) {
        if (day.ActiveSeconds <= 0) {
            continue; // nothing was read against the clock: no pace to show
        }
        TDayPace pace;
        pace.Day = date;
        pace.Readings = day.Readings;
        pace.Characters = day.Characters;
        pace.ActiveSeconds = day.ActiveSeconds;
        // For example, 3000 characters in 600 seconds is a pace of 300 per minute.
        pace.Pace = day.Characters * 60.0 / day.ActiveSeconds;
        if (day.CheckedSeconds > 0) {
            pace.EffectivePace = day.UnderstoodCharacters * 60.0 / day.CheckedSeconds;
        }
        days.append(pace);
    }
    return days;
}

std::optional<TTrend> PaceTrend(const QList<TDayPace> &days, bool effective) {
    QList<std::pair<double, double>> points;
    // The first day with a value becomes x = 0; every later x is its distance in days from that
    // day.
    QDate origin;
    for (const TDayPace &day : days) {
        const std::optional<double> pace = effective ? day.EffectivePace : day.Pace;
        if (!pace) {
            continue;
        }
        if (!origin.isValid()) {
            origin = day.Day;
        }
        points.append({static_cast<double>(origin.daysTo(day.Day)), *pace});
    }
    if (points.size() < 2) {
        return std::nullopt;
    }
    const double n = static_cast<double>(points.size());
    double sumX = 0;
    double sumY = 0;
    double sumXX = 0;
    double sumXY = 0;
    for (const auto &[x, y] : points) {
        sumX += x;
        sumY += y;
        sumXX += x * x;
        sumXY += x * y;
    }
    const double spread = n * sumXX - sumX * sumX;
    if (spread <= 0) {
        return std::nullopt; // every point on one day cannot happen, but a line needs two
    }
    TTrend trend;
    trend.Origin = origin;
    // Worked through for the points (0, 300) and (2, 340): spread = 8 − 4 = 4, slope = (1360 −
    // 1280) / 4 = 20 and intercept = (640 − 40) / 2 = 300.
    trend.Slope = (n * sumXY - sumX * sumY) / spread;
    trend.Intercept = (sumY - trend.Slope * sumX) / n;
    return trend;
}

TTotals Totals(const QList<TReadingRecord> &records, const QDate &today) {
    // Weeks run from Monday, since dayOfWeek counts Monday as 1: a Wednesday (3) gives a start two
    // days earlier.
    const QDate weekStart = today.addDays(1 - today.dayOfWeek());
    const QDate weekEnd = weekStart.addDays(6);
    TTotals totals;
    for (const TReadingRecord &record : records) {
        const QDate day = ReadingSelection::DayOf(record);
        Add(totals.AllTime, record);
        if (day >= weekStart && day <= weekEnd) {
            Add(totals.ThisWeek, record);
        }
        if (day == today) {
            Add(totals.Today, record);
        }
        // Only timed readings whose check reached BestPaceComprehension qualify, and the
        // comparison is strict, so among equal paces the earlier record is kept.
        if (record.Comprehension && *record.Comprehension >= BestPaceComprehension &&
            record.ActiveSeconds > 0 &&
            (!totals.Best || record.PaceReached() > totals.Best->PaceReached())) {
            totals.Best = record;
        }
    }
    return totals;
}

} // namespace ReadingFigures
