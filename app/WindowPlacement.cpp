/*
 * Brings a remembered main-window geometry back onto the screens that exist now, and records the
 * current geometry when the window closes. With no remembered placement, Restore centres the
 * design size on the primary screen and maximizes the window. Otherwise it passes the remembered
 * normal geometry through OntoScreen, checking it against the available area of every screen. It
 * maximizes the window if the placement says so, and a positive tree width attaches a
 * TFirstSideWidth helper to the splitter. That helper re-applies the width after each resize or
 * show until the user drags the handle, and Capture reads back the three values.
 */
#include "app/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QTimer>

#include <limits>

namespace {

// One rectangle per screen, in the order QGuiApplication lists them; empty when there are no
// screens, which OntoScreen answers with the geometry unchanged.
QList<QRect> AvailableAreas() {
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    return areas;
}

// An invalid (empty) intersection counts as zero, so it never beats a real overlap; the product is
// 64-bit so width times height cannot overflow int.
qint64 Area(const QRect &rect) {
    return rect.isValid() ? qint64(rect.width()) * rect.height() : 0;
}

// Differences are widened before squaring so large coordinates cannot overflow.
qint64 SquaredDistance(const QPoint &a, const QPoint &b) {
    const qint64 dx = a.x() - b.x();
    const qint64 dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// Keeps the splitter's first side at a width through the splitter's resizes, until the user
// moves the handle.
class TFirstSideWidth : public QObject {
public:
    // The splitter parents this object, so the object goes with it. The first splitterMoved
    // schedules its deletion, which also ends the event filter.
    TFirstSideWidth(QSplitter *splitter, int width) : QObject(splitter), FWidth(width) {
        connect(splitter, &QSplitter::splitterMoved, this, &QObject::deleteLater);
        splitter->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            // Once the splitter has laid its sides out for the new size.
            auto *splitter = static_cast<QSplitter *>(watched);
            // Deferred to the next event-loop turn, because at Resize the splitter has not yet
            // redistributed its sides. The timer's context is this object, so the call is dropped
            // once it is deleted.
            QTimer::singleShot(0, this, [this, splitter] {
                const QList<int> sizes = splitter->sizes();
                // value() gives 0 for a missing side, so a splitter with fewer than two sides
                // reads nothing out of range. For example, a total of 1000 with FWidth 300 gives
                // {300, 700}; a total of 300 or less is left alone.
                const int total = sizes.value(0) + sizes.value(1);
                if (sizes.size() == 2 && total > FWidth) {
                    splitter->setSizes({FWidth, total - FWidth});
                }
            });
        }
        // Never swallows the event; the splitter still handles every resize and show itself.
        return false;
    }

private:
    int FWidth;
};

} // namespace

namespace WindowPlacement {

QRect OntoScreen(const QRect &geometry, const QList<QRect> &areas) {
    const QRect *best = nullptr;
    qint64 bestOverlap = 0;
    for (const QRect &area : areas) {
        // A geometry wholly inside any area is returned as it is, even if other areas overlap it
        // too.
        if (area.contains(geometry)) {
            return geometry;
        }
        const qint64 overlap = Area(area.intersected(geometry));
        // Strict comparison: among equal overlaps the first area wins, and a zero overlap never
        // selects one.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = &area;
        }
    }
    // Overlapping no area: the area whose centre is nearest the window's centre, the first one on
    // a tie.
    if (best == nullptr) {
        qint64 nearest = std::numeric_limits<qint64>::max();
        for (const QRect &area : areas) {
            const qint64 distance = SquaredDistance(area.center(), geometry.center());
            if (distance < nearest) {
                nearest = distance;
                best = &area;
            }
        }
    }
    // Reached only when areas is empty.
    if (best == nullptr) {
        return geometry;
    }
    // The size is clipped to the area first so each qBound range below is valid. For example, in
    // an area 1920 wide from x 0, a window 400 wide at x 1800 is moved to 1920 − 400 = 1520.
    QRect placed(geometry.topLeft(), geometry.size().boundedTo(best->size()));
    placed.moveLeft(qBound(best->left(), placed.left(), best->right() + 1 - placed.width()));
    placed.moveTop(qBound(best->top(), placed.top(), best->bottom() + 1 - placed.height()));
    return placed;
}

void Restore(QMainWindow &window, QSplitter &splitter,
             const std::optional<TWindowPlacement> &placement, QSize designSize) {
    if (!placement) {
        QRect normal(QPoint(), designSize);
        if (const QScreen *primary = QGuiApplication::primaryScreen()) {
            normal.moveCenter(primary->availableGeometry().center());
        }
        window.setGeometry(normal);
        // Adds maximized to whatever state flags the window already has.
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
        return;
    }
    // The geometry is set before maximizing, so the remembered rectangle is what the window
    // returns to when un-maximized.
    window.setGeometry(OntoScreen(placement->Normal, AvailableAreas()));
    if (placement->Maximized) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    }
    if (placement->TreeWidth > 0) {
        // Owned by the splitter through its QObject parent; no pointer is kept here.
        new TFirstSideWidth(&splitter, placement->TreeWidth);
    }
}

TWindowPlacement Capture(const QMainWindow &window, const QSplitter &splitter) {
    TWindowPlacement placement;
    placement.Maximized = window.isMaximized();
    // While maximized or full screen, geometry() is the enlarged frame, so the size to restore to
    // comes from normalGeometry().
    placement.Normal =
        window.isMaximized() || window.isFullScreen() ? window.normalGeometry() : window.geometry();
    // 0 when the splitter has no sides, which Restore then leaves alone.
    placement.TreeWidth = splitter.sizes().value(0);
    return placement;
}

} // namespace WindowPlacement
