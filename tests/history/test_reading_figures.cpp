// The figures of the progress from tables of readings: the pace of each day weighed by time,
// the effective pace from the checked readings only, local day boundaries, the trend over
// real day numbers, the totals of today, this week and all time, the best pace read with
// understanding, and the choice of readings by method and period.
#include "HistoryFixture.h"

#include "history/ReadingFigures.h"
#include "history/ReadingSelection.h"

#include <QtTest>

using namespace HistoryFixture;
using ReadingFigures::TDayPace;
using ReadingSelection::TMethodFilter;
using ReadingSelection::TPeriod;

namespace {

// A day as a test expects it; a negative effective pace means none.
struct TDay {
    QString Day;
    int Readings;
    double Pace;
    double Effective = -1;
};

QDate Day(const QString &text) {
    return QDate::fromString(text, Qt::ISODate);
}

} // namespace

Q_DECLARE_METATYPE(QList<HistoryFixture::TRow>)
Q_DECLARE_METATYPE(QList<TDay>)

class TestReadingFigures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void dailyPaces_data();
    void dailyPaces();
    void aStartGivenInUtcCountsOnItsLocalDay();
    void trend_data();
    void trend();
    void totals_data();
    void totals();
    void bestPaceNeedsEightyPercent_data();
    void bestPaceNeedsEightyPercent();
    void selection_data();
    void selection();
};

void TestReadingFigures::initTestCase() {
    // The zone is set by the test's environment; a run outside ctest would not show the
    // difference between local and UTC days.
    QVERIFY2(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc() == 7200,
             "run with TZ=Europe/Berlin");
}

void TestReadingFigures::dailyPaces_data() {
    QTest::addColumn<QList<TRow>>("rows");
    QTest::addColumn<QList<TDay>>("days");

    QTest::newRow("empty list") << QList<TRow>{} << QList<TDay>{};
    // 600 字 in 1 minute and 3000 字 in 4 minutes: 3600 字 in 5 minutes is 720, not the
    // mean of the two paces (675).
    QTest::newRow("a day's readings weigh by their time")
        << QList<TRow>{{"2026-03-01 09:00:00", 0, 600, 60}, {"2026-03-01 20:00:00", 1, 3000, 240}}
        << QList<TDay>{{"2026-03-01", 2, 720}};
    // Only the checked reading gives the effective pace: 600 × 80 % in its one minute.
    QTest::newRow("effective pace from the checked readings only")
        << QList<TRow>{{"2026-03-01 09:00:00", 0, 600, 60, 80},
                       {"2026-03-01 20:00:00", 1, 3000, 240}}
        << QList<TDay>{{"2026-03-01", 2, 720, 480}};
    // 1000 字 × 60 % and 2000 字 × 90 % in 1 + 3 minutes: 2400 字 understood in 4 minutes.
    QTest::newRow("effective pace of two checks weighs by time")
        << QList<TRow>{{"2026-03-02 09:00:00", 0, 1000, 60, 60},
                       {"2026-03-02 10:00:00", 0, 2000, 180, 90}}
        << QList<TDay>{{"2026-03-02", 2, 750, 600}};
    QTest::newRow("records without checks have no effective pace")
        << QList<TRow>{{"2026-03-03 08:00:00", 1, 900, 90}, {"2026-03-01 08:00:00", 1, 500, 60}}
        << QList<TDay>{{"2026-03-01", 1, 500}, {"2026-03-03", 1, 600}};
    QTest::newRow("midnight divides the days, newest first in, oldest first out")
        << QList<TRow>{{"2026-03-02 00:00:30", 0, 700, 60}, {"2026-03-01 23:59:30", 0, 400, 60}}
        << QList<TDay>{{"2026-03-01", 1, 400}, {"2026-03-02", 1, 700}};
    // The night summer time begins has 23 hours; a reading at 00:30 and one at 23:30 are on
    // the same day.
    QTest::newRow("the day summer time begins")
        << QList<TRow>{{"2026-03-29 00:30:00", 0, 500, 60}, {"2026-03-29 23:30:00", 0, 700, 60}}
        << QList<TDay>{{"2026-03-29", 2, 600}};
    QTest::newRow("a day without active time has no pace")
        << QList<TRow>{{"2026-03-05 10:00:00", 0, 0, 0}, {"2026-03-06 10:00:00", 0, 300, 30}}
        << QList<TDay>{{"2026-03-06", 1, 600}};
}

void TestReadingFigures::dailyPaces() {
    QFETCH(QList<TRow>, rows);
    QFETCH(QList<TDay>, days);
    const QList<TDayPace> paces = ReadingFigures::DailyPaces(Records(rows));
    QCOMPARE(paces.size(), days.size());
    for (qsizetype i = 0; i < days.size(); ++i) {
        QCOMPARE(paces[i].Day, Day(days[i].Day));
        QCOMPARE(paces[i].Readings, days[i].Readings);
        QCOMPARE(paces[i].Pace, days[i].Pace);
        if (days[i].Effective < 0) {
            QVERIFY(!paces[i].EffectivePace);
        } else {
            QVERIFY(paces[i].EffectivePace);
            QCOMPARE(*paces[i].EffectivePace, days[i].Effective);
        }
    }
}

void TestReadingFigures::aStartGivenInUtcCountsOnItsLocalDay() {
    // 23:30 UTC on 1 March is 00:30 on 2 March in Berlin: the reading belongs to 2 March.
    TReadingRecord record = Record({"2026-03-01 12:00:00", 0, 600, 60});
    record.Started = QDateTime(QDate(2026, 3, 1), QTime(23, 30), Qt::UTC);
    QCOMPARE(ReadingSelection::DayOf(record), QDate(2026, 3, 2));
    const QList<TDayPace> paces = ReadingFigures::DailyPaces({record});
    QCOMPARE(paces.size(), 1);
    QCOMPARE(paces.first().Day, QDate(2026, 3, 2));
    // The week of 2 March (Monday) counts it; today being 1 March, today does not.
    QCOMPARE(ReadingFigures::Totals({record}, QDate(2026, 3, 2)).Today.Readings, 1);
    QCOMPARE(ReadingFigures::Totals({record}, QDate(2026, 3, 1)).Today.Readings, 0);
    QCOMPARE(ReadingFigures::Totals({record}, QDate(2026, 3, 1)).ThisWeek.Readings, 0);
}

void TestReadingFigures::trend_data() {
    QTest::addColumn<QList<TRow>>("rows");
    QTest::addColumn<bool>("effective");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<double>("intercept");
    QTest::addColumn<double>("slope");

    QTest::newRow("no readings") << QList<TRow>{} << false << false << QString() << 0.0 << 0.0;
    QTest::newRow("one day has no line")
        << QList<TRow>{{"2026-03-01 09:00:00", 0, 600, 60}, {"2026-03-01 21:00:00", 0, 700, 60}}
        << false << false << QString() << 0.0 << 0.0;
    QTest::newRow("a straight rise") << QList<TRow>{{"2026-03-03 09:00:00", 0, 640, 60},
                                                    {"2026-03-02 09:00:00", 0, 620, 60},
                                                    {"2026-03-01 09:00:00", 0, 600, 60}}
                                     << false << true << "2026-03-01" << 600.0 << 20.0;
    // Days apart count as days: 600 then 660 three days later rises 20 a day, not 60.
    QTest::newRow("days without readings keep their place")
        << QList<TRow>{{"2026-03-04 09:00:00", 0, 660, 60}, {"2026-03-01 09:00:00", 0, 600, 60}}
        << false << true << "2026-03-01" << 600.0 << 20.0;
    // Least squares through (0, 600), (1, 700), (2, 650): slope 25, intercept 625.
    QTest::newRow("the best line through scattered days")
        << QList<TRow>{{"2026-03-01 09:00:00", 0, 600, 60},
                       {"2026-03-02 09:00:00", 0, 700, 60},
                       {"2026-03-03 09:00:00", 0, 650, 60}}
        << false << true << "2026-03-01" << 625.0 << 25.0;
    QTest::newRow("a falling pace")
        << QList<TRow>{{"2026-03-10 09:00:00", 1, 500, 60}, {"2026-03-20 09:00:00", 1, 300, 60}}
        << false << true << "2026-03-10" << 500.0 << -20.0;
    // The effective trend starts at the first day with a check: 5 March (400), 7 March (500).
    QTest::newRow("the effective trend skips days without checks")
        << QList<TRow>{{"2026-03-01 09:00:00", 0, 900, 60},
                       {"2026-03-05 09:00:00", 0, 500, 60, 80},
                       {"2026-03-07 09:00:00", 0, 500, 60, 100}}
        << true << true << "2026-03-05" << 400.0 << 50.0;
}

void TestReadingFigures::trend() {
    QFETCH(QList<TRow>, rows);
    QFETCH(bool, effective);
    QFETCH(bool, drawn);
    const std::optional<ReadingFigures::TTrend> line =
        ReadingFigures::PaceTrend(ReadingFigures::DailyPaces(Records(rows)), effective);
    QCOMPARE(line.has_value(), drawn);
    if (!drawn) {
        return;
    }
    QFETCH(QString, origin);
    QFETCH(double, intercept);
    QFETCH(double, slope);
    QCOMPARE(line->Origin, Day(origin));
    QVERIFY2(qAbs(line->Intercept - intercept) < 1e-9,
             qPrintable(QString::number(line->Intercept)));
    QVERIFY2(qAbs(line->Slope - slope) < 1e-9, qPrintable(QString::number(line->Slope)));
    QVERIFY(qAbs(line->At(Day(origin).addDays(2)) - (intercept + 2 * slope)) < 1e-9);
}

void TestReadingFigures::totals_data() {
    QTest::addColumn<QList<TRow>>("rows");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QList<qint64>>("todayFigures"); // readings, characters, seconds
    QTest::addColumn<QList<qint64>>("weekFigures");
    QTest::addColumn<QList<qint64>>("allFigures");

    const QList<TRow> month = {
        {"2026-03-04 21:15:00", 1, 1200, 100}, // Wednesday: today
        {"2026-03-04 00:00:05", 0, 800, 50},   // today, just after midnight
        {"2026-03-03 23:59:55", 0, 500, 40},   // yesterday
        {"2026-03-02 00:01:00", 1, 300, 30},   // Monday: the week's first day
        {"2026-03-01 23:59:00", 0, 700, 70},   // Sunday: the week before
        {"2026-02-10 12:00:00", 1, 2000, 200},
    };
    QTest::newRow("a Wednesday") << month << "2026-03-04" << QList<qint64>{2, 2000, 150}
                                 << QList<qint64>{4, 2800, 220} << QList<qint64>{6, 5500, 490};
    // On Sunday 8 March the week still runs from Monday 2 March; today has nothing.
    QTest::newRow("the week's last day")
        << month << "2026-03-08" << QList<qint64>{0, 0, 0} << QList<qint64>{4, 2800, 220}
        << QList<qint64>{6, 5500, 490};
    // On Monday 9 March a new week begins.
    QTest::newRow("a new week") << month << "2026-03-09" << QList<qint64>{0, 0, 0}
                                << QList<qint64>{0, 0, 0} << QList<qint64>{6, 5500, 490};
    QTest::newRow("empty list") << QList<TRow>{} << "2026-03-04" << QList<qint64>{0, 0, 0}
                                << QList<qint64>{0, 0, 0} << QList<qint64>{0, 0, 0};
}

void TestReadingFigures::totals() {
    QFETCH(QList<TRow>, rows);
    QFETCH(QString, today);
    QFETCH(QList<qint64>, todayFigures);
    QFETCH(QList<qint64>, weekFigures);
    QFETCH(QList<qint64>, allFigures);
    const ReadingFigures::TTotals totals = ReadingFigures::Totals(Records(rows), Day(today));
    const auto figures = [](const ReadingFigures::TTotal &total) {
        return QList<qint64>{total.Readings, total.Characters, qRound64(total.ActiveSeconds)};
    };
    QCOMPARE(figures(totals.Today), todayFigures);
    QCOMPARE(figures(totals.ThisWeek), weekFigures);
    QCOMPARE(figures(totals.AllTime), allFigures);
}

void TestReadingFigures::bestPaceNeedsEightyPercent_data() {
    QTest::addColumn<QList<TRow>>("rows");
    QTest::addColumn<double>("best"); // negative: none

    QTest::newRow("no checks, no best")
        << QList<TRow>{{"2026-03-01 09:00:00", 0, 1200, 60}} << -1.0;
    QTest::newRow("a fast reading understood poorly does not count")
        << QList<TRow>{{"2026-03-01 09:00:00", 0, 1200, 60, 79},
                       {"2026-03-02 09:00:00", 0, 900, 60, 80},
                       {"2026-03-03 09:00:00", 0, 700, 60, 100}}
        << 900.0;
    QTest::newRow("the fastest of the well understood")
        << QList<TRow>{{"2026-03-01 09:00:00", 1, 500, 60, 100},
                       {"2026-03-02 09:00:00", 0, 1500, 120, 80},
                       {"2026-03-03 09:00:00", 1, 600, 60, 90}}
        << 750.0;
    QTest::newRow("a check without active time has no pace")
        << QList<TRow>{{"2026-03-01 09:00:00", 0, 300, 0, 100}} << -1.0;
}

void TestReadingFigures::bestPaceNeedsEightyPercent() {
    QFETCH(QList<TRow>, rows);
    QFETCH(double, best);
    const ReadingFigures::TTotals totals =
        ReadingFigures::Totals(Records(rows), QDate(2026, 3, 31));
    QCOMPARE(totals.Best.has_value(), best >= 0);
    if (totals.Best) {
        QCOMPARE(totals.Best->PaceReached(), best);
        QVERIFY(*totals.Best->Comprehension >= 80);
    }
}

void TestReadingFigures::selection_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("period");
    QTest::addColumn<QStringList>("starts");

    QTest::newRow("all of both methods")
        << int(TMethodFilter::All) << int(TPeriod::All)
        << QStringList{"2026-03-31 08:00:00", "2026-03-25 00:00:10", "2026-03-24 23:59:50",
                       "2026-03-02 00:00:01", "2026-03-01 23:59:59", "2026-01-15 10:00:00"};
    // Seven days end with today, 31 March: they start on 25 March at midnight.
    QTest::newRow("7 days") << int(TMethodFilter::All) << int(TPeriod::Week)
                            << QStringList{"2026-03-31 08:00:00", "2026-03-25 00:00:10"};
    QTest::newRow("30 days") << int(TMethodFilter::All) << int(TPeriod::Month)
                             << QStringList{"2026-03-31 08:00:00", "2026-03-25 00:00:10",
                                            "2026-03-24 23:59:50", "2026-03-02 00:00:01"};
    QTest::newRow("line reading, 30 days")
        << int(TMethodFilter::Line) << int(TPeriod::Month)
        << QStringList{"2026-03-31 08:00:00", "2026-03-24 23:59:50"};
    QTest::newRow("follow reading, all")
        << int(TMethodFilter::Follow) << int(TPeriod::All)
        << QStringList{"2026-03-25 00:00:10", "2026-03-02 00:00:01", "2026-01-15 10:00:00"};
}

void TestReadingFigures::selection() {
    QFETCH(int, method);
    QFETCH(int, period);
    QFETCH(QStringList, starts);
    const QList<TReadingRecord> records = Records({
        {"2026-03-31 08:00:00", 0, 100, 10},
        {"2026-03-25 00:00:10", 1, 100, 10},
        {"2026-03-24 23:59:50", 0, 100, 10},
        {"2026-03-02 00:00:01", 1, 100, 10},
        {"2026-03-01 23:59:59", 0, 100, 10},
        {"2026-01-15 10:00:00", 1, 100, 10},
    });
    QStringList selected;
    for (const TReadingRecord &record :
         ReadingSelection::Select(records, static_cast<TMethodFilter>(method),
                                  static_cast<TPeriod>(period), QDate(2026, 3, 31))) {
        selected << record.Started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    QCOMPARE(selected, starts);
}

QTEST_GUILESS_MAIN(TestReadingFigures)
#include "test_reading_figures.moc"
