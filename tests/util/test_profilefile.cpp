/*
 * Tests an INI-style profile reader and writer. TProfileFile loads a file, answers ReadString from
 * it and holds WriteString changes until Save writes them, while ReadProfileString and
 * WriteProfileString each act on the path in one call. Qt Test runs init before every slot, so
 * each test gets a new temporary folder. A test writes raw bytes there with WriteBytes, runs the
 * code under test, then compares the returned string or the exact bytes ReadBytes gets back.
 * Failing saves must throw EWriteError with the path and a reason, and a full disk must leave the
 * old file's bytes in place.
 */
#include "support/FullDisk.h"
#include "util/Errors.h"
#include "util/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include <sys/stat.h>

namespace {

// Every read passes this default, so a row that expects it means the key counted as absent; the
// empty-value row keeps that apart from a key whose value is empty.
const QString Default = QStringLiteral("DEF");

// Gives an empty array when the file cannot be opened, so a missing file and an empty one compare
// the same.
QByteArray ReadBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened and every byte was written; opening WriteOnly truncates an existing
// file first.
bool WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Each slot works on FPath inside the folder that init made just before it, so no test sees
// another's files.
class TestProfileFile : public QObject {
    Q_OBJECT

private slots:
    void init();

    void ReadsKeys_data();
    void ReadsKeys();
    void MissingFileReadsDefaults();

    void WritesKeys_data();
    void WritesKeys();
    void WritingCreatesAMissingFile();
    void BatchIsWrittenOnSave();

    void FailedSaveRaises_data();
    void FailedSaveRaises();
    void FullDiskKeepsTheOldFile();

private:
    // Held by pointer so init can swap in a new folder for each test; destroying the previous
    // QTemporaryDir removes the old folder and its files.
    std::unique_ptr<QTemporaryDir> FDir;
    // Path of Config.ini inside FDir; the file does not exist until a test writes it.
    QString FPath;
};

void TestProfileFile::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FPath = FDir->filePath(QStringLiteral("Config.ini"));
}

void TestProfileFile::ReadsKeys_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString main = QStringLiteral("Main");
    const QString key = QStringLiteral("Key");
    QTest::newRow("plain") << QByteArray("[Main]\r\nKey=v\r\n") << main << key << "v";
    QTest::newRow("missing section")
        << QByteArray("[Other]\r\nKey=v\r\n") << main << key << Default;
    QTest::newRow("missing key") << QByteArray("[Main]\r\nOther=v\r\n") << main << key << Default;
    // A new header ends Main, so a Key under Next is not found when Main is asked for.
    QTest::newRow("key of the next section")
        << QByteArray("[Main]\r\n[Next]\r\nKey=v\r\n") << main << key << Default;
    // A key line before the first header belongs to no section.
    QTest::newRow("key before any section")
        << QByteArray("Key=v\r\n[Main]\r\n") << main << key << Default;
    QTest::newRow("names ignore letter case")
        << QByteArray("[mAIN]\r\nkEY=v\r\n") << main << key << "v";
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ Main ]  \r\n\t Key  =  v a l \t\r\n") << main << key << "v a l";
    QTest::newRow("double quotes")
        << QByteArray("[Main]\r\nKey=\"q v\"\r\n") << main << key << "q v";
    QTest::newRow("single quotes") << QByteArray("[Main]\r\nKey='q'\r\n") << main << key << "q";
    // Quotes come off only when both ends carry the same mark; here they differ, so both marks
    // stay in the value.
    QTest::newRow("unmatched quote kept")
        << QByteArray("[Main]\r\nKey=\"q'\r\n") << main << key << "\"q'";
    QTest::newRow("empty value is not missing")
        << QByteArray("[Main]\r\nKey=\r\n") << main << key << "";
    QTest::newRow("equals sign inside the value")
        << QByteArray("[Main]\r\nKey=a=b\r\n") << main << key << "a=b";
    // Only the first match counts, both for the repeated key and for the repeated Main header, so
    // 2 and 3 are never seen.
    QTest::newRow("first key and first section count")
        << QByteArray("[Main]\r\nKey=1\r\nKey=2\r\n[Main]\r\nKey=3\r\n") << main << key << "1";
    QTest::newRow("comment is no key")
        << QByteArray("[Main]\r\n;Key=v\r\n") << main << key << Default;
    // A lone LF and a lone CR each end a line, just as CR LF does.
    QTest::newRow("LF line ends") << QByteArray("[Main]\nA=1\nKey=lf\n") << main << key << "lf";
    QTest::newRow("CR line ends") << QByteArray("[Main]\rA=1\rKey=cr\r") << main << key << "cr";
    QTest::newRow("no final line break") << QByteArray("[Main]\r\nKey=end") << main << key << "end";
    QTest::newRow("GBK value") << QByteArray("[Main]\r\nKey=\xC3\xF7\xD0\xC4\xD0\xF9\r\n") << main
                               << key << QStringLiteral("明心轩");
    // The second byte of 乚 is "]": names are found in the decoded text, not in the bytes.
    QTest::newRow("GBK trail byte like a bracket")
        << QByteArray("[\x81]x]\r\n\x81]=v\r\n") << QStringLiteral("乚x") << QStringLiteral("乚")
        << "v";
    // Trimming removes spaces and tabs, as the row above shows, but leaves the ideographic space
    // U+3000 at both ends of the value.
    QTest::newRow("ideographic space is part of the value")
        << QByteArray("[Main]\r\nKey=\xA1\xA1"
                      "a\xA1\xA1\r\n")
        << main << key << QStringLiteral("\u3000a\u3000");
    // A 5000-character value must come back whole, with no cut at some length.
    const QByteArray longValue(5000, 'x');
    QTest::newRow("long value read whole") << QByteArray("[Main]\r\nKey=" + longValue + "\r\n")
                                           << main << key << QString::fromLatin1(longValue);
}

void TestProfileFile::ReadsKeys() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QVERIFY(WriteBytes(FPath, file));
    // The object reader and the one-call function must give the same answer on every row.
    QCOMPARE(TProfileFile(FPath).ReadString(section, key, Default), expected);
    QCOMPARE(ReadProfileString(FPath, section, key, Default), expected);
}

void TestProfileFile::MissingFileReadsDefaults() {
    // With no file at the path the read returns the default instead of failing.
    QCOMPARE(ReadProfileString(FPath, QStringLiteral("Main"), QStringLiteral("Key"), Default),
             Default);
    // A folder where the file should be reads as a missing file.
    QVERIFY(QDir().mkpath(FPath));
    QCOMPARE(ReadProfileString(FPath, QStringLiteral("Main"), QStringLiteral("Key"), Default),
             Default);
}

// Rows give the bytes before, the write to make, and the exact bytes expected after it, so layout
// rules are checked byte for byte.
void TestProfileFile::WritesKeys_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const QString main = QStringLiteral("Main");
    const QString key = QStringLiteral("Key");
    QTest::newRow("empty file") << QByteArray() << main << key << "v"
                                << QByteArray("[Main]\r\nKey=v\r\n");
    // The matching line becomes KEY=new: the file's key spelling is kept, the blanks around it go,
    // and the lines around it stay as they were.
    QTest::newRow("value replaced, key spelling kept")
        << QByteArray("[main]\r\nA=1\r\n  KEY = old\r\nB=2\r\n") << main << key << "new"
        << QByteArray("[main]\r\nA=1\r\nKEY=new\r\nB=2\r\n");
    // An unchanged value leaves the line alone, blanks included.
    QTest::newRow("same value keeps the line's layout")
        << QByteArray("[Main]\r\n  Key = v  \r\n") << main << key << "v"
        << QByteArray("[Main]\r\n  Key = v  \r\n");
    QTest::newRow("same value in quotes kept")
        << QByteArray("[Main]\r\nKey=\"v\"\r\n") << main << key << "v"
        << QByteArray("[Main]\r\nKey=\"v\"\r\n");
    // The new key goes after the section's last non-blank line, here the comment, and before the
    // blank line that leads to the next header.
    QTest::newRow("new key at the end of its section")
        << QByteArray("[Main]\r\nA=1\r\n; about View\r\n\r\n[View]\r\nB=2\r\n") << main << key
        << "v" << QByteArray("[Main]\r\nA=1\r\n; about View\r\nKey=v\r\n\r\n[View]\r\nB=2\r\n");
    QTest::newRow("new key in an empty section")
        << QByteArray("[Main]\r\n\r\n[View]\r\n") << main << key << "v"
        << QByteArray("[Main]\r\nKey=v\r\n\r\n[View]\r\n");
    QTest::newRow("new key in the last section") << QByteArray("[Main]\r\nA=1\r\n") << main << key
                                                 << "v" << QByteArray("[Main]\r\nA=1\r\nKey=v\r\n");
    // A missing section is added after the file's last line, trailing blank line included.
    QTest::newRow("new section at the end of the file")
        << QByteArray("; top\r\n[View]\r\nB=2\r\n\r\n") << main << key << "v"
        << QByteArray("; top\r\n[View]\r\nB=2\r\n\r\n[Main]\r\nKey=v\r\n");
    // A line break is added to the last line before the new section follows it.
    QTest::newRow("file without a final line break")
        << QByteArray("[View]\r\nB=2") << main << key << "v"
        << QByteArray("[View]\r\nB=2\r\n[Main]\r\nKey=v\r\n");
    // Every break in the written file becomes CR LF, even on the untouched line # x.
    QTest::newRow("written with CR LF") << QByteArray("[Main]\nKey=old\r# x\n") << main << key
                                        << "new" << QByteArray("[Main]\r\nKey=new\r\n# x\r\n");
    // Lines the write does not touch keep their bytes, even bytes that are no GB18030.
    QTest::newRow("other lines keep their bytes")
        << QByteArray("; \xD7\xA2\xCA\xCD \x81 \xFF\r\n[Main]\r\nKey=old\r\n") << main << key
        << "new" << QByteArray("; \xD7\xA2\xCA\xCD \x81 \xFF\r\n[Main]\r\nKey=new\r\n");
    // Values are written in GB18030, which for these characters gives the same bytes as GBK.
    QTest::newRow("GBK value") << QByteArray() << main << key << QStringLiteral("明心轩")
                               << QByteArray("[Main]\r\nKey=\xC3\xF7\xD0\xC4\xD0\xF9\r\n");
    // A character outside GBK is written in GB18030's four-byte form.
    QTest::newRow("value beyond GBK as GB18030")
        << QByteArray() << main << key << QStringLiteral("😀")
        << QByteArray("[Main]\r\nKey=\x94\x39\xFC\x36\r\n");
}

void TestProfileFile::WritesKeys() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    QVERIFY(WriteBytes(FPath, before));
    // WriteProfileString writes the file at once, with no Save step.
    WriteProfileString(FPath, section, key, value);
    QCOMPARE(ReadBytes(FPath), after);
    // Reading back shows that the written bytes parse to the value that was given.
    QCOMPARE(ReadProfileString(FPath, section, key, Default), value);
}

void TestProfileFile::WritingCreatesAMissingFile() {
    WriteProfileString(FPath, QStringLiteral("Main"), QStringLiteral("Key"), QStringLiteral("v"));
    // With no file at all, the write creates one that holds only the new section and key.
    QCOMPARE(ReadBytes(FPath), QByteArray("[Main]\r\nKey=v\r\n"));
}

void TestProfileFile::BatchIsWrittenOnSave() {
    const QByteArray before("[Main]\r\nA=1\r\n");
    QVERIFY(WriteBytes(FPath, before));
    TProfileFile profile(FPath);
    // View is not in the file yet, and main only differs from Main in case, so C joins the
    // existing section when Save writes the file.
    profile.WriteString(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("2"));
    profile.WriteString(QStringLiteral("View"), QStringLiteral("B"), QStringLiteral("3"));
    profile.WriteString(QStringLiteral("main"), QStringLiteral("C"), QStringLiteral("4"));
    // A read sees the held writes before Save, and section and key names match regardless of case.
    QCOMPARE(profile.ReadString(QStringLiteral("MAIN"), QStringLiteral("a"), Default), "2");
    // Nothing reaches the disk before Save.
    QCOMPARE(ReadBytes(FPath), before);

    profile.Save();
    // C follows A inside Main, and the new View section comes after it.
    QCOMPARE(ReadBytes(FPath), QByteArray("[Main]\r\nA=2\r\nC=4\r\n[View]\r\nB=3\r\n"));
    // Nothing is left beside the file.
    QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Config.ini")});
}

// Each row names what to put in the way (blocker), where to save (fileName) inside the temporary
// folder, and the reason the error must carry.
void TestProfileFile::FailedSaveRaises_data() {
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("reason");
    // All stop root as well, unlike a read-only folder.
    QTest::newRow("a folder where the file should be") << "Config.ini"
                                                       << "Config.ini"
                                                       << "它是一个文件夹，不是普通文件";
    QTest::newRow("a file where the folder should be") << "app"
                                                       << "app/Config.ini"
                                                       << "路径中的某一部分不是文件夹";
    QTest::newRow("a named pipe where the file should be") << "fifo"
                                                           << "Config.ini"
                                                           << "它是一个命名管道，不是普通文件";
}

void TestProfileFile::FailedSaveRaises() {
    QFETCH(QString, blocker);
    QFETCH(QString, fileName);
    QFETCH(QString, reason);
    const QString path = FDir->filePath(fileName);
    // mkfifo puts a named pipe at the save path itself and returns 0 on success.
    if (blocker == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (blocker == fileName) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QVERIFY(WriteBytes(FDir->filePath(blocker), "not a folder"));
    }
    // Reading it neither waits on a pipe nor fails: the keys read as their defaults.
    TProfileFile profile(path);
    QCOMPARE(profile.ReadString(QStringLiteral("Main"), QStringLiteral("Key"), Default), Default);
    profile.WriteString(QStringLiteral("Main"), QStringLiteral("Key"), QStringLiteral("v"));
    try {
        profile.Save();
        QFAIL("the save did not raise");
    } catch (const EWriteError &error) {
        // The message is the full path and the row's reason, set into a fixed pattern.
        QCOMPARE(error.Message(), QStringLiteral("写 %1 失败：%2").arg(path, reason));
    }
    if (blocker == QLatin1String("fifo")) {
        // The failed save leaves the pipe where it was and does not put a regular file in its
        // place.
        QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
    }
}

void TestProfileFile::FullDiskKeepsTheOldFile() {
    // When disk reports that it cannot be used here, the test is skipped and gives the reason it
    // reports.
    TFullDisk disk;
    if (!disk.IsValid()) {
        QSKIP(qPrintable(disk.SkipReason()));
    }
    const QString path = disk.FilePath(QStringLiteral("Config.ini"));
    const QByteArray old = "[View]\r\nThemeFile=/themes/dark.sui\r\n[Article]\r\n"
                           "ContentMaxWordCount=800\r\n";
    // The old contents are written while there is still room.
    QVERIFY(WriteBytes(path, old));
    TProfileFile profile(path);
    // A value longer than the space left: the whole file cannot be written.
    profile.WriteString(QStringLiteral("Block"), QStringLiteral("BlockConfig"),
                        QString(64 * 1024, u'A'));
    // The disk is filled only after the profile has loaded and holds its write, so only Save meets
    // the lack of space.
    disk.Fill();
    try {
        profile.Save();
        QFAIL("the save did not raise");
    } catch (const EWriteError &error) {
        QCOMPARE(error.Message(), QStringLiteral("写 %1 失败：磁盘空间不足").arg(path));
    }
    // The target keeps its old bytes, so the failed save neither truncated it nor wrote part of
    // it.
    QCOMPARE(ReadBytes(path), old);
    // Only .filler and Config.ini are listed, so the failed save left no other file beside them.
    QCOMPARE(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral(".filler"), QStringLiteral("Config.ini")}));
}

QTEST_GUILESS_MAIN(TestProfileFile)
#include "test_profilefile.moc"
