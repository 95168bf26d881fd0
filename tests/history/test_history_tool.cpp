// mxtool history: the records of a library as a user runs the tool, newest first, limited by
// --since (a local day), as the window's CSV file with --csv; its usage and date errors.
#include "HistoryFixture.h"

#include "app/Const.h"
#include "history/ReadingRecordText.h"
#include "support/StoreFixture.h"

#include <QProcess>
#include <QtTest>

using namespace HistoryFixture;

namespace {

struct TRun {
    int ExitCode = -1;
    QByteArray Out;
    QString Err;
};

// Each run is the history subcommand followed by the caller's arguments, and the test waits up to
// 60 s for it to finish.
TRun RunHistory(const QStringList &args) {
    QProcess tool;
    tool.start(QStringLiteral(MX_TOOL_PATH), QStringList{QStringLiteral("history")} + args);
    tool.waitForFinished(60000);
    // Standard output stays raw bytes, so the CSV can be compared byte for byte. Standard error is
    // decoded as UTF-8 to match whole messages.
    return {tool.exitCode(), tool.readAllStandardOutput(),
            QString::fromUtf8(tool.readAllStandardError())};
}

// A library with three readings, stored oldest first.
class TLibraryWithReadings : public TStoreFixture {
public:
    TLibraryWithReadings() {
        // Row two has no check (-1) and a title with quotes and a question mark, which the tool
        // must print as they stand. Row three starts exactly at midnight.
        for (const TRow &row : QList<TRow>{
                 {"2026-02-27 22:10:00", 0, 1200, 120, 90},
                 {"2026-02-28 23:59:59", 1, 820, 75.5, -1, QStringLiteral("以 \"?\" 字符代替")},
                 {"2026-03-01 00:00:00", 0, 3000, 240, 60},
             }) {
            TReadingRecord record = Record(row);
            Service()->AddReadingRecord(record);
        }
        // The service is released before the tool runs, as in every test here.
        ReleaseService();
    }
};

} // namespace

class TestHistoryTool : public QObject {
    Q_OBJECT

private slots:
    void printsTheRecordsNewestFirst_data();
    void printsTheRecordsNewestFirst();
    void csvIsTheWindowsExport();
    void aLibraryWithoutReadingsPrintsNothing();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
};

void TestHistoryTool::printsTheRecordsNewestFirst_data() {
    QTest::addColumn<QStringList>("since");
    QTest::addColumn<QStringList>("lines");
    // The pace column is characters ÷ seconds × 60: 3000 in 240 s gives 750, and 820 in 75.5 s
    // gives 651.66, printed as 651.7. The last field is the check, empty for none.
    const QString first = QStringLiteral(
        "2026-03-01T00:00:00\t线式阅读\tGNU coreutils 9.1\t列出目录内容\t3000\t240\t750\t1\t60");
    const QString second = QStringLiteral("2026-02-28T23:59:59\t止移跟读\tGNU coreutils 9.1\t以 "
                                          "\"?\" 字符代替\t820\t75.5\t651.7\t1\t");
    const QString third = QStringLiteral(
        "2026-02-27T22:10:00\t线式阅读\tGNU coreutils 9.1\t列出目录内容\t1200\t120\t600\t1\t90");
    QTest::newRow("all") << QStringList{} << QStringList{first, second, third};
    // The day starts at local midnight: the reading a second before is left out.
    QTest::newRow("since a day") << QStringList{"--since", "2026-03-01"} << QStringList{first};
    QTest::newRow("since the day before")
        << QStringList{"--since", "2026-02-28"} << QStringList{first, second};
    // A day after the newest reading leaves nothing, and the output is empty.
    QTest::newRow("since a later day") << QStringList{"--since", "2026-03-02"} << QStringList{};
}

void TestHistoryTool::printsTheRecordsNewestFirst() {
    QFETCH(QStringList, since);
    QFETCH(QStringList, lines);
    TLibraryWithReadings library;
    const TRun run = RunHistory(QStringList{"--app", library.AppDir()} + since);
    QCOMPARE(run.Err, QString());
    QCOMPARE(run.ExitCode, 0);
    const QString out = QString::fromUtf8(run.Out);
    // The final newline is dropped before splitting. An empty output means no lines and is not
    // chopped.
    QCOMPARE(out.isEmpty() ? QStringList{} : out.chopped(1).split(u'\n'), lines);
    QVERIFY(out.isEmpty() || out.endsWith(u'\n'));
}

void TestHistoryTool::csvIsTheWindowsExport() {
    TLibraryWithReadings library;
    // The CSV is limited by --since as well, so only the two readings from 28 February on are
    // written.
    const TRun run = RunHistory({"--app", library.AppDir(), "--csv", "--since", "2026-02-28"});
    QCOMPARE(run.ExitCode, 0);
    // The expected bytes come from the same HistoryCsv the window uses, fed the records the store
    // gives from local midnight on 28 February.
    TBlockServiceImpl service(library.DatabasePath(), library.Settings());
    const QList<TReadingRecord> records =
        service.GetReadingRecords(QDate(2026, 2, 28).startOfDay());
    QCOMPARE(records.size(), 2);
    QCOMPARE(run.Out, ReadingRecordText::HistoryCsv(records));
    // The file must open with these three bytes before any text.
    QVERIFY(run.Out.startsWith("\xEF\xBB\xBF"));
}

void TestHistoryTool::aLibraryWithoutReadingsPrintsNothing() {
    TStoreFixture library;
    library.ReleaseService();
    const TRun run = RunHistory({"--app", library.AppDir()});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QByteArray());
    QCOMPARE(run.Err, QString());
}

void TestHistoryTool::refusesWhatItCannotRead_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString usage =
        QStringLiteral("usage: mxtool history [--app DIR] [--csv] [--since YYYY-MM-DD]\n");
    // A second --app, or any word the tool does not know, gives only the usage line.
    QTest::newRow("two libraries") << QStringList{"--app", "APP", "--app", "APP"} << usage;
    QTest::newRow("an unknown word") << QStringList{"--app", "APP", "--tsv"} << usage;
    // 30 February is no date, so the tool reports the date as given.
    QTest::newRow("not a date") << QStringList{"--app", "APP", "--since", "2026-02-30"}
                                << Const::Message(Const::HistorySinceInvalid, "2026-02-30") + "\n";
    // Only the YYYY-MM-DD form is read; slashes are refused like a date that does not exist.
    QTest::newRow("another form of date")
        << QStringList{"--app", "APP", "--since", "2026/03/01"}
        << Const::Message(Const::HistorySinceInvalid, "2026/03/01") + "\n";
}

void TestHistoryTool::refusesWhatItCannotRead() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    TStoreFixture library;
    library.ReleaseService();
    // APP becomes a real library, so each refusal comes from the arguments and not from a missing
    // folder.
    args.replaceInStrings(QStringLiteral("APP"), library.AppDir());
    const TRun run = RunHistory(args);
    // Exit code 2 on every refusal, with nothing on standard output.
    QCOMPARE(run.ExitCode, 2);
    QCOMPARE(run.Err, message);
    QCOMPARE(run.Out, QByteArray());
}

QTEST_GUILESS_MAIN(TestHistoryTool)
#include "test_history_tool.moc"
