/*
 * Chooses the span of lines a page shows for a step. It keeps the page on screen when the step
 * still fits there and opens a page with a carried line when reading runs past it. Otherwise it
 * finds the page by number.
 */
#include "LinePaging.h"

#include <algorithm>

namespace {

// The line before the step, carried, when the page has room for it.
TPageSpan OpenedBy(const TLinePlace &place, int perPage) {
    // Nothing is carried when the step starts at the first line or fills a whole page.
    const bool room = place.Line > 0 && place.LineCount < perPage;
    return room ? TPageSpan{place.Line - 1, true} : TPageSpan{place.Line, false};
}

} // namespace

TPageSpan PageOfStep(const TLinePlace &place, int perPage, const std::optional<TPageSpan> &shown) {
    perPage = std::max(1, perPage);
    const int end = place.Line + place.LineCount;
    if (shown) {
        const int firstRead = shown->FirstLine + (shown->CarriesLine ? 1 : 0);
        if (place.Line >= firstRead && end <= shown->FirstLine + perPage) {
            return *shown;
        }
        if (place.Line >= firstRead) {
            return OpenedBy(place, perPage);
        }
    }
    if (perPage < 2) {
        return {place.Line, false}; // no room for a carried line
    }
    const int stride = perPage - 1;
    const int page = place.Line <= 0 ? 0 : (place.Line - 1) / stride;
    const TPageSpan numbered{page * stride, page > 0};
    return end <= numbered.FirstLine + perPage ? numbered : OpenedBy(place, perPage);
}
