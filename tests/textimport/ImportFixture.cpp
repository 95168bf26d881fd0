/*
 * Sets up an import test. It copies the text-loader module from MX_DIST_DIR into the store's
 * application folder, writes text files under a temporary folder by QString path or by raw byte
 * names, and reads back what the store holds. Files and folders with raw names are tracked, and
 * the destructor removes them before the QTemporaryDir member clears the rest. Encode stops the
 * test if the text cannot be encoded exactly.
 */
#include "ImportFixture.h"

#include "store/LineList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TImportFixture::TImportFixture() {
    const QString module = qEnvironmentVariable("MX_DIST_DIR") + QStringLiteral("/libProseFeed.so");
    if (!QFile::copy(module, Store.Folder().FilePath(QStringLiteral("libProseFeed.so")))) {
        qFatal("cannot copy %s", qPrintable(module));
    }
}

TImportFixture::~TImportFixture() {
    // Files are removed first, then folders; both happen in the body, before the FTexts member is
    // destroyed.
    for (const QByteArray &path : FRawNames) {
        ::unlink(path.constData());
    }
    // QTemporaryDir cannot remove what it cannot name; the standard library works on bytes.
    for (const QByteArray &path : FRawFolders) {
        std::error_code ignored;
        std::filesystem::remove_all(std::string(path.constData(), path.size()), ignored);
    }
}

QByteArray TImportFixture::MakeRawFolder(const QByteArray &relative) {
    const QByteArray path = QFile::encodeName(FTexts.path()) + '/' + relative;
    if (::mkdir(path.constData(), 0700) != 0) {
        qFatal("cannot make a folder of a raw name");
    }
    // Newest folders go first. remove_all on a folder already removed with its parent only sets
    // the ignored error code.
    FRawFolders.prepend(path);
    return path;
}

QString TImportFixture::Write(const QString &relative, const QByteArray &bytes) const {
    const QString path = FTexts.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

QByteArray TImportFixture::WriteRawName(const QByteArray &relative, const QByteArray &bytes) {
    const QByteArray path = QFile::encodeName(FTexts.path()) + '/' + relative;
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0 ||
        ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size()) {
        qFatal("cannot write a raw name");
    }
    ::close(fd);
    FRawNames << path;
    return path;
}

QString TImportFixture::StoredText(const QString &dir, const QString &title) const {
    // The first row with this book and title wins. A null QString means no such row, which tests
    // use to tell an absent article from an empty one.
    for (const TStoreRow &row : Store.Rows()) {
        if (row.Dir == dir && row.Title == title) {
            return TLineList::FromStoredText(row.Text).Lines().join(u'\n');
        }
    }
    return {};
}

QStringList TImportFixture::StoredTitles(const QString &dir) const {
    QStringList titles;
    for (const TStoreRow &row : Store.Rows()) {
        if (row.Dir == dir) {
            titles << row.Title;
        }
    }
    titles.sort();
    return titles;
}

QByteArray Encode(const char *encoding, const QString &text) {
    QStringEncoder encoder(encoding);
    const QByteArray bytes = encoder.encode(text);
    // hasError is set when some character has no form in the encoding, so no test runs on silently
    // replaced bytes.
    if (encoder.hasError()) {
        qFatal("%s cannot encode the text", encoding);
    }
    return bytes;
}
