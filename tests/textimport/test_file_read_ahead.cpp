// Reading the files of an import ahead of their storing, within bounds.
#include "textimport/FileReadAhead.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// A loader that reads nothing: it notes which files it was asked for.
class TNotingLoader final : public IProseFeed {
public:
    bool QueryInterface(const char *, void **result) override {
        *result = nullptr;
        return false;
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    void GetOptions(int &maxMegabytes, int &keepBlankLines) const override {
        maxMegabytes = -1;
        keepBlankLines = 1;
    }
    void SetOptions(int, int) override {}
    int GetOption() const override { return 1; }
    void SetOption(int) override {}
    std::unique_ptr<TArticleDTO> LoadFile(const QByteArray &path) override {
        const QString name = QFileInfo(QFile::decodeName(path)).fileName();
        {
            const std::lock_guard lock(FMutex);
            FLoaded.append(name);
        }
        auto article = std::make_unique<TArticleDTO>();
        article->Title = name;
        return article;
    }
    void SetProgressHandler(TLoadProgress) override {}
    QString LastEncoding() const override { return QStringLiteral("UTF-8"); }

    QStringList Loaded() {
        const std::lock_guard lock(FMutex);
        return FLoaded;
    }

private:
    std::mutex FMutex;
    QStringList FLoaded;
};

// Files of the given sizes, sparse: their bytes are never read here.
QList<QByteArray> MakeFiles(const QTemporaryDir &dir, const QList<qint64> &sizes) {
    QList<QByteArray> paths;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("%1.txt").arg(i + 1));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(sizes.at(i))) {
            qFatal("cannot make %s", qPrintable(path));
        }
        paths.append(QFile::encodeName(path));
    }
    return paths;
}

// Time enough for the reading thread to go beyond where it may stop.
void LetTheReaderRun() {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

constexpr qint64 MB = 1 << 20;

} // namespace

class TestFileReadAhead : public QObject {
    Q_OBJECT

private slots:
    void ReadsAheadWithinItsBounds_data();
    void ReadsAheadWithinItsBounds();
    void BigFileWaitsUntilTheCallerHoldsNone();
};

void TestFileReadAhead::ReadsAheadWithinItsBounds_data() {
    QTest::addColumn<int>("files");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("readWhileTheFirstIsHeld");
    QTest::newRow("many small files: 64 wait") << 100 << qint64(1024) << 65;
    QTest::newRow("files of 7 MB: 16 MB wait") << 5 << 7 * MB << 3;
}

void TestFileReadAhead::ReadsAheadWithinItsBounds() {
    QFETCH(int, files);
    QFETCH(qint64, size);
    QFETCH(int, readWhileTheFirstIsHeld);
    QTemporaryDir dir;
    TNotingLoader loader;
    const QList<QByteArray> paths = MakeFiles(dir, QList<qint64>(files, size));
    {
        TFileReadAhead reader(loader, paths);
        QCOMPARE(reader.Take({}).Article->Title, QStringLiteral("1.txt"));
        QTRY_COMPARE_WITH_TIMEOUT(loader.Loaded().size(), readWhileTheFirstIsHeld, 10000);
        LetTheReaderRun();
        QCOMPARE(loader.Loaded().size(), readWhileTheFirstIsHeld);
        QCOMPARE(reader.Take({}).Article->Title, QStringLiteral("2.txt"));
        // What was read ahead and not taken is dropped with the reader.
    }
    QVERIFY(loader.Loaded().size() <= readWhileTheFirstIsHeld + 1);
}

void TestFileReadAhead::BigFileWaitsUntilTheCallerHoldsNone() {
    QTemporaryDir dir;
    TNotingLoader loader;
    TFileReadAhead reader(loader, MakeFiles(dir, {MB, 9 * MB, MB, 9 * MB}));
    const TReadText first = reader.Take({});
    LetTheReaderRun();
    // Held: the first file. The big second one is not read beside it.
    QCOMPARE(loader.Loaded(), QStringList{QStringLiteral("1.txt")});
    const TReadText second = reader.Take({});
    QCOMPARE(second.Article->Title, QStringLiteral("2.txt"));
    // A small file is read beside a big one; the next big one waits again.
    QTRY_COMPARE_WITH_TIMEOUT(loader.Loaded().size(), 3, 10000);
    LetTheReaderRun();
    QCOMPARE(loader.Loaded(), (QStringList{QStringLiteral("1.txt"), QStringLiteral("2.txt"),
                                           QStringLiteral("3.txt")}));
    QCOMPARE(reader.Take({}).Article->Title, QStringLiteral("3.txt"));
    QCOMPARE(reader.Take({}).Article->Title, QStringLiteral("4.txt"));
}

QTEST_GUILESS_MAIN(TestFileReadAhead)
#include "test_file_read_ahead.moc"
