#pragma once

#include "app/WindowSettings.h"

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

class QMainWindow;
class QSplitter;

// Putting the main window where it stood when it last closed, and noting where that is.
namespace WindowPlacement {

// The geometry unchanged when it lies whole within one of the screens' available areas;
// else moved (and shrunk where it is larger) into the area it overlaps most, or, overlapping
// none, into the area nearest its centre. No areas: unchanged.
QRect OntoScreen(const QRect &geometry, const QList<QRect> &areas);

// Places the window before its first show. A remembered placement is brought onto a screen of
// this display and maximized when it was; the tree's side keeps its remembered width through
// the first resizes (the window manager's maximizing) until the user moves the splitter.
// Without one: the design size, centred on the primary screen, maximized.
void Restore(QMainWindow &window, QSplitter &splitter,
             const std::optional<TWindowPlacement> &placement, QSize designSize);

// Where the window stands now: its geometry when not maximized, the maximized state and the
// width of the splitter's first side.
TWindowPlacement Capture(const QMainWindow &window, const QSplitter &splitter);

} // namespace WindowPlacement
