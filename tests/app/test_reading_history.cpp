// The 阅读记录 window over a library with readings: the table follows the method and period,
// sorts numbers as numbers, the chart shows the days and the trend, the totals, the CSV export
// in the table's order, a read-only library, the dark theme, and the ways in from the main
// window (menu, toolbar button, Ctrl+H).
#include "app/Const.h"
#include "app/FileDialog.h"
#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "app/ReadingHistoryChart.h"
#include "app/ReadingHistoryForm.h"
#include "history/ReadingFigures.h"
#include "history/ReadingRecordText.h"
#include "history/ReadingSelection.h"
#include "support/ReadOnlyPlace.h"
#include "support/StoreFixture.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// Drives the reading-history window against a store holding five readings and a fixed today, then
// checks what its widgets show. Each test builds its own fixture and form, passing a clock that
// returns Today, so periods, totals and the chart do not depend on the day the tests run. The form
// is steered only through its two combo boxes, header sorting and the export button. Results are
// read back from the table model, the named chart series and the total labels. File dialogs and
// message boxes go through hooks that take queued answers and record what was shown.
const QDate Today(2026, 3, 31);

// One reading as the test writes it; AddReadings turns each into a stored record.
struct TReading {
    QString Started; // local time
    int Method;
    qint64 Characters;
    double Seconds;
    int Comprehension; // -1: no check
    QString Title;     // book names and titles: GNU coreutils' manual pages in Chinese
};

// Readings over two months, stored oldest first.
const QList<TReading> Readings = {
    {"2026-02-10 09:00:00", 0, 2400, 240, 100, "ls - 列出目录内容"},
    {"2026-03-20 20:00:00", 1, 85, 9, -1, "pwd - 输出当前工作目录的名称"},
    {"2026-03-25 00:00:10", 1, 10000, 600, 8, "cat - 连接文件并在标准输出上打印"},
    {"2026-03-28 21:30:00", 0, 900, 75, 80, "cp - 复制文件和目录"},
    {"2026-03-31 07:45:00", 1, 1200, 100, 90, "mv - 移动（重命名）文件"},
};

// Stores every entry of Readings through the fixture's service with the same book, PaceSet and
// ReadToEnd, so only date, method, length, time, check and title differ between rows.
void AddReadings(TStoreFixture &store) {
    for (const TReading &reading : Readings) {
        TReadingRecord record;
        record.Started =
            QDateTime::fromString(reading.Started, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        record.Method = reading.Method;
        record.Characters = reading.Characters;
        record.ActiveSeconds = reading.Seconds;
        record.PaceSet = 600;
        record.ReadToEnd = true;
        // A negative value leaves Comprehension unset, which makes pwd the one reading without a
        // check and leaves its 理解 and 有效速度 cells empty.
        if (reading.Comprehension >= 0) {
            record.Comprehension = reading.Comprehension;
        }
        record.Title = reading.Title;
        record.Book = QStringLiteral("GNU coreutils 9.1");
        store.Service()->AddReadingRecord(record);
    }
}

// The texts of one column, top to bottom.
QStringList Column(const QTableView *table, int column) {
    QStringList texts;
    // Reads each row's display text in model row order, so after sortByColumn the list follows the
    // order the table's model presents.
    const QAbstractItemModel *model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        texts << model->index(row, column).data().toString();
    }
    return texts;
}

// The result is null when no series carries the name or when that series is not a line series.
QLineSeries *Series(const TReadingHistoryForm &form, const char *name) {
    for (QAbstractSeries *series : form.PaceChart->chart()->series()) {
        if (series->name() == QString::fromUtf8(name)) {
            return qobject_cast<QLineSeries *>(series);
        }
    }
    return nullptr;
}

// Fixture that holds the five readings from construction, so a test that needs them only declares
// one.
class TWithReadings : public TStoreFixture {
public:
    TWithReadings() { AddReadings(*this); }
};

} // namespace

// QtTest runs each _data function's rows through its test one at a time, calling init and cleanup
// around every row.
class TestReadingHistory : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tableFollowsMethodAndPeriod_data();
    void tableFollowsMethodAndPeriod();
    void sortsEveryColumnByItsValue_data();
    void sortsEveryColumnByItsValue();
    void chartShowsTheDaysAndTheTrend();
    void totalsAndBestPace();
    void anEmptyRecordSaysSo();
    void exportWritesTheTableInItsOrder();
    void aFailedExportSaysWhy();
    void aReadOnlyLibraryShowsItsRecords();
    void aDarkThemeGivesADarkChart();
    void theMainWindowOpensIt();
};

// Runs before every test function and data row, so exports and notices are answered from queued
// answers and recorded instead of shown.
void TestReadingHistory::init() {
    TFileDialogHook::Install();
    TMessageBoxHook::Install();
}

// Pairs with init, undoing each install after every test function and data row.
void TestReadingHistory::cleanup() {
    TFileDialogHook::Uninstall();
    TMessageBoxHook::Uninstall();
}

void TestReadingHistory::tableFollowsMethodAndPeriod_data() {
    QTest::addColumn<int>("method"); // the box's row: 全部方法, 线式阅读, 止移跟读
    QTest::addColumn<int>("period"); // 最近7天, 最近30天, 全部
    QTest::addColumn<QStringList>("dates");
    // With the default 30-day period the 10 February reading falls outside, leaving the four March
    // readings, newest first.
    QTest::newRow("30 days, the default") << 0 << 1
                                          << QStringList{"2026-03-31 07:45", "2026-03-28 21:30",
                                                         "2026-03-25 00:00", "2026-03-20 20:00"};
    // cat's reading at 00:00:10 on 25 March sits just after the seven-day start and stays in,
    // while pwd on 20 March drops out.
    QTest::newRow("7 days start at midnight six days ago")
        << 0 << 0 << QStringList{"2026-03-31 07:45", "2026-03-28 21:30", "2026-03-25 00:00"};
    QTest::newRow("all") << 0 << 2
                         << QStringList{"2026-03-31 07:45", "2026-03-28 21:30", "2026-03-25 00:00",
                                        "2026-03-20 20:00", "2026-02-10 09:00"};
    // Box row 1 selects method 0, the readings of ls and cp.
    QTest::newRow("line reading, all")
        << 1 << 2 << QStringList{"2026-03-28 21:30", "2026-02-10 09:00"};
    // Box row 2 selects method 1; of its three readings only cat and mv fall within seven days.
    QTest::newRow("follow reading, 7 days")
        << 2 << 0 << QStringList{"2026-03-31 07:45", "2026-03-25 00:00"};
}

void TestReadingHistory::tableFollowsMethodAndPeriod() {
    QFETCH(int, method);
    QFETCH(int, period);
    QFETCH(QStringList, dates);
    TWithReadings store;
    // The last argument is the clock; fixing it at Today keeps the period filters independent of
    // the run date.
    TReadingHistoryForm form(store.Service(), store.Settings(), nullptr, [] { return Today; });
    // A new form opens on the 30-day period before any box is touched.
    QCOMPARE(form.PeriodBox->currentIndex(), 1);
    form.MethodBox->setCurrentIndex(method);
    form.PeriodBox->setCurrentIndex(period);
    // Unsorted rows come newest first, and TableRecords holds as many records as the table shows.
    QCOMPARE(Column(form.RecordTable, 0), dates);
    QCOMPARE(form.TableRecords().size(), dates.size());
    // The chart takes the same readings: one point a day with readings.
    QSet<QString> days;
    for (const QString &date : dates) {
        // The first ten characters are the date, so readings on one day collapse into one entry.
        days.insert(date.left(10));
    }
    QCOMPARE(Series(form, ReadingHistoryChart::PaceSeries)->count(), days.size());
}

void TestReadingHistory::sortsEveryColumnByItsValue_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");
    QTest::newRow("字数") << 4 << QStringList{"85", "900", "1200", "2400", "10000"};
    QTest::newRow("用时") << 5 << QStringList{"0:09", "1:15", "1:40", "4:00", "10:00"};
    // pwd's 85 characters in 9 seconds give 85*60/9 ≈ 566.7, shown as 567; cp's 900 in 75 s and
    // mv's 1200 in 100 s both give 720, and equal texts keep the reversed list valid.
    QTest::newRow("字/分钟") << 6 << QStringList{"567", "600", "720", "720", "1000"};
    // pwd has no check, so its empty text sorts ahead of every percentage.
    QTest::newRow("理解, none first") << 7 << QStringList{"", "8%", "80%", "90%", "100%"};
    // Matches pace times comprehension: cat 1000 at 8% gives 80, cp 720 at 80% gives 576, ls 600
    // at 100% gives 600, mv 720 at 90% gives 648.
    QTest::newRow("有效速度") << 8 << QStringList{"", "80", "576", "600", "648"};
    QTest::newRow("日期") << 0
                          << QStringList{"2026-02-10 09:00", "2026-03-20 20:00", "2026-03-25 00:00",
                                         "2026-03-28 21:30", "2026-03-31 07:45"};
    QTest::newRow("文章") << 1
                          << QStringList{"cat - 连接文件并在标准输出上打印", "cp - 复制文件和目录",
                                         "ls - 列出目录内容", "mv - 移动（重命名）文件",
                                         "pwd - 输出当前工作目录的名称"};
    QTest::newRow("方法") << 3
                          << QStringList{"线式阅读", "线式阅读", "止移跟读", "止移跟读",
                                         "止移跟读"};
}

void TestReadingHistory::sortsEveryColumnByItsValue() {
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    TWithReadings store;
    TReadingHistoryForm form(store.Service(), store.Settings(), nullptr, [] { return Today; });
    // The all period, so all five readings take part in the sort.
    form.PeriodBox->setCurrentIndex(2);
    // A click on the header sorts as a user sorts; a second click turns the order round.
    QHeaderView *header = form.RecordTable->horizontalHeader();
    // The expected lists put 567 before 1000 and 8% before 100%, orders that comparing the texts
    // would not give, so the sort must compare values.
    form.RecordTable->sortByColumn(column, Qt::AscendingOrder);
    QCOMPARE(Column(form.RecordTable, column), ascending);
    QCOMPARE(header->sortIndicatorSection(), column);
    form.RecordTable->sortByColumn(column, Qt::DescendingOrder);
    // Descending is checked against the reversed ascending list; the two 720 rows print the same
    // text, so their tie order does not matter.
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(Column(form.RecordTable, column), descending);
}

void TestReadingHistory::chartShowsTheDaysAndTheTrend() {
    TWithReadings store;
    TReadingHistoryForm form(store.Service(), store.Settings(), nullptr, [] { return Today; });
    form.PeriodBox->setCurrentIndex(2);
    // The expected trend comes from the records the form holds, so the chart is checked against
    // ReadingFigures, not fixed numbers.
    const QList<ReadingFigures::TDayPace> days = ReadingFigures::DailyPaces(form.TableRecords());
    QLineSeries *pace = Series(form, ReadingHistoryChart::PaceSeries);
    QLineSeries *effective = Series(form, ReadingHistoryChart::EffectiveSeries);
    QLineSeries *trend = Series(form, ReadingHistoryChart::TrendSeries);
    QVERIFY(pace && effective && trend);
    QCOMPARE(pace->count(), 5);
    QList<double> paces;
    for (const QPointF &point : pace->points()) {
        paces << point.y();
    }
    // One point per day with readings, oldest first; each day here has one reading, so each point
    // is that reading's pace.
    QCOMPARE(paces, (QList<double>{600, 85 * 60.0 / 9, 1000, 720, 720}));
    // 20 March has no check: four effective points.
    QCOMPARE(effective->count(), 4);
    QCOMPARE(effective->at(1).y(), 80.0);
    // Effective point 1 is cat's 80 (1000 at 8%) and shares its x with pace point 2, 25 March,
    // because pwd's day has no effective point.
    QCOMPARE(effective->at(1).x(), pace->at(2).x());
    // The trend runs from the first to the last day through the least-squares line.
    QCOMPARE(trend->count(), 2);
    const std::optional<ReadingFigures::TTrend> line = ReadingFigures::PaceTrend(days);
    QVERIFY(line);
    // Both ends are clamped at zero, so a falling line never draws a negative pace.
    QCOMPARE(trend->at(0).y(), std::max(0.0, line->At(QDate(2026, 2, 10))));
    QCOMPARE(trend->at(1).y(), std::max(0.0, line->At(Today)));
    QVERIFY(trend->at(0).x() < trend->at(1).x());

    // One day alone draws no trend.
    form.MethodBox->setCurrentIndex(2);
    form.PeriodBox->setCurrentIndex(0);
    form.MethodBox->setCurrentIndex(1);
    QCOMPARE(Series(form, ReadingHistoryChart::PaceSeries)->count(), 1);
    QCOMPARE(Series(form, ReadingHistoryChart::TrendSeries)->count(), 0);
}

void TestReadingHistory::totalsAndBestPace() {
    TWithReadings store;
    TReadingHistoryForm form(store.Service(), store.Settings(), nullptr, [] { return Today; });
    // Tuesday 31 March: the week began on Monday 30 March.
    QCOMPARE(form.TodayTotal->text(), QStringLiteral("今天：1 篇，1,200 字，用时 1:40"));
    QCOMPARE(form.WeekTotal->text(), QStringLiteral("本周：1 篇，1,200 字，用时 1:40"));
    // All five: 2400+85+10000+900+1200 = 14,585 characters and 240+9+600+75+100 = 1024 seconds,
    // shown as 17:04.
    QCOMPARE(form.AllTimeTotal->text(), QStringLiteral("全部：5 篇，14,585 字，用时 17:04"));
    // cat at 1000 字/分钟 was understood at 8 %: the best is mv at 720 with 90 %.
    QCOMPARE(
        form.BestPace->text(),
        QStringLiteral("最佳速度（理解≥80%）：720 字/分钟，理解 90%，《mv - 移动（重命名）文件》"));
    // The totals follow the method, not the period.
    form.MethodBox->setCurrentIndex(1);
    form.PeriodBox->setCurrentIndex(0);
    // Line reading is ls and cp: 2400+900 = 3300 characters in 240+75 = 315 seconds, shown as
    // 5:15.
    QCOMPARE(form.AllTimeTotal->text(), QStringLiteral("全部：2 篇，3,300 字，用时 5:15"));
    // mv, today's only reading, belongs to the other method.
    QCOMPARE(form.TodayTotal->text(), QStringLiteral("今天：0 篇，0 字，用时 0:00"));
    QCOMPARE(
        form.BestPace->text(),
        QStringLiteral("最佳速度（理解≥80%）：720 字/分钟，理解 80%，《cp - 复制文件和目录》"));
    // With records present the notice stays empty.
    QCOMPARE(form.Notice->text(), QString());
}

void TestReadingHistory::anEmptyRecordSaysSo() {
    // A fixture without readings: the form must come up with an empty table, a notice, no best
    // pace and export disabled.
    TStoreFixture store;
    TReadingHistoryForm form(store.Service(), store.Settings(), nullptr, [] { return Today; });
    QCOMPARE(form.RecordTable->model()->rowCount(), 0);
    QCOMPARE(form.Notice->text(), Const::Message(Const::HistoryNoRecords));
    QCOMPARE(form.BestPace->text(), QStringLiteral("最佳速度（理解≥80%）：还没有"));
    QVERIFY(!form.ExportButton->isEnabled());
    QCOMPARE(Series(form, ReadingHistoryChart::PaceSeries)->count(), 0);
    // Showing the form checks that it also lays out and appears with nothing to draw.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

void TestReadingHistory::exportWritesTheTableInItsOrder() {
    TWithReadings store;
    TReadingHistoryForm form(store.Service(), store.Settings(), nullptr, [] { return Today; });
    // Default 30-day period, sorted by 字数 ascending: pwd 85, cp 900, mv 1200, cat 10000.
    form.RecordTable->sortByColumn(4, Qt::AscendingOrder);
    const QString path = store.Folder().FilePath(QStringLiteral("记录.csv"));

    TFileDialogHook::QueueAnswer(QString()); // the user cancels: nothing is written
    QTest::mouseClick(form.ExportButton, Qt::LeftButton);
    QVERIFY(!QFile::exists(path));
    // A cancelled dialog shows no message either.
    QCOMPARE(TMessageBoxHook::Shown().size(), 0);

    TFileDialogHook::QueueAnswer(path);
    QTest::mouseClick(form.ExportButton, Qt::LeftButton);
    // Both clicks asked for a file, the cancelled one included.
    QCOMPARE(TFileDialogHook::Requests().size(), 2);
    QCOMPARE(TFileDialogHook::Requests().last().Kind, TFileDialogHook::TKind::Save);
    QCOMPARE(TFileDialogHook::Requests().last().DefaultSuffix, QStringLiteral("csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file matches HistoryCsv of the form's records byte for byte, so TableRecords follows the
    // table's sorted order.
    QCOMPARE(bytes, ReadingRecordText::HistoryCsv(form.TableRecords()));
    // The 30 days' four readings, fewest characters first, as the table shows them.
    const QList<QByteArray> lines = bytes.split('\n');
    // Six pieces, with pwd's row at index 1 and cat's at 4, so one line stands ahead of the rows.
    QCOMPARE(lines.size(), 6);
    QVERIFY(lines[1].contains("pwd"));
    QVERIFY(lines[4].contains("cat"));
    QCOMPARE(TMessageBoxHook::Shown().size(), 1);
    // The one message confirms the export with the count of four rows.
    QCOMPARE(TMessageBoxHook::Shown().first().Text, Const::Message(Const::HistoryExported, 4));
}

void TestReadingHistory::aFailedExportSaysWhy() {
    TWithReadings store;
    TReadingHistoryForm form(store.Service(), store.Settings(), nullptr, [] { return Today; });
    // A folder stands under the chosen name: it is left as it is and the user is told.
    const QString path = store.Folder().FilePath(QStringLiteral("db"));
    TFileDialogHook::QueueAnswer(path);
    QTest::mouseClick(form.ExportButton, Qt::LeftButton);
    QCOMPARE(TMessageBoxHook::Shown().size(), 1);
    const TMessageBoxShown shown = TMessageBoxHook::Shown().first();
    // The failure is reported as an error whose text begins with the fixed prefix and names the
    // chosen path.
    QCOMPARE(shown.Kind, TMessageBoxHook::TKind::Error);
    QVERIFY2(shown.Text.startsWith(QStringLiteral("阅读记录没有导出。原因：")),
             qPrintable(shown.Text));
    QVERIFY(shown.Text.contains(path));
    QVERIFY(QFileInfo(path).isDir());
}

void TestReadingHistory::aReadOnlyLibraryShowsItsRecords() {
    TWithReadings store;
    // The fixture's service lets go before a second service opens the same database under
    // read-only folders.
    store.ReleaseService();
    TReadOnlyPlace place(store.AppDir(), {store.Folder().FilePath(QStringLiteral("db"))});
    // When the folders cannot be made read-only, as for a privileged user, the test is skipped
    // rather than failed.
    if (!place.IsValid()) {
        QSKIP("cannot run as an unprivileged user");
    }
    auto service = std::make_shared<TBlockServiceImpl>(store.DatabasePath(), store.Settings());
    // The rest of the test means something only if the service opened on the protected folders is
    // read-only.
    QVERIFY(service->IsReadOnly());
    TReadingHistoryForm form(service, store.Settings(), nullptr, [] { return Today; });
    form.PeriodBox->setCurrentIndex(2);
    QCOMPARE(form.RecordTable->model()->rowCount(), 5);
    // Records still load, the notice reports the read-only library, and export stays available.
    QCOMPARE(form.Notice->text(), Const::Message(Const::HistoryReadOnly));
    QVERIFY(form.ExportButton->isEnabled());
}

void TestReadingHistory::aDarkThemeGivesADarkChart() {
    TWithReadings store;
    // Theme files are copied into the fixture's folder so SetThemeFile can point at them.
    store.Folder().CopyThemes();
    for (const auto &[theme, chartTheme] : {std::pair{"midnight.sui", QChart::ChartThemeDark},
                                            std::pair{"xpblue.sui", QChart::ChartThemeLight}}) {
        store.Settings().SetThemeFile(
            store.Folder().FilePath(QStringLiteral("themes/") + QLatin1String(theme)));
        // A new form per theme, built after the setting changes.
        TReadingHistoryForm form(store.Service(), store.Settings(), nullptr, [] { return Today; });
        QVERIFY(form.styleSheet().contains(QStringLiteral("QTableView")));
        QCOMPARE(form.PaceChart->chart()->theme(), chartTheme);
        // The table's text stays readable on its ground.
        const QPalette colours = form.RecordTable->palette();
        // Lightness runs from 0 to 255; a gap above 100 between text and base keeps the table
        // readable in both themes.
        QVERIFY(qAbs(colours.color(QPalette::Text).lightness() -
                     colours.color(QPalette::Base).lightness()) > 100);
    }
}

void TestReadingHistory::theMainWindowOpensIt() {
    TWithReadings store;
    // The main window opens its own service from settings, so the fixture's service is released
    // first.
    store.ReleaseService();
    TMainForm main(store.Settings());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    // Named in the user centre's menu and on the toolbar, the key in the tool tip.
    QVERIFY(main.PopupMenu3->actions().contains(main.ShowReadingHistory));
    auto *button =
        qobject_cast<QToolButton *>(main.RzToolbar1->widgetForAction(main.ShowReadingHistory));
    QVERIFY(button);
    QVERIFY(button->isVisible());
    // The shortcut is both named in the tool tip and bound to the action.
    QVERIFY(main.ShowReadingHistory->toolTip().contains(QStringLiteral("Ctrl+H")));
    QCOMPARE(main.ShowReadingHistory->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));

    // The history window is made on first use, not with the main window.
    QVERIFY(main.ReadingHistoryForm() == nullptr);
    QTest::keyClick(&main, Qt::Key_H, Qt::ControlModifier);
    TReadingHistoryForm *form = main.ReadingHistoryForm();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    // This form has no fixed clock, so the all period keeps the count at five whatever the real
    // date.
    form->PeriodBox->setCurrentIndex(2);
    QCOMPARE(form->RecordTable->model()->rowCount(), 5);

    // Opened again, the same window reads the records again.
    TReadingRecord later;
    // Stamped with the real current time, which the all period set above still includes.
    later.Started = QDateTime::currentDateTime();
    later.Characters = 300;
    later.ActiveSeconds = 30;
    later.Title = QStringLiteral("date - 打印或设置系统日期和时间");
    main.BlockService()->AddReadingRecord(later);
    // A click at (8, 8) lands inside the toolbar button and runs the same action as Ctrl+H.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    QCOMPARE(main.ReadingHistoryForm(), form);
    QCOMPARE(form->RecordTable->model()->rowCount(), 6);

    // Closing the window lets it go; the next Ctrl+H makes a new one.
    form->close();
    // QTRY_VERIFY polls, so the window may be let go after close returns.
    QTRY_VERIFY(main.ReadingHistoryForm() == nullptr);
    main.ShowReadingHistory->trigger();
    // Triggering the action once the old form is gone builds a fresh one.
    QVERIFY(main.ReadingHistoryForm() != nullptr);
}

// Creates the application object that widget tests need and runs every test function of the class.
QTEST_MAIN(TestReadingHistory)
#include "test_reading_history.moc"
