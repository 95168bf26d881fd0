#pragma once

#include "history/ReadingFigures.h"

#include <QDate>
#include <QList>

class QChart;

// The chart of the 阅读记录 window: the pace reached and the effective pace of each day with
// the trend of the pace reached, over the days from `first` to `last`.
namespace ReadingHistoryChart {

// Names of the series, for the legend and for finding them again.
inline constexpr char PaceSeries[] = "速度";
inline constexpr char EffectiveSeries[] = "有效速度";
inline constexpr char TrendSeries[] = "趋势";

// Fills the chart anew; a dark ground takes the dark chart theme so lines and labels stay
// readable on it.
void Fill(QChart *chart, const QList<ReadingFigures::TDayPace> &days, const QDate &first,
          const QDate &last, bool darkGround);

} // namespace ReadingHistoryChart
