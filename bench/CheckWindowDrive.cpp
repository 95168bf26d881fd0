// mx_check_drive: shows the comprehension check on a real article, answers it as a reader
// would and takes pictures of the screen on the way, for looking at the window under a
// virtual display; it also times the making of the questions.
//
//   mx_check_drive THEME_FILE TEXT_FILE SHOT_PREFIX [PACE]
//
// TEXT_FILE is a UTF-8 text (the article, one stored line a line); PACE the pace reached in
// 字/分钟 (612 when left out). Pictures: SHOT_PREFIX-question.png (the second question) and
// SHOT_PREFIX-result.png (the result after three right answers of five). The settings live in
// a temporary folder; nothing is written beside the theme.
#include "app/GlobalManager.h"
#include "comprehension/ComprehensionDialog.h"
#include "modules/PacerKit/WordCutter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

// A short pause before each picture so the last repaint is on the screen.
constexpr int SettleMs = 500;

bool SaveWindow(const QWidget &window, const QString &path) {
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect frame = window.frameGeometry().adjusted(-8, -8, 8, 8);
    return screen != nullptr &&
           screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(path);
}

void Settle() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < SettleMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5) {
        std::fprintf(stderr, "usage: mx_check_drive THEME_FILE TEXT_FILE SHOT_PREFIX [PACE]\n");
        return 2;
    }
    QFile file(args.at(2));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(2)));
        return 1;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    const QString shots = args.at(3);
    const double pace = args.size() == 5 ? args.at(4).toDouble() : 612;

    QTemporaryDir folder;
    TGlobalManager settings(folder.path());
    settings.SetThemeFile(args.at(1));

    QElapsedTimer clock;
    clock.start();
    const TWordCutter cutter;
    const QList<TClozeQuestion> questions = Cloze::BuildQuestions(lines, 2026, cutter);
    std::printf("%lld questions from %lld lines in %lld ms\n",
                static_cast<long long>(questions.size()), static_cast<long long>(lines.size()),
                static_cast<long long>(clock.elapsed()));
    if (questions.isEmpty()) {
        return 1;
    }

    TComprehensionDialog dialog(settings, QStringLiteral("bash 手册"), questions, pace);
    dialog.show();
    Settle();
    // The first answered right, then the second shown.
    QTest::keyClick(&dialog, static_cast<Qt::Key>(Qt::Key_1 + questions[0].AnswerIndex));
    Settle();
    bool saved = SaveWindow(dialog, shots + QStringLiteral("-question.png"));
    // Right, wrong, right, wrong for the rest: three of five.
    for (qsizetype i = 1; i < questions.size(); ++i) {
        const int right = questions[i].AnswerIndex;
        QTest::keyClick(&dialog,
                        static_cast<Qt::Key>(Qt::Key_1 + (i % 2 == 0 ? right : (right + 1) % 4)));
    }
    Settle();
    saved = SaveWindow(dialog, shots + QStringLiteral("-result.png")) && saved;
    std::printf("score %d %%, effective pace %d 字/分钟\n", dialog.Percent().value_or(-1),
                dialog.EffectivePace().value_or(-1));
    dialog.OkButton->click();
    return saved ? 0 : 1;
}
