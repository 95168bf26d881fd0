#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

// Small helpers shared by the store benchmarks.

// The wall-clock seconds the work takes.
double Seconds(const std::function<void()> &work);

// Copies a library file into <folder>/db/Lumo.db (removing what lay there) and returns the
// copy's path. Raises EMxError when the copy fails.
QString CopyLibrary(const QString &from, const QString &folder);

// Real Chinese text for the benchmarks: every Chinese manual page without its markup lines,
// then the messages of the zh_TW catalogues (traditional text).
QString RealChineseProse();

// Window benchmarks run offscreen unless QT_QPA_PLATFORM says otherwise (xvfb-run, a
// display); called before the application object is made.
void UseOffscreenPlatformByDefault();

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
long StatusKb(const char *key);
// Lowers the peak figure (VmHWM) to the present size, so that it measures from here on;
// false when the system does not allow it.
bool ResetPeak();

// A plain connection for the bare statements that the store is measured against; closed with
// the object. One at a time.
class TPlainConnection {
public:
    explicit TPlainConnection(const QString &path);
    ~TPlainConnection();
    TPlainConnection(const TPlainConnection &) = delete;
    TPlainConnection &operator=(const TPlainConnection &) = delete;

    QSqlDatabase Database() const;
    // Runs a statement; raises EDatabaseError when it fails.
    void Exec(const QString &sql) const;
};
