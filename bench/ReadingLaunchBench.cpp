// mx_bench_reading_launch APP_DIR [--method 0|1] [--rounds N]: a reading of every article of a
// library, started from the main window as a user starts it: the root ticked, the first article
// selected, the reading button clicked. Each round prints the time from the click to the first
// paint of the reader module's window, and the program's memory (VmRSS) before the click, at its
// peak during the reading and once the reading has ended. The reader window is closed as soon
// as it has painted. Make the library with mx_genlib (for example --books 200 --articles
// 100000); the reader module of the build is copied into APP_DIR, replacing the one there. Every
// message box (the question about going on where a reading stopped) is answered with its
// second button, as its test hook does.
#include "bench/BenchSupport.h"

#include "app/GlobalManager.h"
#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "app/ReadingLaunch.h"
#include "app/TreeNodes.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

// Notes the first paint of a window other than the main window (the reader's) and closes it
// with Esc as soon as that paint is over.
class TReaderWindowWatch : public QObject {
public:
    TReaderWindowWatch(QWidget *mainWindow, const QElapsedTimer &clock)
        : FMainWindow(mainWindow), FClock(clock) {}

    double PaintedSeconds() const { return FPaintedSeconds; }
    void Reset() { FPaintedSeconds = -1; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Paint || FPaintedSeconds >= 0 || !watched->isWidgetType()) {
            return false;
        }
        QWidget *window = static_cast<QWidget *>(watched)->window();
        if (window == FMainWindow || !window->isModal()) {
            return false;
        }
        FPaintedSeconds = static_cast<double>(FClock.nsecsElapsed()) / 1e9;
        QTimer::singleShot(0, window, [window] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window, &press);
            window->close(); // a window that keeps Esc for itself closes all the same
        });
        return false;
    }

private:
    QWidget *FMainWindow;
    const QElapsedTimer &FClock;
    double FPaintedSeconds = -1;
};

double Megabytes(long kb) {
    return static_cast<double>(kb) / 1024.0;
}

} // namespace

int main(int argc, char *argv[]) {
    UseOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("APP_DIR"),
                                 QStringLiteral("An application folder with a library."));
    const QCommandLineOption methodOption(QStringLiteral("method"),
                                          QStringLiteral("0 line reading, 1 follow reading."),
                                          QStringLiteral("TAG"), QStringLiteral("0"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Readings."),
                                          QStringLiteral("N"), QStringLiteral("3"));
    parser.addOptions({methodOption, roundsOption});
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        parser.showHelp(1);
    }
    const QString appDir = QDir(parser.positionalArguments().first()).absolutePath();
    const int tag = parser.value(methodOption).toInt();
    const int rounds = std::max(1, parser.value(roundsOption).toInt());

    const QString moduleFile =
        QStringLiteral("lib%1.so")
            .arg(QString::fromLatin1(ReadingLaunch::MethodOfTag(tag).ModuleBaseName));
    const QString installed = QDir(appDir).filePath(moduleFile);
    QFile::remove(installed);
    if (!QFile::copy(QStringLiteral(MX_BENCH_DIST_DIR "/") + moduleFile, installed)) {
        std::fprintf(stderr, "cannot copy %s into %s\n", qPrintable(moduleFile),
                     qPrintable(appDir));
        return 1;
    }

    TMessageBoxHook::Install();
    TGlobalManager settings(appDir);
    TMainForm form(settings);
    form.show();
    QApplication::processEvents();
    QTreeWidget *tree = form.RzCheckTree1;
    QTreeWidgetItem *root = tree->topLevelItem(0);
    if (root != nullptr && root->childCount() > 0) {
        TreeNodes::Unfold(root->child(0)); // the first article is selected, as by a click
    }
    if (root == nullptr || root->childCount() == 0 || root->child(0)->childCount() == 0) {
        std::fprintf(stderr, "the library has no article\n");
        return 1;
    }
    root->setCheckState(0, Qt::Checked);
    tree->setCurrentItem(root->child(0)->child(0));
    QApplication::processEvents();
    const qsizetype ticked = form.GetCheckedArticles().size();
    QPushButton *button = tag == 0 ? form.suiButton3 : form.suiButton4;

    QElapsedTimer clock;
    TReaderWindowWatch watch(&form, clock);
    app.installEventFilter(&watch);
    std::printf("%lld articles ticked; method %d\n", static_cast<long long>(ticked), tag);
    std::printf("%-6s %14s %12s %12s %12s\n", "round", "window shown", "RSS before", "RSS peak",
                "RSS after");
    bool allShown = true;
    for (int round = 1; round <= rounds; ++round) {
        watch.Reset();
        QApplication::processEvents();
        const long before = StatusKb("VmRSS");
        const bool peakReset = ResetPeak();
        clock.start();
        button->click(); // returns when the reading is over
        QApplication::processEvents();
        const long peak = peakReset ? StatusKb("VmHWM") : -1;
        const long after = StatusKb("VmRSS");
        allShown = allShown && watch.PaintedSeconds() >= 0;
        std::printf("%-6d %12.3f s %9.1f MB %9.1f MB %9.1f MB\n", round, watch.PaintedSeconds(),
                    Megabytes(before), Megabytes(peak), Megabytes(after));
        std::fflush(stdout);
    }
    TMessageBoxHook::Uninstall();
    return allShown ? 0 : 1;
}
