#include "ReadingPlace.h"

#include <algorithm>
#include <cmath>

int CharUnderHighlight(const TPaceSchedule &schedule, int step, qint64 positionMs) {
    if (schedule.IsEmpty()) {
        return 0;
    }
    const TPaceStep &shown = schedule.Steps.at(std::clamp<int>(step, 0, schedule.Steps.size() - 1));
    if (shown.Chars <= 0 || shown.DurationMs <= 0) {
        return shown.CharsBefore;
    }
    const double share =
        std::clamp((positionMs - shown.StartMs) / double(shown.DurationMs), 0.0, 1.0);
    const int inStep = std::min(shown.Chars - 1, static_cast<int>(std::floor(share * shown.Chars)));
    return shown.CharsBefore + inStep;
}

TReadingPlace PlaceOfChar(const TPaceSchedule &schedule, int chars) {
    if (schedule.IsEmpty()) {
        return {};
    }
    // The last step that starts at or before the character and counts one (a step of ASCII
    // marks only counts none: it holds no character).
    int step = 0;
    for (int i = 0; i < schedule.Steps.size(); ++i) {
        const TPaceStep &candidate = schedule.Steps.at(i);
        if (candidate.CharsBefore > chars) {
            break;
        }
        if (candidate.Chars > 0 || i == 0) {
            step = i;
        }
    }
    const TPaceStep &holder = schedule.Steps.at(step);
    const int inStep = std::clamp(chars - holder.CharsBefore, 0, std::max(0, holder.Chars - 1));
    // Rounded up, so the character read back from this point is the same one.
    const qint64 into = holder.Chars > 0
                            ? (qint64(inStep) * holder.DurationMs + holder.Chars - 1) / holder.Chars
                            : 0;
    return {step, holder.StartMs + std::min(into, std::max<qint64>(0, holder.DurationMs - 1))};
}
