#pragma once

#include <QRect>

#include <optional>

class TProfileFile;

// Where the main window stood when it last closed, kept in the section [Window] of Config.ini
// (keys Left, Top, Width, Height, Maximized, TreeWidth). The section is written only once a
// window has closed, so a file written by anything else keeps the sections it always had.
struct TWindowPlacement {
    QRect Normal;          // the window's geometry when it is not maximized (screen pixels)
    bool Maximized = true; // shown maximized
    int TreeWidth = 0;     // the tree's side of the split area in pixels; 0 keeps the design's
    bool operator==(const TWindowPlacement &) const = default;
};

// The placement of [Window]; nothing when the section is missing or its size is not a size.
std::optional<TWindowPlacement> ReadWindowPlacement(const TProfileFile &profile);
void WriteWindowPlacement(TProfileFile &profile, const TWindowPlacement &placement);
