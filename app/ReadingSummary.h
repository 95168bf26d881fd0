#pragma once

#include "store/ReadingRecord.h"

#include <QString>

#include <optional>

// The line of the article page that says how often and how fast the shown article was read:
// "已读3次，上次 612 字/分钟". `timesRead` is the article's use rate (readings to its end);
// `last` its latest record, whose pace reached is shown rounded. Empty when never read.
QString ReadingSummaryText(int timesRead, const std::optional<TReadingRecord> &last);
