// The library on a disk that is full: what fails, what the user is told, and that every row
// is there again once space is freed.
#include "app/GlobalManager.h"
#include "store/BlockServiceImpl.h"
#include "store/DatabaseSetup.h"
#include "support/FullDisk.h"
#include "support/TempAppFolder.h"
#include "util/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

namespace {

QByteArray ReadBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

int ArticleCount(IBlockService &service) {
    int count = 0;
    const std::unique_ptr<TBookList> books = service.GetArticles();
    for (const auto &book : *books) {
        count += static_cast<int>(book.Item->Articles.Count());
    }
    return count;
}

void SaveArticle(IBlockService &service, const QString &title, const QString &text) {
    TArticle article = NewLibraryArticle(QStringLiteral("书"), title, QStringLiteral("作者"));
    service.SaveNewArticle(article, TLineList::FromStoredText(text));
}

// The start of the message that names a full disk and the library.
QString DiskFullStart(const QString &databasePath) {
    return QStringLiteral("磁盘空间不足，无法使用文章库 %1（")
        .arg(QFileInfo(databasePath).absoluteFilePath());
}

} // namespace

class TestLibraryFullDisk : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void failsWithTheDiskNamedAndLosesNothing_data();
    void failsWithTheDiskNamedAndLosesNothing();
    void creatingOnAFullDisk();

private:
    std::unique_ptr<TFullDisk> FDisk;
    std::unique_ptr<TempAppFolder> FSettingsFolder;
    std::unique_ptr<TGlobalManager> FSettings;
};

void TestLibraryFullDisk::init() {
    FDisk = std::make_unique<TFullDisk>(1024 * 1024);
    if (!FDisk->IsValid()) {
        QSKIP(qPrintable(FDisk->SkipReason()));
    }
    FSettingsFolder = std::make_unique<TempAppFolder>();
    FSettings = std::make_unique<TGlobalManager>(FSettingsFolder->Path());
}

void TestLibraryFullDisk::cleanup() {
    FSettings.reset();
    FSettingsFolder.reset();
    FDisk.reset();
}

void TestLibraryFullDisk::failsWithTheDiskNamedAndLosesNothing_data() {
    QTest::addColumn<bool>("openBeforeFilling");
    // At the start: a library left clean (no -wal, no -shm) cannot even be read, since SQLite
    // must make its -shm file. While running: the next save finds no room in the WAL.
    QTest::newRow("the program starts on a full disk") << false;
    QTest::newRow("the disk fills while the program runs") << true;
}

void TestLibraryFullDisk::failsWithTheDiskNamedAndLosesNothing() {
    QFETCH(bool, openBeforeFilling);
    const QString databasePath = DatabasePath(FDisk->Path());
    CreateDatabaseIfMissing(databasePath);
    {
        TBlockServiceImpl service(databasePath, *FSettings);
        for (int i = 0; i < 20; ++i) {
            SaveArticle(service, QStringLiteral("文%1").arg(i), QStringLiteral("正文\r\n"));
        }
    }
    // A clean end leaves the library alone.
    QCOMPARE(QDir(FDisk->FilePath(QStringLiteral("db"))).entryList(QDir::Files),
             QStringList{QStringLiteral("Lumo.db")});
    const QByteArray library = ReadBytes(databasePath);

    TBlockServiceImpl service(databasePath, *FSettings);
    if (openBeforeFilling) {
        QCOMPARE(ArticleCount(service), 20);
    }
    FDisk->Fill();
    try {
        if (openBeforeFilling) {
            SaveArticle(service, QStringLiteral("新文"), QString(200000, u'字'));
        } else {
            ArticleCount(service);
        }
        QFAIL("the library worked on a full disk");
    } catch (const EDatabaseError &error) {
        QVERIFY2(error.Message().startsWith(DiskFullStart(databasePath)),
                 qPrintable(error.Message()));
    }
    if (!openBeforeFilling) {
        QCOMPARE(ReadBytes(databasePath), library);
    }

    // Every row is back, and the library takes new ones, once there is room: the same
    // service opens the file afresh.
    FDisk->Free();
    QCOMPARE(ArticleCount(service), 20);
    SaveArticle(service, QStringLiteral("新文"), QStringLiteral("正文\r\n"));
    QCOMPARE(ArticleCount(service), 21);
}

void TestLibraryFullDisk::creatingOnAFullDisk() {
    const QString databasePath = DatabasePath(FDisk->Path());
    QVERIFY(QDir().mkpath(QFileInfo(databasePath).absolutePath()));
    FDisk->Fill();
    try {
        CreateDatabaseIfMissing(databasePath);
        QFAIL("a library was made on a full disk");
    } catch (const EDatabaseError &error) {
        QVERIFY2(error.Message().startsWith(
                     QStringLiteral("无法创建数据库文件 %1：磁盘空间不足（").arg(databasePath)),
                 qPrintable(error.Message()));
    }
    QCOMPARE(QDir(QFileInfo(databasePath).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList());
    FDisk->Free();
    CreateDatabaseIfMissing(databasePath);
    TBlockServiceImpl service(databasePath, *FSettings);
    QCOMPARE(ArticleCount(service), 0);
}

QTEST_GUILESS_MAIN(TestLibraryFullDisk)
#include "test_library_full_disk.moc"
