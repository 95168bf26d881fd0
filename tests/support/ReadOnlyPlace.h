#pragma once

#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

// Makes files and folders of a temporary application folder read-only for this process while
// the object lives, as a user meets them: the write bits go. Root writes anywhere whatever the
// bits say, so a test running as root runs as the unprivileged user "nobody" meanwhile (it
// keeps the right to come back), and the rest of the application folder is opened to that
// user. Everything is as before once the object is gone.
class TReadOnlyPlace {
public:
    // appDir: the application folder; readOnly: files and folders inside it that lose write.
    TReadOnlyPlace(const QString &appDir, const QStringList &readOnly);
    ~TReadOnlyPlace();

    TReadOnlyPlace(const TReadOnlyPlace &) = delete;
    TReadOnlyPlace &operator=(const TReadOnlyPlace &) = delete;

    // False when the process could not take the unprivileged user (the test then skips).
    bool IsValid() const { return FValid; }

private:
    void SetMode(const QString &path, QFileDevice::Permissions mode);

    struct TKeptMode {
        QString Path;
        QFileDevice::Permissions Mode;
    };
    QList<TKeptMode> FKept;
    bool FDroppedRoot = false;
    bool FValid = true;
};
