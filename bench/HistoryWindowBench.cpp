// mx_bench_history_window [--records N] [--days D] [--rounds R] [--theme FILE] [--shot FILE]:
// the 阅读记录 window on a library of N generated readings over D days: the time from the call
// that makes the window to its first paint (reading the records included), the median of R
// rounds, next to reading the records alone. With --shot the window stays up on the display
// and is captured from the screen into FILE (run under Xvfb with the xcb platform).
#include "ReadingRecordGenerator.h"

#include "app/FirstPaint.h"
#include "app/GlobalManager.h"
#include "app/ReadingHistoryForm.h"
#include "app/ThemeManager.h"
#include "store/BlockServiceImpl.h"
#include "store/DatabaseSetup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Makes the window, shows it and waits for its first paint; the seconds it took.
double OpenOnce(const IBlockServicePtr &service, const TGlobalManager &settings,
                std::unique_ptr<TReadingHistoryForm> &form) {
    QEventLoop painted;
    QElapsedTimer clock;
    clock.start();
    form = std::make_unique<TReadingHistoryForm>(service, settings);
    form->show();
    double seconds = 0;
    AfterFirstPaint(form.get(), [&] {
        seconds = clock.nsecsElapsed() / 1e9;
        painted.quit();
    });
    painted.exec();
    return seconds;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setFont(ThemeManager::DefaultFont());
    QCommandLineParser options;
    options.addOption({"records", "readings to generate", "N", "10000"});
    options.addOption({"days", "days they spread over", "D", "30"});
    options.addOption({"rounds", "windows to open", "R", "5"});
    options.addOption({"theme", "theme file", "FILE"});
    options.addOption({"shot", "capture the screen into FILE", "FILE"});
    options.process(app);
    QTextStream out(stdout);

    QTemporaryDir folder;
    TGlobalManager settings(folder.path());
    if (options.isSet("theme")) {
        settings.ThemeFile = options.value("theme");
    }
    const QString path = DatabasePath(folder.path());
    CreateDatabaseIfMissing(path);
    auto service = std::make_shared<TBlockServiceImpl>(path, settings);
    TRecordPlan plan;
    plan.Readings = options.value("records").toInt();
    plan.Days = options.value("days").toInt();
    QElapsedTimer clock;
    clock.start();
    GenerateReadingRecords(*service, plan);
    out << "generated " << plan.Readings << " readings over " << plan.Days << " days in "
        << clock.elapsed() << " ms\n";

    std::unique_ptr<TReadingHistoryForm> form;
    if (options.isSet("shot")) {
        OpenOnce(service, settings, form);
        form->move(20, 20);
        QEventLoop settle;
        QTimer::singleShot(1500, &settle, &QEventLoop::quit);
        settle.exec();
        const QPixmap screen = form->screen()->grabWindow(0);
        const QRect frame = form->frameGeometry().adjusted(-4, -4, 4, 4);
        screen.copy(frame.intersected(screen.rect())).save(options.value("shot"));
        out << "captured " << options.value("shot") << '\n';
        return 0;
    }

    QList<double> reads;
    QList<double> opens;
    for (int round = 0; round < options.value("rounds").toInt(); ++round) {
        clock.restart();
        const QList<TReadingRecord> records = service->GetReadingRecords();
        reads << clock.nsecsElapsed() / 1e9;
        opens << OpenOnce(service, settings, form);
        form.reset();
        QApplication::processEvents();
    }
    out << QStringLiteral("reading the %1 records alone: median %2 s\n")
               .arg(plan.Readings)
               .arg(Median(reads), 0, 'f', 3);
    out << QStringLiteral("阅读记录 window, call to first paint: median %1 s (rounds: ")
               .arg(Median(opens), 0, 'f', 3);
    for (double seconds : opens) {
        out << QString::number(seconds, 'f', 3) << ' ';
    }
    out << ")\n";
    return 0;
}
