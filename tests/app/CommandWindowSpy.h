#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QStringList>
#include <QTimer>

// Records every window of a command that opens (the import windows, the export window) and
// closes it again as a user cancelling it would.
class TCommandWindowSpy : public QObject {
public:
    TCommandWindowSpy() { qApp->installEventFilter(this); }
    ~TCommandWindowSpy() override { qApp->removeEventFilter(this); }

    TCommandWindowSpy(const TCommandWindowSpy &) = delete;
    TCommandWindowSpy &operator=(const TCommandWindowSpy &) = delete;

    QStringList Shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow()) {
                Shown << QString::fromLatin1(dialog->metaObject()->className());
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            }
        }
        return false;
    }
};
