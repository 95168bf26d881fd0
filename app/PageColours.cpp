/*
 * Keeps a text browser's document style sheet matched to the lightness of its palette. Follow
 * attaches a watcher parented to the view, so the watcher is destroyed with it. The watcher
 * applies the colours at once. It then applies them again on each palette or style change of the
 * view, and only when the ground differs from the one last applied; each time it applies, it sets
 * the matching style sheet and calls the refill callback.
 */
#include "app/PageColours.h"

#include <QEvent>
#include <QTextBrowser>
#include <QTextDocument>

#include <utility>

namespace {

// Watches one view for a change of its colours; owned by the view.
class TGroundWatch : public QObject {
public:
    TGroundWatch(QTextBrowser *view, std::function<void()> refill)
        : QObject(view), FView(view), FRefill(std::move(refill)) {
        view->installEventFilter(this);
        // This first Apply already runs refill inside Follow, so refill must work before Follow
        // returns.
        Apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == FView &&
            (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)) {
            Apply();
        }
        return false;
    }

private:
    void Apply() {
        const bool dark = PageColours::IsDarkGround(FView);
        // FApplied forces the first run through; without it, a light ground would match FDark's
        // starting false and never get a style sheet.
        if (FApplied && dark == FDark) {
            return;
        }
        FApplied = true;
        FDark = dark;
        // A new default style sheet leaves content already set unchanged, hence the refill after
        // it.
        FView->document()->setDefaultStyleSheet(PageColours::StyleSheet(dark));
        FRefill();
    }

    QTextBrowser *FView;
    std::function<void()> FRefill;
    bool FApplied = false;
    bool FDark = false;
};

} // namespace

namespace PageColours {

bool IsDarkGround(const QWidget *view) {
    const QPalette &colours = view->palette();
    // Equal lightness counts as a light ground.
    return colours.color(QPalette::Text).lightness() > colours.color(QPalette::Base).lightness();
}

QString StyleSheet(bool darkGround) {
    if (darkGround) {
        return QStringLiteral(".warm { color: #ffc2b8; } .cool { color: #b9d3ff; } "
                              ".quiet { color: #c8ccd2; } a { color: #a8ccff; }");
    }
    return QStringLiteral(".warm { color: #9b1c1c; } .cool { color: #1f4e96; } "
                          ".quiet { color: #5f6368; } a { color: #0b47a1; }");
}

void Follow(QTextBrowser *view, std::function<void()> refill) {
    new TGroundWatch(view, std::move(refill));
}

} // namespace PageColours
