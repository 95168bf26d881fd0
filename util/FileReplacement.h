#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

// The new content of a file, written beside it under a temporary name and moved over it only
// when every byte is known to be on the disk: each write is checked as it happens (nothing is
// buffered, so no failure can hide in a final flush), the file is synced and closed with its
// result checked, and only then renamed into place. Whatever fails, the file under the name
// keeps its old content and the temporary file goes.
//
// A name that is a symbolic link has its target replaced, and an existing file keeps its
// permissions. Something under the name that is no regular file (a named pipe, a device, a
// folder) is never replaced, nor is a file this process may not write.
class TFileReplacement : public QIODevice {
public:
    explicit TFileReplacement(const QString &path);
    // Removes the temporary file of a replacement that was not committed.
    ~TFileReplacement() override;

    TFileReplacement(const TFileReplacement &) = delete;
    TFileReplacement &operator=(const TFileReplacement &) = delete;

    // Creates the temporary file and opens the device for writing.
    void Open();
    // Puts the written content in place of the file.
    void Commit();
    // The temporary file while the device is open, for a writer that fills it by its name
    // (SQLite) rather than through this device; Commit syncs it all the same.
    QString TemporaryName() const { return QFile::decodeName(FTemporaryPath); }

    // Open and Commit raise EWriteError("写 <path> 失败：<reason>"), the reason being
    // "磁盘空间不足" for a full disk; a failed write says the same in errorString().

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    [[noreturn]] void Fail(const QString &reason);
    void Discard() noexcept;

    QString FPath;
    QByteArray FFinalPath; // the file replaced: the path, its links followed
    QByteArray FTemporaryPath;
    int FFd = -1;
    int FWriteError = 0; // errno of the first failed write
};

// Replaces the file's content by the bytes, as above.
void ReplaceFileContents(const QString &path, const QByteArray &bytes);

// "写 <path> 失败：<reason>", the message of every failed replacement.
QString WriteFailureMessage(const QString &path, const QString &reason);
