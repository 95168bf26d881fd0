// Exporting a package onto a disk that fills up, by the job and by mxtool; mxtool with a
// settings file that is no regular file.
#include "PackageFixtures.h"

#include "app/Const.h"
#include "packages/PackageJobs.h"
#include "packages/PackageProgress.h"
#include "packages/PackageReadme.h"
#include "support/FullDisk.h"
#include "support/StoreFixture.h"
#include "util/CodePage.h"
#include "util/Errors.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <sys/stat.h>

using namespace PackageFixtures;

namespace {

// Chinese characters drawn at random: text that compresses badly, so a package of it is big.
QString ScatteredText(int characters, quint32 seed) {
    QRandomGenerator random(seed);
    QString text;
    text.reserve(characters + characters / 40);
    for (int i = 1; i <= characters; ++i) {
        // Each code point is drawn upward from 0x4E00 by a seeded generator, so one seed always
        // gives the same text and a package of the same size.
        text += QChar(static_cast<char16_t>(0x4E00 + random.bounded(0x51A5)));
        // Breaks the line after every 40th character, so 20000 characters give 500 lines ending in
        // CR LF.
        if (i % 40 == 0) {
            text += QStringLiteral("\r\n");
        }
    }
    return text;
}

QByteArray ReadBytes(const QString &path) {
    QFile file(path);
    // A file that cannot be opened reads as a marker, not as empty bytes, so a missing file and an
    // empty file compare differently.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Gives one line per article as "[Dir] Title", in the order given. The tests compare
// PackageReadme::Bytes of these lines with what an export wrote.
QStringList ReadmeLines(const QList<TArticle *> &articles) {
    QStringList lines;
    for (const TArticle *article : articles) {
        lines << QStringLiteral("[%1] %2").arg(article->Dir, article->Title);
    }
    return lines;
}

// A library of two books with articles of about 250 KB of package together, and an old
// package with its readme, from an export of the first book only, on a disk of its own.
class TExportOnDisk {
public:
    TExportOnDisk() {
        // Without a usable disk the fixture stays empty, and every test checks IsValid first and
        // skips.
        if (!Disk.IsValid()) {
            return;
        }
        // One article of 20000 characters in the old book and three of 40000 in the new one. Text
        // that barely compresses makes a package of the whole library larger than 200 KiB, and the
        // full-disk test checks that size.
        Store.InsertArticle(QStringLiteral("旧书"), QStringLiteral("旧文"),
                            ScatteredText(20000, 1));
        for (int i = 0; i < 3; ++i) {
            Store.InsertArticle(QStringLiteral("新书"), QStringLiteral("新文%1").arg(i),
                                ScatteredText(40000, 10 + i));
        }
        Books = Store.Service()->GetArticles();
        Articles = AllArticles(*Books);
        Package = Disk.FilePath(QStringLiteral("文章.eap"));
        Readme = PackageReadme::PathFor(Package);
        TSilentProgress progress;
        // Exports only the first article, so the disk holds an older, smaller package and readme.
        // OldPackage and OldReadme keep their bytes to compare with after a failed export.
        PackageJobs::ExportPackage(*Store.Service(), {Articles.first()}, Package, progress);
        OldPackage = ReadBytes(Package);
        OldReadme = ReadBytes(Readme);
    }

    QStringList Entries() const {
        // Hidden and system entries are listed too, so a temporary file left behind by a failed
        // write shows up when two listings are compared.
        return QDir(Disk.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    TFullDisk Disk{1024 * 1024};
    TStoreFixture Store;
    // Books owns the articles that Articles points to. Members are destroyed in reverse order, so
    // Articles goes before Books and Books before Store.
    std::unique_ptr<TBookList> Books;
    QList<TArticle *> Articles;
    QString Package;
    QString Readme;
    QByteArray OldPackage;
    QByteArray OldReadme;
};

} // namespace

class TestPackageDisk : public QObject {
    Q_OBJECT

private slots:
    void exportOnAFullDiskKeepsTheOldPackage_data();
    void exportOnAFullDiskKeepsTheOldPackage();
    void readmeOnAFullDiskKeepsTheOldOne();
    void toolExportOnAFullDiskFails();
    void toolWithANamedPipeAsSettings_data();
    void toolWithANamedPipeAsSettings();
};

void TestPackageDisk::exportOnAFullDiskKeepsTheOldPackage_data() {
    QTest::addColumn<qint64>("shortBy"); // bytes the new package lacks; -1: the disk is full
    QTest::newRow("no byte free") << qint64(-1);
    QTest::newRow("half of it fits") << qint64(100 * 1024);
    QTest::newRow("all but the last 12 KiB fit") << qint64(12288);
    // Where a buffering writer meets the full disk only in its final flush.
    QTest::newRow("all but the last page fit") << qint64(1);
}

void TestPackageDisk::exportOnAFullDiskKeepsTheOldPackage() {
    QFETCH(qint64, shortBy);
    TExportOnDisk fixture;
    if (!fixture.Disk.IsValid()) {
        QSKIP(qPrintable(fixture.Disk.SkipReason()));
    }
    // How big the new package is, from an export elsewhere.
    const QString elsewhere = fixture.Store.Folder().FilePath(QStringLiteral("whole.eap"));
    TSilentProgress progress;
    PackageJobs::ExportPackage(*fixture.Store.Service(), fixture.Articles, elsewhere, progress);
    const QByteArray whole = ReadBytes(elsewhere);
    QVERIFY(whole.size() > 200 * 1024);

    // The argument is the room to leave: the whole package's size less shortBy, or 0 for the first
    // row. The next check makes sure the new package cannot fit.
    fixture.Disk.Fill(shortBy < 0 ? 0 : whole.size() - shortBy);
    QVERIFY(fixture.Disk.FreeBytes() < whole.size());
    // The listing is taken before the export, so any file the failed export leaves on the disk
    // makes the later comparison fail.
    const QStringList before = fixture.Entries();
    try {
        PackageJobs::ExportPackage(*fixture.Store.Service(), fixture.Articles, fixture.Package,
                                   progress);
        QFAIL("the export reported success on a full disk");
    } catch (const EWriteError &error) {
        QCOMPARE(error.Message(), QStringLiteral("写 %1 失败：磁盘空间不足").arg(fixture.Package));
    }
    // After the failure the old package and readme must keep their bytes exactly, and the disk
    // must hold the same entries as before.
    QCOMPARE(ReadBytes(fixture.Package), fixture.OldPackage);
    QCOMPARE(ReadBytes(fixture.Readme), fixture.OldReadme);
    QCOMPARE(fixture.Entries(), before);

    // With room again the same export writes the whole package and its readme.
    fixture.Disk.Free();
    PackageJobs::ExportPackage(*fixture.Store.Service(), fixture.Articles, fixture.Package,
                               progress);
    // After a failed attempt, the retried export must match the package written elsewhere byte for
    // byte.
    QCOMPARE(ReadBytes(fixture.Package), whole);
    QCOMPARE(ReadBytes(fixture.Readme), PackageReadme::Bytes(ReadmeLines(fixture.Articles)));
}

void TestPackageDisk::readmeOnAFullDiskKeepsTheOldOne() {
    TExportOnDisk fixture;
    if (!fixture.Disk.IsValid()) {
        QSKIP(qPrintable(fixture.Disk.SkipReason()));
    }
    fixture.Disk.Fill();
    try {
        // Writing the readme on its own must fail the same way, naming the readme's path, and
        // leave the old readme untouched.
        PackageReadme::Write(fixture.Package, ReadmeLines(fixture.Articles));
        QFAIL("the readme reported success on a full disk");
    } catch (const EWriteError &error) {
        QCOMPARE(error.Message(), QStringLiteral("写 %1 失败：磁盘空间不足").arg(fixture.Readme));
    }
    QCOMPARE(ReadBytes(fixture.Readme), fixture.OldReadme);
    // Shows that the readme kept is the one from the first export of the first article, not
    // something partly written.
    QCOMPARE(fixture.OldReadme, PackageReadme::Bytes(ReadmeLines({fixture.Articles.first()})));
}

void TestPackageDisk::toolExportOnAFullDiskFails() {
    TExportOnDisk fixture;
    if (!fixture.Disk.IsValid()) {
        QSKIP(qPrintable(fixture.Disk.SkipReason()));
    }
    // The fixture lets go of its service before mxtool, a separate process, opens the same library
    // folder.
    fixture.Store.ReleaseService();
    // 64 KiB of room, far less than a package of the whole library, so the tool's write runs out
    // of space.
    fixture.Disk.Fill(64 * 1024);
    const TToolRun run = RunTool({QStringLiteral("eap-export"), fixture.Package,
                                  QStringLiteral("--app"), fixture.Store.AppDir()});
    // The tool must exit with 1. Its output must lack the done message, and its error text must
    // name the package and the full disk.
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(!run.Out.contains(Const::Message(Const::ExportDone)), qPrintable(run.Out.join(u'\n')));
    QVERIFY2(run.Err.contains(QStringLiteral("写 %1 失败：磁盘空间不足").arg(fixture.Package)),
             qPrintable(run.Err));
    QCOMPARE(ReadBytes(fixture.Package), fixture.OldPackage);
    QCOMPARE(ReadBytes(fixture.Readme), fixture.OldReadme);
}

void TestPackageDisk::toolWithANamedPipeAsSettings_data() {
    QTest::addColumn<QString>("job");
    QTest::newRow("eap-export") << "eap-export";
    QTest::newRow("eap-import") << "eap-import";
}

void TestPackageDisk::toolWithANamedPipeAsSettings() {
    QFETCH(QString, job);
    TStoreFixture store;
    store.InsertArticle(QStringLiteral("书"), QStringLiteral("一"), QStringLiteral("正文"));
    const QString package = store.Folder().FilePath(QStringLiteral("书.eap"));
    {
        std::unique_ptr<TBookList> books = store.Service()->GetArticles();
        TSilentProgress progress;
        PackageJobs::ExportPackage(*store.Service(), AllArticles(*books), package, progress);
    }
    store.ReleaseService();
    // Replaces the settings file in the app folder with a named pipe of mode 0600. mkfifo returns
    // 0 when it created the pipe.
    const QString config = store.Folder().FilePath(QStringLiteral("Config.ini"));
    QFile::remove(config);
    QCOMPARE(::mkfifo(QFile::encodeName(config).constData(), 0600), 0);

    // Nothing writes to the pipe: a reader that waited on it would never finish.
    const TToolRun run = RunTool({job, package, QStringLiteral("--app"), store.AppDir()});
    // Both jobs must still finish with exit code 0 and their done message, while the pipe is
    // reported on standard error.
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.contains(Const::Message(
                 job == QLatin1String("eap-export") ? Const::ExportDone : Const::ImportDone)),
             qPrintable(run.Out.join(u'\n')));
    const QString told = QStringLiteral("无法读取设置文件 %1：它是一个命名管道，不是普通文件。")
                             .arg(QDir(store.AppDir()).filePath(QStringLiteral("Config.ini")));
    QVERIFY2(run.Err.contains(told), qPrintable(run.Err));
    // The settings file is named only once in the error text, so the tool reports the pipe a
    // single time.
    QCOMPARE(run.Err.count(QStringLiteral("Config.ini")), 1);
    struct stat status {};
    // lstat looks at the path itself, so this confirms the pipe is still in place and was not
    // replaced by a regular file.
    QCOMPARE(::lstat(QFile::encodeName(config).constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
}

QTEST_GUILESS_MAIN(TestPackageDisk)
#include "test_package_disk.moc"
