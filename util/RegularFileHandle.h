#pragma once

#include <QByteArray>

// A file opened for reading without ever waiting on it. An ordinary open of a named pipe
// blocks until a writer comes, so the open does not block, and the file is meant to be read
// only when it turns out to be a regular one. The one way the program opens what strangers or
// other programs may put under a name: text files, packages, the settings file.
class TRegularFileHandle {
public:
    explicit TRegularFileHandle(const QByteArray &path);
    ~TRegularFileHandle();
    TRegularFileHandle(const TRegularFileHandle &) = delete;
    TRegularFileHandle &operator=(const TRegularFileHandle &) = delete;

    // The system's error number of a failed open or status query; 0 when the file is open.
    int Error() const { return FError; }
    // Open, and a regular file (or a link to one).
    bool IsRegular() const;
    // The file's type and permission bits, for naming what it is when it is no regular file.
    unsigned Mode() const { return FMode; }
    qint64 Size() const { return FSize; }
    int Fd() const { return FFd; }
    // Hands the descriptor over (reads on it block again, as a file's reads do); the handle
    // then closes nothing.
    int Release();

private:
    int FFd = -1;
    int FError = 0;
    unsigned FMode = 0;
    qint64 FSize = 0;
};
