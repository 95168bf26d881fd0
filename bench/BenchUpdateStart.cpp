// mx_bench_update_start: what the background update check costs the program.
//
//  1. The time from the start of the program to its first painted main window, each run in a
//     fresh process: with the update check off (the yardstick), against an address on
//     127.0.0.1 where nothing listens, and against a server on 127.0.0.1 that takes the
//     request and never answers. The cases are interleaved; medians and their ratios to the
//     yardstick are printed.
//  2. Wake-ups per second of the program (context switches of all its threads, read from
//     /proc/PID/task/*/status) over a stretch while its download waits on the silent server,
//     against the same stretch of the program with the check off.
//
//     mx_bench_update_start [--runs N] [--seconds S]
//
// Run it on the platform the program uses (QT_QPA_PLATFORM=offscreen, or under xvfb-run).
// The program's part is the main window as main() builds it, in the child mode
// "--child APP_DIR ADDRESS STAY_MS" ("-" for no address), which prints "paint MS" at its
// first painted window and closes STAY_MS later.
#include "app/Application.h"
#include "app/FirstPaint.h"
#include "app/GlobalManager.h"
#include "app/MainForm.h"
#include "app/ThemeManager.h"
#include "update/UpdateListAddress.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QString ListPath = QStringLiteral("/jsp/download/product/reader/patch.xml");

// ---- the program's side --------------------------------------------------------------------

int RunProgram(int argc, char *argv[], const QElapsedTimer &clock) {
    const QString appDir = QString::fromLocal8Bit(argv[2]);
    const QString address = QString::fromLocal8Bit(argv[3]);
    const int stayMs = QString::fromLatin1(argv[4]).toInt();

    TGlobalManager settings(appDir);
    TApplication app(argc, argv);
    TApplication::setFont(ThemeManager::DefaultFont());
    UpdateListAddress::Set(address == u"-" ? QString() : address);
    TMainForm form(settings);
    // The time of the window's first paint, once that paint is done.
    AfterFirstPaint(&form, [&form, &clock, stayMs] {
        std::printf("paint %lld\n", static_cast<long long>(clock.elapsed()));
        std::fflush(stdout);
        QTimer::singleShot(stayMs, &form, [&form] { form.close(); });
    });
    form.show();
    return TApplication::exec();
}

// ---- the measuring side --------------------------------------------------------------------

// Takes every connection and its request, and never answers.
class TSilentServer : public QObject {
public:
    TSilentServer() {
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                ++Connections;
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
            }
        });
        FServer.listen(QHostAddress::LocalHost);
    }
    QString Url() const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(ListPath);
    }

    // Requests taken: each start of the program against it makes one.
    int Connections = 0;

private:
    QTcpServer FServer;
};

QString RefusingUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(ListPath);
}

// Waits in an event loop (so that the silent server keeps taking connections) until the
// condition holds or the time is up.
bool WaitFor(const std::function<bool()> &condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// One run of the program; returns its paint time in milliseconds (-1 on failure). While it
// stays open after the paint, duringStay runs with its process id.
qint64 RunChild(const QString &appDir, const QString &address, int stayMs,
                const std::function<void(qint64)> &duringStay = {}) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), appDir, address, QString::number(stayMs)});
    if (!child.waitForStarted()) {
        return -1;
    }
    QByteArray output;
    qint64 paint = -1;
    WaitFor(
        [&] {
            output += child.readAllStandardOutput();
            const qsizetype at = output.indexOf("paint ");
            if (at >= 0 && output.indexOf('\n', at) > at) {
                paint = output.mid(at + 6, output.indexOf('\n', at) - at - 6).toLongLong();
            }
            return paint >= 0 || child.state() == QProcess::NotRunning;
        },
        60000);
    if (paint >= 0 && duringStay) {
        duringStay(child.processId());
    }
    if (!WaitFor([&] { return child.state() == QProcess::NotRunning; }, stayMs + 30000)) {
        child.kill();
        child.waitForFinished();
    }
    return paint;
}

// Context switches so far of every thread of a process.
qint64 ContextSwitches(qint64 pid) {
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task) + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:")) {
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
    }
    return total;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values.at(values.size() / 2);
}

int Measure(int runs, int seconds) {
    QTemporaryDir appDir;
    QDir().mkpath(appDir.filePath(QStringLiteral("themes")));
    const QDir themes(QStringLiteral(MX_BENCH_DIST_DIR "/themes"));
    for (const QString &name : themes.entryList({QStringLiteral("*.sui")}, QDir::Files)) {
        QFile::copy(themes.filePath(name), appDir.filePath(QStringLiteral("themes/") + name));
    }
    TSilentServer silent;
    struct TCase {
        const char *Name;
        QString Address;
        std::vector<double> Paints;
    };
    std::vector<TCase> cases = {{"check off (yardstick)", QStringLiteral("-"), {}},
                                {"nothing listens", RefusingUrl(), {}},
                                {"server stalls", silent.Url(), {}}};

    // A first start makes the library and Config.ini; it is not counted.
    RunChild(appDir.path(), QStringLiteral("-"), 0);
    for (int run = 0; run < runs; ++run) {
        for (TCase &c : cases) {
            const qint64 paint = RunChild(appDir.path(), c.Address, 0);
            if (paint < 0) {
                std::fprintf(stderr, "the program did not paint (%s)\n", c.Name);
                return 1;
            }
            c.Paints.push_back(static_cast<double>(paint));
        }
    }
    std::printf("start to first painted window, median of %d runs each:\n", runs);
    const double yardstick = Median(cases.front().Paints);
    for (const TCase &c : cases) {
        const double median = Median(c.Paints);
        std::printf("  %-22s %7.1f ms   ratio %.2f\n", c.Name, median,
                    yardstick > 0 ? median / yardstick : 0.0);
    }

    // Wake-ups: one second after the paint (the download has started), over the stretch.
    std::printf("wake-ups per second over %d s, one second after the first paint:\n", seconds);
    for (const TCase &c : {cases.front(), cases.back()}) {
        std::vector<double> rates;
        for (int run = 0; run < 3; ++run) {
            RunChild(appDir.path(), c.Address, (seconds + 2) * 1000, [&](qint64 pid) {
                WaitFor([] { return false; }, 1000);
                const qint64 before = ContextSwitches(pid);
                QElapsedTimer clock;
                clock.start();
                WaitFor([] { return false; }, seconds * 1000);
                const qint64 after = ContextSwitches(pid);
                rates.push_back(static_cast<double>(after - before) * 1000.0 /
                                static_cast<double>(clock.elapsed()));
            });
        }
        std::printf("  %-22s %7.1f /s (runs:", c.Name, Median(rates));
        for (const double rate : rates) {
            std::printf(" %.1f", rate);
        }
        std::printf(")\n");
    }
    std::printf("requests the silent server took: %d\n", silent.Connections);
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QElapsedTimer clock;
    clock.start();
    if (argc == 5 && qstrcmp(argv[1], "--child") == 0) {
        return RunProgram(argc, argv, clock);
    }
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Start time and wake-ups of the program with its update check."));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Starts per case (default 7)."),
                                        QStringLiteral("N"), QStringLiteral("7"));
    const QCommandLineOption secondsOption(
        QStringLiteral("seconds"),
        QStringLiteral("Length of the wake-up count (default 8; the stall time-out is 10)."),
        QStringLiteral("S"), QStringLiteral("8"));
    parser.addOption(runsOption);
    parser.addOption(secondsOption);
    parser.process(app);
    return Measure(std::max(1, parser.value(runsOption).toInt()),
                   std::max(1, parser.value(secondsOption).toInt()));
}
