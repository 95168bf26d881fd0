// Replacing a file's content on a disk that fills up, and reading files that may be anything.
#include "support/FullDisk.h"
#include "util/Errors.h"
#include "util/FileReplacement.h"
#include "util/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

// Text that compresses badly and is easy to tell apart: a counter in every line.
QByteArray Lines(const char *tag, int count) {
    // Each line is the tag, a number and CRLF. The number is i * 7919 % 100003: i = 1 gives 7919,
    // and i = 13 gives 102947 − 100003 = 2944.
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes += QByteArray(tag) + ' ' + QByteArray::number(i * 7919 % 100003) + "\r\n";
    }
    return bytes;
}

QByteArray ReadBytes(const QString &path) {
    QFile file(path);
    // The marker makes an unreadable or missing file compare unequal to any expected content,
    // including empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every name in the folder, hidden ones too.
QStringList Entries(const QString &folder) {
    // Hidden and System entries are included so that a leftover dot-named temporary file, a pipe
    // or a dangling link shows up in any comparison of folder contents.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

unsigned int ModeOf(const QString &path) {
    struct stat status {};
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type. A failed stat gives 0.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

bool MakeFifo(const QString &path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool IsFifo(const QString &path) {
    struct stat status {};
    // lstat rather than stat, so a link to a pipe is not itself counted as a pipe.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

enum class TWay { Whole, SmallPieces };

// Replaces the file's content as the callers do: in one write (settings, readme) or in many
// small ones (the package, block by block).
void Replace(const QString &path, const QByteArray &bytes, TWay way) {
    if (way == TWay::Whole) {
        ReplaceFileContents(path, bytes);
        return;
    }
    // Pieces of 1000 bytes are written between Open and Commit. A short write throws EWriteError
    // with the file's errorString before Commit is reached, and the object is then destroyed
    // without committing.
    TFileReplacement file(path);
    file.Open();
    for (qsizetype at = 0; at < bytes.size(); at += 1000) {
        const QByteArray piece = bytes.mid(at, 1000);
        if (file.write(piece) != piece.size()) {
            throw EWriteError(file.errorString());
        }
    }
    file.Commit();
}

} // namespace

// Needed for TWay to be used as a QTest column type.
Q_DECLARE_METATYPE(TWay)

class TestFileReplacement : public QObject {
    Q_OBJECT

private slots:
    // init runs before every test function and every row. Replacing the unique_ptr deletes the
    // previous temporary folder and gives each run an empty one.
    void init();

    void replacesContent_data();
    void replacesContent();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void sizeLimitKeepsTheOldFile();
    void writesThroughALinkAndKeepsPermissions();
    void specialFilesAreNotReplaced_data();
    void specialFilesAreNotReplaced();
    void uncommittedReplacementLeavesNothing();

    void readsOnlyRegularFiles_data();
    void readsOnlyRegularFiles();

private:
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestFileReplacement::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestFileReplacement::replacesContent_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<TWay>("way");
    QTest::newRow("new file, one write") << false << TWay::Whole;
    QTest::newRow("old file, one write") << true << TWay::Whole;
    QTest::newRow("old file, small pieces") << true << TWay::SmallPieces;
}

// The new content has 2000 lines against the old 3000. A replacement that left the old tail in
// place would fail the content comparison, and any leftover temporary file would fail the folder
// listing.
void TestFileReplacement::replacesContent() {
    QFETCH(bool, existing);
    QFETCH(TWay, way);
    const QString path = FDir->filePath(QStringLiteral("Config.ini"));
    if (existing) {
        QVERIFY(WriteBytes(path, Lines("old", 3000)));
    }
    const QByteArray content = Lines("new", 2000);
    Replace(path, content, way);
    QCOMPARE(ReadBytes(path), content);
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("Config.ini")});
}

void TestFileReplacement::failedWriteKeepsTheOldFile_data() {
    // A negative value means the disk is left with no room at all.
    QTest::addColumn<qint64>("shortBy"); // bytes of the new content that find no room
    QTest::addColumn<TWay>("way");
    // The new content is about 100 KB. The last row is the cruel one: everything fits but the
    // last page, so a writer that buffers meets the full disk only at its final flush.
    const QList<std::pair<const char *, qint64>> levels = {{"no room at all", -1},
                                                           {"half of it fits", 50000},
                                                           {"all but 8 KiB fit", 8192},
                                                           {"all but the last page fit", 1}};
    for (const auto &[name, shortBy] : levels) {
        QTest::addRow("%s, one write", name) << shortBy << TWay::Whole;
        QTest::addRow("%s, small pieces", name) << shortBy << TWay::SmallPieces;
    }
}

void TestFileReplacement::failedWriteKeepsTheOldFile() {
    QFETCH(qint64, shortBy);
    QFETCH(TWay, way);
    TFullDisk disk;
    if (!disk.IsValid()) {
        QSKIP(qPrintable(disk.SkipReason()));
    }
    const QString path = disk.FilePath(QStringLiteral("Config.ini"));
    const QByteArray old = Lines("old", 1000);
    QVERIFY(WriteBytes(path, old));
    const QByteArray content = Lines("new", 8000);
    // The content must not end on a page boundary. Otherwise the last row could not leave only
    // part of a page missing.
    QVERIFY(content.size() % 4096 != 0);
    disk.Fill(shortBy < 0 ? 0 : content.size() - shortBy);
    QVERIFY(disk.FreeBytes() < content.size());
    // Taken once the disk is full, so the listing after the failure must match it exactly: no
    // temporary file may be left behind.
    const QStringList before = Entries(disk.Path());

    try {
        Replace(path, content, way);
        QFAIL("the replacement did not fail");
    } catch (const EWriteError &error) {
        QCOMPARE(error.Message(), QStringLiteral("写 %1 失败：磁盘空间不足").arg(path));
    }
    QCOMPARE(ReadBytes(path), old);
    QCOMPARE(Entries(disk.Path()), before);

    // Once there is room, the same replacement goes through.
    disk.Free();
    Replace(path, content, way);
    QCOMPARE(ReadBytes(path), content);
}

void TestFileReplacement::sizeLimitKeepsTheOldFile() {
    // Any other failure of a write says the system's reason, for any user and any disk.
    const QString path = FDir->filePath(QStringLiteral("package.eap"));
    const QByteArray old = Lines("old", 100);
    QVERIFY(WriteBytes(path, old));
    {
        // The limit lives only in this block, so the file is read back afterwards without it. 4000
        // lines of at least 7 bytes each need over 28000 bytes, beyond the 20000 allowed, while
        // the old 100 lines fit.
        const TFileSizeLimit limit(20000);
        try {
            Replace(path, Lines("new", 4000), TWay::SmallPieces);
            QFAIL("the replacement did not fail");
        } catch (const EWriteError &error) {
            QCOMPARE(error.Message(), QStringLiteral("写 %1 失败：文件超过了允许的大小").arg(path));
        }
    }
    QCOMPARE(ReadBytes(path), old);
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("package.eap")});
}

void TestFileReplacement::writesThroughALinkAndKeepsPermissions() {
    const QString target = FDir->filePath(QStringLiteral("real.ini"));
    const QString link = FDir->filePath(QStringLiteral("Config.ini"));
    QVERIFY(WriteBytes(target, "old"));
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    QVERIFY(QFile::link(target, link));

    // Replacing through the link must leave the link itself in place, change only the target's
    // content, keep its 0640 mode and add no other name.
    ReplaceFileContents(link, "new");
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadBytes(target), QByteArray("new"));
    QCOMPARE(ModeOf(target), 0640u);
    QCOMPARE(Entries(FDir->path()),
             (QStringList{QStringLiteral("Config.ini"), QStringLiteral("real.ini")}));
}

void TestFileReplacement::specialFilesAreNotReplaced_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe") << "fifo"
                                << "它是一个命名管道，不是普通文件";
    QTest::newRow("link to a named pipe") << "link"
                                          << "它是一个命名管道，不是普通文件";
    QTest::newRow("folder") << "folder"
                            << "它是一个文件夹，不是普通文件";
}

void TestFileReplacement::specialFilesAreNotReplaced() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString path = FDir->filePath(QStringLiteral("Config.ini"));
    const QString pipe = FDir->filePath(QStringLiteral("pipe"));
    // The path becomes a pipe, a link to a pipe, or a folder.
    if (kind == QLatin1String("fifo")) {
        QVERIFY(MakeFifo(path));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(MakeFifo(pipe));
        QVERIFY(QFile::link(pipe, path));
    } else {
        QVERIFY(QDir().mkdir(path));
    }
    const QStringList before = Entries(FDir->path());
    try {
        ReplaceFileContents(path, "[Main]\r\n");
        QFAIL("a special file was replaced");
    } catch (const EWriteError &error) {
        QCOMPARE(error.Message(), QStringLiteral("写 %1 失败：%2").arg(path, reason));
    }
    // A refused replacement must neither create nor remove any name. The pipe and the link must
    // also still be what they were.
    QCOMPARE(Entries(FDir->path()), before);
    if (kind == QLatin1String("fifo")) {
        QVERIFY(IsFifo(path));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFileInfo(path).isSymLink());
        QVERIFY(IsFifo(pipe));
    }
}

// Leaving the block destroys the replacement without Commit. The old content must survive, and no
// second file may remain.
void TestFileReplacement::uncommittedReplacementLeavesNothing() {
    // An export that fails half-way (an article that cannot be read) drops its file.
    const QString path = FDir->filePath(QStringLiteral("package.eap"));
    QVERIFY(WriteBytes(path, "old"));
    {
        TFileReplacement file(path);
        file.Open();
        // The write itself succeeds, so the only difference from a normal replacement is the
        // missing Commit.
        QCOMPARE(file.write(Lines("new", 100)), Lines("new", 100).size());
    }
    QCOMPARE(ReadBytes(path), QByteArray("old"));
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("package.eap")});
}

void TestFileReplacement::readsOnlyRegularFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    using TState = TRegularFileRead::TState;
    // 20000 lines are more than one read can return, so the whole file must be gathered over
    // several reads.
    const QByteArray text = Lines("line", 20000); // beyond one read
    QTest::newRow("regular file") << "file" << int(TState::Read) << text << "";
    QTest::newRow("empty file") << "empty" << int(TState::Read) << QByteArray() << "";
    QTest::newRow("missing") << "missing" << int(TState::Missing) << QByteArray() << "";
    // The path runs under a regular file, and that must count as missing, with no problem text.
    QTest::newRow("folder missing too")
        << "below a file" << int(TState::Missing) << QByteArray() << "";
    QTest::newRow("named pipe without a writer")
        << "fifo" << int(TState::Refused) << QByteArray() << "它是一个命名管道，不是普通文件";
    QTest::newRow("link to a named pipe")
        << "link" << int(TState::Refused) << QByteArray() << "它是一个命名管道，不是普通文件";
    QTest::newRow("folder") << "folder" << int(TState::Refused) << QByteArray()
                            << "它是一个文件夹，不是普通文件";
    QTest::newRow("device") << "device" << int(TState::Refused) << QByteArray()
                            << "它是一个设备文件，不是普通文件";
}

void TestFileReplacement::readsOnlyRegularFiles() {
    QFETCH(QString, kind);
    QFETCH(int, state);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QString path = FDir->filePath(QStringLiteral("Config.ini"));
    if (kind == QLatin1String("file") || kind == QLatin1String("empty")) {
        QVERIFY(WriteBytes(path, bytes));
    } else if (kind == QLatin1String("below a file")) {
        QVERIFY(WriteBytes(path, "a file"));
        path += QStringLiteral("/Config.ini");
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(MakeFifo(path));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(MakeFifo(FDir->filePath(QStringLiteral("pipe"))));
        QVERIFY(QFile::link(FDir->filePath(QStringLiteral("pipe")), path));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("device")) {
        // A device that never ends shows that the file's kind has to be checked before any
        // reading.
        path = QStringLiteral("/dev/zero"); // read whole, it would never end
    }
    const TRegularFileRead read = ReadRegularFile(path);
    // The state is compared as an int because the column was declared with int.
    QCOMPARE(int(read.State), state);
    QCOMPARE(read.Bytes, bytes);
    QCOMPARE(read.Problem, problem);
}

QTEST_GUILESS_MAIN(TestFileReplacement)
#include "test_file_replacement.moc"
