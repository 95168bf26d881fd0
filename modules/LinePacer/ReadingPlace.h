#pragma once

#include "modules/PacerKit/PaceSchedule.h"

// Where the reader is in an article, as one counted character, so the place survives a new
// layout of the same text (another type size, step unit or page width): the steps change, the
// characters do not.

// The counted character under the highlight: in the step on screen, the share of the step's
// time gone, taken in its characters (the eye moves along the step as its time runs).
int CharUnderHighlight(const TPaceSchedule &schedule, int step, qint64 positionMs);

// The step that holds a counted character, and the point of the pacing clock where the
// character is reached in it, so the reading goes on from the character, not from the
// step's start.
struct TReadingPlace {
    int Step = 0;
    qint64 PositionMs = 0;
};
TReadingPlace PlaceOfChar(const TPaceSchedule &schedule, int chars);
