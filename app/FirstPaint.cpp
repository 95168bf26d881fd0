#include "app/FirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Watches the window's events until its first paint, then goes.
class TFirstPaintWatch : public QObject {
public:
    TFirstPaintWatch(QWidget *window, std::function<void()> done)
        : QObject(window), FWindow(window), FDone(std::move(done)) {
        FWindow->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A paint request before the window is exposed paints nothing on the screen.
        if (watched == FWindow &&
            (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest) &&
            FWindow->windowHandle() != nullptr && FWindow->windowHandle()->isExposed()) {
            FWindow->removeEventFilter(this);
            // After this paint has reached the screen.
            QTimer::singleShot(0, FWindow, [this] {
                const std::function<void()> done = std::move(FDone);
                deleteLater();
                done();
            });
        }
        return false;
    }

private:
    QWidget *FWindow;
    std::function<void()> FDone;
};

} // namespace

void AfterFirstPaint(QWidget *window, std::function<void()> done) {
    new TFirstPaintWatch(window, std::move(done));
}
