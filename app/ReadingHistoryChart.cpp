/*
 * Builds the pace chart's content from scratch on each call. It clears the chart's old series and
 * axes and sets the theme for the ground. It fills the pace, effective-pace and trend series from
 * the day figures. It then adds a date axis and a pace axis and attaches all three series to both.
 */
#include "app/ReadingHistoryChart.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace ReadingHistoryChart {

namespace {

// A day's point sits at noon, so that it stands between the day's tick marks.
qreal DayX(const QDate &day) {
    // Days are placed at local noon in milliseconds since the epoch, the unit the date axis works
    // in.
    return static_cast<qreal>(day.startOfDay().addSecs(12 * 3600).toMSecsSinceEpoch());
}

QLineSeries *MakeLine(const char *name, const QColor &colour, Qt::PenStyle style, bool points) {
    auto *series = new QLineSeries;
    series->setName(QString::fromUtf8(name));
    QPen pen(colour, 2.2, style);
    series->setPen(pen);
    series->setPointsVisible(points);
    return series;
}

// A round top for the pace axis: 1, 2 or 5 times a power of ten above the highest point.
double AxisTop(double highest) {
    if (highest <= 0) {
        return 100;
    }
    const double wanted = highest * 1.08;
    // For example, a highest value of 430 gives wanted 464.4 and magnitude 100; steps of 100, 200
    // and 250 fall short, so the top is 500, and the 8 % margin keeps the highest point off the
    // top edge.
    const double magnitude = std::pow(10.0, std::floor(std::log10(wanted)));
    for (double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (step * magnitude >= wanted) {
            return step * magnitude;
        }
    }
    return 10 * magnitude;
}

} // namespace

void Fill(QChart *chart, const QList<ReadingFigures::TDayPace> &days, const QDate &first,
          const QDate &last, bool darkGround) {
    chart->removeAllSeries();
    // removeAllSeries deletes the series, but removeAxis only hands the axis back, so each axis is
    // deleted here.
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTheme(darkGround ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setBackgroundRoundness(0);
    chart->legend()->setAlignment(Qt::AlignTop);

    const QColor paceColour = darkGround ? QColor(0x6c, 0xb6, 0xff) : QColor(0x1f, 0x5f, 0xbf);
    const QColor effectiveColour = darkGround ? QColor(0xf0, 0xb8, 0x5a) : QColor(0xd0, 0x6a, 0x10);
    const QColor trendColour = darkGround ? QColor(0xb8, 0xc0, 0xcc) : QColor(0x60, 0x66, 0x70);

    QLineSeries *pace = MakeLine(PaceSeries, paceColour, Qt::SolidLine, true);
    QLineSeries *effective = MakeLine(EffectiveSeries, effectiveColour, Qt::SolidLine, true);
    QLineSeries *trend = MakeLine(TrendSeries, trendColour, Qt::DashLine, false);
    double highest = 0;
    for (const ReadingFigures::TDayPace &day : days) {
        pace->append(DayX(day.Day), day.Pace);
        highest = std::max(highest, day.Pace);
        if (day.EffectivePace) {
            effective->append(DayX(day.Day), *day.EffectivePace);
        }
    }
    if (const std::optional<ReadingFigures::TTrend> line = ReadingFigures::PaceTrend(days)) {
        const QDate from = days.first().Day;
        const QDate to = days.last().Day;
        // The trend is a straight line between its values on the first and last day, cut at zero
        // so it never dips below the axis; highest also takes its ends into account, so a rising
        // trend is not cut off at the top.
        trend->append(DayX(from), std::max(0.0, line->At(from)));
        trend->append(DayX(to), std::max(0.0, line->At(to)));
        highest = std::max({highest, line->At(from), line->At(to)});
    }
    // All three series are added on every call, even when empty.
    for (QLineSeries *series : {pace, effective, trend}) {
        chart->addSeries(series);
    }

    auto *dates = new QDateTimeAxis;
    const qint64 dayCount = std::max<qint64>(1, first.daysTo(last) + 1);
    dates->setFormat(dayCount > 400 ? QStringLiteral("yyyy-MM") : QStringLiteral("MM-dd"));
    // The range ends at midnight after `last`, so the last day's noon point lies inside it; 7 days
    // get 8 ticks on the day boundaries, and longer ranges are held to 8 ticks.
    dates->setRange(first.startOfDay(), last.addDays(1).startOfDay());
    dates->setTickCount(static_cast<int>(std::min<qint64>(dayCount + 1, 8)));
    auto *paces = new QValueAxis;
    paces->setRange(0, AxisTop(highest));
    paces->setLabelFormat(QStringLiteral("%d"));
    paces->setTitleText(QStringLiteral("字/分钟"));
    chart->addAxis(dates, Qt::AlignBottom);
    chart->addAxis(paces, Qt::AlignLeft);
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(dates);
        series->attachAxis(paces);
    }
}

} // namespace ReadingHistoryChart
