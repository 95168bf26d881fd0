#pragma once

#include "modules/PacerKit/LineSchedule.h"

#include <optional>

// Which lines a page of line reading shows. Reading on, a page turn carries the last line
// read to the top of the new page, shown dimmed, so the eye finds its place after the turn;
// the carried line is not read again (the steps and their times are the schedule's, untouched).
struct TPageSpan {
    int FirstLine = 0;
    bool CarriesLine = false; // FirstLine was read on the page before

    bool operator==(const TPageSpan &) const = default;
};

// The page that shows a step whose lines are place.Line .. place.Line + place.LineCount - 1,
// perPage lines a page, given the page on screen (none: the lines were laid out afresh).
//   - A step on the page on screen stays there (a step on its carried line belongs to the page
//     before).
//   - A step after the page on screen opens a page with the line before it carried.
//   - Else (back, or a new layout) the page is found by its number: the pages follow each other
//     at perPage - 1 lines, each after the first opening with the last line of the one before.
TPageSpan PageOfStep(const TLinePlace &place, int perPage, const std::optional<TPageSpan> &shown);
