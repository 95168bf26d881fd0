// The comprehension check's window, driven by keys and the mouse, and when it is offered.
#include "ArticleTexts.h"

#include "app/GlobalManager.h"
#include "app/ThemeManager.h"
#include "comprehension/ComprehensionCheck.h"
#include "comprehension/ComprehensionDialog.h"
#include "modules/PacerKit/WordCutter.h"
#include "support/TempAppFolder.h"
#include "util/Tools.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The pace handed to every dialog and offer. The result page must show it as 612 字/分钟, and the
// effective pace is derived from it: 3 of 5 right gives lround(612 × 3 / 5) = lround(367.2) = 367.
constexpr double Pace = 612;

// The prose paragraphs of a man page (those with a sentence end), as an article.
TArticleDTO ManualArticle(const QString &page) {
    TArticleDTO article;
    article.Title = page + QStringLiteral(" 手册");
    article.Author = QStringLiteral("manpages-zh");
    for (const QString &line : ArticleTexts::ManPage(page)) {
        // Lines without the full stop 。 are dropped. A page with none of them gives an article
        // with a title but no lines.
        if (line.contains(u'。')) {
            article.Lines << line;
        }
    }
    return article;
}

// Sums CountWords over every line, which is the count the library gives a text; an empty list
// yields 0. Shortened and the 300/299 rows are measured with this same count.
qint64 LibraryCount(const QStringList &lines) {
    qint64 count = 0;
    for (const QString &line : lines) {
        count += CountWords(line);
    }
    return count;
}

// The first lines of the article, the last one cut, so that the library counts `chars`.
TArticleDTO Shortened(TArticleDTO article, qint64 chars) {
    QStringList lines;
    for (const QString &line : std::as_const(article.Lines)) {
        // Recounted from the kept lines on each pass, so `before` is always the library's count of
        // what is kept so far.
        const qint64 before = LibraryCount(lines);
        // A line that fits whole is kept, and the next line is tried.
        if (before + CountWords(line) <= chars) {
            lines << line;
            continue;
        }
        QString piece = line;
        // Drops one character at a time from the end until `before` plus the piece's count is at
        // most `chars`. The cut line is the last one kept, and the loop then ends.
        while (before + CountWords(piece) > chars) {
            piece.chop(1);
        }
        lines << piece;
        break;
    }
    article.Lines = lines;
    return article;
}

// Presses the key of a choice, clicks its button, or presses it on the keypad.
void Answer(TComprehensionDialog &dialog, int choice, const QString &how) {
    if (how == QLatin1String("mouse")) {
        QTest::mouseClick(dialog.ChoiceButtons[static_cast<size_t>(choice)], Qt::LeftButton);
    } else {
        // Choice 0 maps to Key_1, so choice 2 presses 3. "keypad" sends the same key with
        // KeypadModifier; "keys" or any other word sends it plain.
        QTest::keyClick(&dialog, static_cast<Qt::Key>(Qt::Key_1 + choice),
                        how == QLatin1String("keypad") ? Qt::KeypadModifier : Qt::NoModifier);
    }
}

// Runs `offer` while `drive` acts on the check window once it is up; what came up is closed
// in the end, so the test always ends. `seen` tells whether a check window came up.
std::optional<int> RunOffer(const std::function<std::optional<int>()> &offer,
                            const std::function<void(TComprehensionDialog &)> &drive, bool &seen) {
    seen = false;
    // While offer() runs, this timer looks for the active modal widget every 10 ms and hands the
    // first visible check window to `drive`.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TComprehensionDialog *>(QApplication::activeModalWidget());
        // The `seen` test and the stop before `drive` keep `drive` from running a second time
        // while its own clicks process events.
        if (dialog != nullptr && dialog->isVisible() && !seen) {
            seen = true;
            poll.stop();
            drive(*dialog);
        }
    });
    poll.start(10);
    // A single-shot 5 s guard closes whatever modal window is still up, so a `drive` that leaves
    // the dialog open cannot keep offer() waiting.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    guard.start(5000);
    // Both timers are locals, so they stop and are destroyed when RunOffer returns and cannot act
    // in a later test.
    return offer();
}

} // namespace

// Lets TArticleDTO be a column of test data in offeredOnlyWhenItCanBe_data.
Q_DECLARE_METATYPE(TArticleDTO)

class TestComprehensionCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answeredByKeysAndMouse_data();
    void answeredByKeysAndMouse();
    void escapeSkips_data();
    void escapeSkips();
    void otherKeysAnswerNothing();
    void closingTheResultKeepsTheScore();
    void takesTheTheme_data();
    void takesTheTheme();
    void offerShowsTheCheck_data();
    void offerShowsTheCheck();
    void offeredOnlyWhenItCanBe_data();
    void offeredOnlyWhenItCanBe();

private:
    // A fresh folder for each test, made in init and dropped in cleanup after the settings built
    // on its path.
    std::unique_ptr<TempAppFolder> FFolder;
    std::unique_ptr<TGlobalManager> FSettings;
    // Built once in initTestCase and shared by every test, so no test may change them.
    TArticleDTO FArticle;
    QList<TClozeQuestion> FQuestions;
};

void TestComprehensionCheck::initTestCase() {
    FArticle = ManualArticle(QStringLiteral("bash"));
    // The bash page must count more than 3000 by the library count; otherwise the man page texts
    // are absent, and the message says so.
    QVERIFY2(LibraryCount(FArticle.Lines) > 3000, "manpages-zh is missing");
    const TWordCutter cutter;
    // The questions are built once, with 19 as the argument, and must come to
    // Cloze::QuestionCount. The dialog tests then expect 5 questions, worth 20 % each.
    FQuestions = Cloze::BuildQuestions(FArticle.Lines, 19, cutter);
    QCOMPARE(FQuestions.size(), Cloze::QuestionCount);
}

void TestComprehensionCheck::init() {
    FFolder = std::make_unique<TempAppFolder>();
    QVERIFY(FFolder->IsValid());
    // The themes are copied so takesTheTheme can point the settings at files inside the temporary
    // folder.
    FFolder->CopyThemes();
    FSettings = std::make_unique<TGlobalManager>(FFolder->Path());
}

void TestComprehensionCheck::cleanup() {
    // The hook is uninstalled after every test, so the one installed by offeredOnlyWhenItCanBe
    // does not reach a later test. The settings go before the folder they were built on.
    TComprehensionCheckHook::Uninstall();
    FSettings.reset();
    FFolder.reset();
}

void TestComprehensionCheck::answeredByKeysAndMouse_data() {
    QTest::addColumn<QString>("pattern"); // R: the right choice, W: a wrong one
    QTest::addColumn<QString>("how");     // keys, keypad or mouse
    QTest::addColumn<int>("percent");
    // Each R adds 20 %: RWRWR has 3 right, so 60; WWRWW has 1, so 20.
    QTest::newRow("all right by keys") << "RRRRR"
                                       << "keys" << 100;
    QTest::newRow("all wrong by keys") << "WWWWW"
                                       << "keys" << 0;
    QTest::newRow("three of five by keys") << "RWRWR"
                                           << "keys" << 60;
    QTest::newRow("four of five by mouse") << "RRRRW"
                                           << "mouse" << 80;
    QTest::newRow("one of five on the keypad") << "WWRWW"
                                               << "keypad" << 20;
}

void TestComprehensionCheck::answeredByKeysAndMouse() {
    QFETCH(QString, pattern);
    QFETCH(QString, how);
    QFETCH(int, percent);
    TComprehensionDialog dialog(*FSettings, FArticle.Title, FQuestions, Pace);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QStringList wrongOnes;
    for (int i = 0; i < FQuestions.size(); ++i) {
        const TClozeQuestion &question = FQuestions.at(i);
        // The question shown, whole: its number, the sentence with its blank, four choices.
        QCOMPARE(dialog.Pages->currentIndex(), 0);
        QCOMPARE(dialog.ProgressLabel->text(), QStringLiteral("第 %1 题，共 5 题").arg(i + 1));
        QCOMPARE(dialog.SentenceLabel->text(), question.Prompt());
        QVERIFY(dialog.SentenceLabel->text().contains(QStringLiteral("＿＿")));
        // heightForWidth at the label's current width must not exceed its height, so the wrapped
        // sentence fits whole.
        QVERIFY2(dialog.SentenceLabel->heightForWidth(dialog.SentenceLabel->width()) <=
                     dialog.SentenceLabel->height(),
                 "the sentence is cut off");
        for (int c = 0; c < Cloze::ChoiceCount; ++c) {
            QPushButton *button = dialog.ChoiceButtons[static_cast<size_t>(c)];
            QCOMPARE(button->text(), QStringLiteral("%1  %2").arg(c + 1).arg(question.Choices[c]));
            // Each button must be at least as wide as its own size hint, so no choice text is
            // clipped.
            QVERIFY(button->sizeHint().width() <= button->width());
        }
        // No score exists while a question is still open.
        QVERIFY(!dialog.Percent());

        const bool right = pattern.at(i) == u'R';
        // A wrong answer is the choice after the right one, wrapping around: answer index 3 gives
        // choice 0. Its text is kept to find it later after 你的答案：.
        const int choice = right ? question.AnswerIndex : (question.AnswerIndex + 1) % 4;
        if (!right) {
            wrongOnes << question.Choices.at(choice);
        }
        Answer(dialog, choice, how);
    }

    // The result: the score, the effective pace, every right answer and the wrong ones given.
    QCOMPARE(dialog.Pages->currentIndex(), 1);
    // The result page shows index 1. The percent follows the pattern: RRRRW gives 80.
    QCOMPARE(dialog.Percent(), std::optional<int>(percent));
    const int right = static_cast<int>(pattern.count(u'R'));
    QCOMPARE(dialog.RightCount(), right);
    // The effective pace is Pace scaled by the share right, then rounded: RWRWR gives lround(612 ×
    // 3 / 5) = 367, and WWWWW gives 0.
    const int effective = static_cast<int>(std::lround(Pace * right / 5));
    QCOMPARE(dialog.EffectivePace(), std::optional<int>(effective));
    QCOMPARE(dialog.ScoreLabel->text(),
             QStringLiteral("答对 %1/5（%2 %）").arg(right).arg(percent));
    QVERIFY(
        dialog.PaceLabel->text().startsWith(QStringLiteral("有效速度：%1 字/分钟").arg(effective)));
    // The result shows the pace read as well as the effective one.
    QVERIFY(dialog.PaceLabel->text().contains(QStringLiteral("612 字/分钟")));
    const QString answers = dialog.AnswersView->toPlainText();
    for (const TClozeQuestion &question : std::as_const(FQuestions)) {
        QVERIFY(answers.contains(question.Sentence));
    }
    // Only wrong answers carry a 你的答案： line, so their count equals the wrong answers: 0 for RRRRR
    // and 5 for WWWWW.
    QCOMPARE(answers.count(QStringLiteral("你的答案：")), wrongOnes.size());
    for (const QString &wrong : std::as_const(wrongOnes)) {
        QVERIFY(answers.contains(QStringLiteral("你的答案：") + wrong));
    }

    // More keys change nothing; 确定 closes the window and the score stays.
    QTest::keyClick(&dialog, Qt::Key_1);
    QCOMPARE(dialog.Percent(), std::optional<int>(percent));
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // 确定 accepts the dialog, which sets it apart from the rejection that Esc gives before the
    // result.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Percent(), std::optional<int>(percent));
}

void TestComprehensionCheck::escapeSkips_data() {
    QTest::addColumn<int>("answered");
    QTest::newRow("at the first question") << 0;
    QTest::newRow("at the third question") << 2;
    QTest::newRow("at the last question") << 4;
}

void TestComprehensionCheck::escapeSkips() {
    QFETCH(int, answered);
    TComprehensionDialog dialog(*FSettings, FArticle.Title, FQuestions, Pace);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (int i = 0; i < answered; ++i) {
        // Each answer is right. With 4, every question but the last is answered before Esc.
        QTest::keyClick(&dialog, static_cast<Qt::Key>(Qt::Key_1 + FQuestions[i].AnswerIndex));
    }
    // Esc while a question is open rejects the dialog. It leaves neither a score nor an effective
    // pace, however many answers came before.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.Percent());
    QVERIFY(!dialog.EffectivePace());
}

void TestComprehensionCheck::otherKeysAnswerNothing() {
    TComprehensionDialog dialog(*FSettings, FArticle.Title, FQuestions, Pace);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Keys outside 1–4, among them 0, 5, 9, Return, Enter and Space, must neither answer nor close
    // the window.
    for (const Qt::Key key : {Qt::Key_0, Qt::Key_5, Qt::Key_9, Qt::Key_Return, Qt::Key_Enter,
                              Qt::Key_Space, Qt::Key_A}) {
        QTest::keyClick(&dialog, key);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.ProgressLabel->text(), QStringLiteral("第 1 题，共 5 题"));
    }
    // Key 4 then moves on to question 2, so the dialog still takes a valid key after the ignored
    // ones.
    QTest::keyClick(&dialog, Qt::Key_4);
    QCOMPARE(dialog.ProgressLabel->text(), QStringLiteral("第 2 题，共 5 题"));
}

void TestComprehensionCheck::closingTheResultKeepsTheScore() {
    TComprehensionDialog dialog(*FSettings, FArticle.Title, FQuestions, Pace);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (const TClozeQuestion &question : std::as_const(FQuestions)) {
        QTest::keyClick(&dialog, static_cast<Qt::Key>(Qt::Key_1 + question.AnswerIndex));
    }
    // Esc on the result closes it like 确定: the check was taken.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    // All five were right, so the kept score is 100.
    QCOMPARE(dialog.Percent(), std::optional<int>(100));
}

void TestComprehensionCheck::takesTheTheme_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("xpsilver") << "xpsilver";
    QTest::newRow("midnight") << "midnight";
    QTest::newRow("highcontrast") << "highcontrast";
}

void TestComprehensionCheck::takesTheTheme() {
    QFETCH(QString, theme);
    const QString path = FFolder->FilePath(QStringLiteral("themes/%1.sui").arg(theme));
    FSettings->SetThemeFile(path);
    TComprehensionDialog dialog(*FSettings, FArticle.Title, FQuestions, Pace);
    // The dialog's style sheet must equal the theme file's text. If ReadTheme gives nothing, the
    // expected text becomes "-", and the comparison fails.
    QCOMPARE(dialog.styleSheet(), ThemeManager::ReadTheme(path).value_or(QStringLiteral("-")));
    // The sentence and the choices stay larger than the theme's text, also under a theme that
    // sets the type of every widget.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const auto pixels = [](const QWidget *widget) {
        return QFontInfo(widget->font()).pixelSize();
    };
    const auto *plain = dialog.findChild<QLabel *>(QStringLiteral("InstructionLabel"));
    QVERIFY(plain != nullptr);
    // The sentence's pixel size must exceed 5/4 of the instruction label's, in integer maths: a 16
    // px label needs more than 20 px. The failure message shows the sentence's size.
    QVERIFY2(pixels(dialog.SentenceLabel) > pixels(plain) * 5 / 4,
             QByteArray::number(pixels(dialog.SentenceLabel)));
    // The choices only need to be larger than the plain text, not by 5/4.
    QVERIFY(pixels(dialog.ChoiceButtons[0]) > pixels(plain));
}

void TestComprehensionCheck::offerShowsTheCheck_data() {
    QTest::addColumn<QList<int>>("keys"); // 1-4 for a choice, 0 for Esc
    QTest::addColumn<bool>("allRight");
    QTest::addColumn<bool>("taken");
    QTest::newRow("answered right") << QList<int>{} << true << true;
    // Five keys answer all five questions, so the check is taken whatever the score.
    QTest::newRow("answered at random") << QList<int>{1, 1, 2, 3, 4} << false << true;
    QTest::newRow("skipped at once") << QList<int>{0} << false << false;
    // Two answers and then Esc reject the check before its result, so no percent comes back.
    QTest::newRow("skipped halfway") << QList<int>{2, 3, 0} << false << false;
}

void TestComprehensionCheck::offerShowsTheCheck() {
    QFETCH(QList<int>, keys);
    QFETCH(bool, allRight);
    QFETCH(bool, taken);
    QWidget owner;
    owner.show();
    // Stays -1 unless `drive` runs. The QVERIFY on `seen` catches a check window that never came
    // up.
    int right = -1;
    bool seen = false;
    const std::optional<int> percent =
        RunOffer([&] { return ComprehensionCheck::Offer(&owner, *FSettings, FArticle, Pace); },
                 [&](TComprehensionDialog &dialog) {
                     // The check window must be made a child of the window passed to Offer.
                     QCOMPARE(dialog.parentWidget(), &owner);
                     QCOMPARE(dialog.windowTitle(), QStringLiteral("理解测验"));
                     if (allRight) {
                         // Offer builds its own questions, so the right keys come from the
                         // dialog's questions and not from FQuestions.
                         for (const TClozeQuestion &question : dialog.Questions()) {
                             QTest::keyClick(
                                 &dialog, static_cast<Qt::Key>(Qt::Key_1 + question.AnswerIndex));
                         }
                     }
                     for (const int key : keys) {
                         QTest::keyClick(&dialog, key == 0 ? Qt::Key_Escape
                                                           : static_cast<Qt::Key>(Qt::Key_0 + key));
                     }
                     // Read before the dialog is closed, for the score check after Offer returns.
                     right = dialog.RightCount();
                     // After the answer keys the result page is still up and is closed with 确定.
                     // After Esc the dialog is already hidden.
                     if (dialog.isVisible()) {
                         QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
                     }
                 },
                 seen);
    QVERIFY(seen);
    QCOMPARE(percent.has_value(), taken);
    if (taken) {
        // Each right answer is worth 20: 3 right must give 60.
        QCOMPARE(*percent, right * 20);
    }
    if (allRight) {
        QCOMPARE(percent, std::optional<int>(100));
    }
}

void TestComprehensionCheck::offeredOnlyWhenItCanBe_data() {
    QTest::addColumn<bool>("on");
    QTest::addColumn<TArticleDTO>("article");
    QTest::addColumn<bool>("shown");
    // Data functions run after initTestCase, so FArticle already holds the bash page here.
    const TArticleDTO &bash = FArticle;
    QTest::newRow("on") << true << bash << true;
    QTest::newRow("turned off") << false << bash << false;
    // The 300/299 pair marks the length limit, measured by the library count that Shortened cuts
    // to.
    QTest::newRow("300 characters") << true << Shortened(bash, 300) << true;
    QTest::newRow("299 characters") << true << Shortened(bash, 299) << false;
    TArticleDTO english;
    english.Title = QStringLiteral("GNU GENERAL PUBLIC LICENSE");
    // Twenty repeated English sentences make the text long but give it no Chinese words.
    for (int i = 0; i < 20; ++i) {
        english.Lines << QStringLiteral("The licenses for most software and other practical "
                                        "works are designed to take away your freedom to share "
                                        "and change the works.");
    }
    QTest::newRow("long, without Chinese words") << true << english << false;
}

void TestComprehensionCheck::offeredOnlyWhenItCanBe() {
    QFETCH(bool, on);
    QFETCH(TArticleDTO, article);
    QFETCH(bool, shown);
    // With the hook installed, each check that would be shown is recorded in Records and answered
    // with the queued 80. cleanup uninstalls the hook.
    TComprehensionCheckHook::Install();
    TComprehensionCheckHook::QueueAnswer(80);
    FSettings->SetComprehensionCheck(on);
    const TWordCutter cutter;
    // The English text is left out of this check, since it is expected to give no questions.
    if (article.Title != QLatin1String("GNU GENERAL PUBLIC LICENSE")) {
        // Each text can give a check: only the setting or its length keeps it away.
        QVERIFY(Cloze::BuildQuestions(article.Lines, 1, cutter).size() >= Cloze::MinQuestionCount);
    }
    const std::optional<int> percent =
        ComprehensionCheck::Offer(nullptr, *FSettings, article, Pace);
    const QList<TComprehensionCheckShown> checks = TComprehensionCheckHook::Records();
    // At most one record, and none when the setting is off or the text is too short or has no
    // Chinese words.
    QCOMPARE(checks.size(), shown ? 1 : 0);
    QCOMPARE(percent, shown ? std::optional<int>(80) : std::nullopt);
    if (shown) {
        QCOMPARE(checks.first().Title, article.Title);
        // The recorded check carries the pace passed to Offer.
        QCOMPARE(checks.first().PaceReached, Pace);
        QVERIFY(checks.first().Questions.size() >= Cloze::MinQuestionCount);
    }
}

QTEST_MAIN(TestComprehensionCheck)
#include "test_comprehension_check.moc"
