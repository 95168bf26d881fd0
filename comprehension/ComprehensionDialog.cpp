/*
 * Builds and drives the cloze check window. The constructor lays out two stacked pages, applies
 * the theme, enlarges the reading type and shows the first question. Each answer, by click or by
 * the keys 1-4, goes through Choose into FAnswers, and that list's size is the index of the
 * question on show. After the last answer Choose shows the result page, whose score, effective
 * pace and answer list are all read from FAnswers against FQuestions. Percent stays empty until
 * every question is answered, so a check left with Esc reports nothing.
 */
#include "comprehension/ComprehensionDialog.h"

#include "app/GlobalManager.h"
#include "app/PageColours.h"
#include "app/ThemeManager.h"

#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The dialog's fixed size, set in the constructor together with the fixed-size window hint.
constexpr int FormWidth = 620;
constexpr int FormHeight = 440;
// Pixel sizes for the sentence and score, and for the choices; EnlargeReadingType scales these to
// the theme's type but never below them.
constexpr int SentencePixels = 20;
constexpr int ChoicePixels = 18;

// Returns a copy of base at the given pixel size; passing bold false also clears any boldness the
// base had.
QFont SizedFont(const QFont &base, int pixels, bool bold = false) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text = QString()) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Article text is shown as it stands, never read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A band over the page, drawn by the theme as the main window's headers are.
QLabel *MakeHeader(QWidget *parent, const char *name) {
    QLabel *header = MakeLabel(parent, name);
    header->setProperty("mxRole", QStringLiteral("header"));
    header->setFont(SizedFont(header->font(), ThemeManager::DefaultFont().pixelSize(), true));
    return header;
}

// Every piece of article text put into the answers view's HTML passes through here, so a < or & in
// a sentence shows as itself.
QString Escaped(const QString &text) {
    return text.toHtmlEscaped();
}

} // namespace

TComprehensionDialog::TComprehensionDialog(const TGlobalManager &settings,
                                           const QString &articleTitle,
                                           QList<TClozeQuestion> questions, double paceReached,
                                           QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FQuestions(std::move(questions)), FPaceReached(paceReached) {
    setObjectName(QStringLiteral("ComprehensionDialog"));
    setWindowTitle(QStringLiteral("理解测验"));
    setModal(true);
    setFont(ThemeManager::DefaultFont());
    setFixedSize(FormWidth, FormHeight);
    // The order matters: the widgets must exist before the theme is applied, and
    // EnlargeReadingType reads the font the theme leaves, so it comes after ApplyTheme.
    CreateLayout(articleTitle);
    ThemeManager::ApplyTheme(this, settings);
    EnlargeReadingType();
    ShowQuestion();
}

void TComprehensionDialog::CreateLayout(const QString &articleTitle) {
    // A blank title adds nothing to the instruction or the result header; any other title is set
    // in 《》.
    const QString shownTitle =
        articleTitle.trimmed().isEmpty() ? QString() : QStringLiteral("《%1》").arg(articleTitle);

    // The question page.
    auto *questionPage = new QWidget(this);
    ProgressLabel = MakeHeader(questionPage, "ProgressLabel");
    auto *instruction = MakeLabel(questionPage, "InstructionLabel",
                                  QStringLiteral("选出最适合填入空白处的词语：%1").arg(shownTitle));
    instruction->setWordWrap(true);
    SentenceLabel = MakeLabel(questionPage, "SentenceLabel");
    SentenceLabel->setWordWrap(true);
    SentenceLabel->setFont(SizedFont(font(), SentencePixels));
    SentenceLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Five times the pixel size leaves room for a sentence that wraps over several lines.
    SentenceLabel->setMinimumHeight(SentencePixels * 5);
    SentenceLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    auto *choices = new QGridLayout;
    choices->setSpacing(10);
    for (int i = 0; i < Cloze::ChoiceCount; ++i) {
        auto *button = new QPushButton(questionPage);
        button->setObjectName(QStringLiteral("ChoiceButton%1").arg(i + 1));
        button->setFont(SizedFont(font(), ChoicePixels));
        button->setMinimumHeight(ChoicePixels * 2 + 6);
        // The keys 1-4 answer; no button keeps the focus for Enter or Space to press by chance.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { Choose(i); });
        // Two columns: choices 0 and 1 fill the first row, 2 and 3 the second, so i = 3 goes to
        // row 1, column 1.
        choices->addWidget(button, i / 2, i % 2);
        ChoiceButtons[static_cast<size_t>(i)] = button;
    }
    auto *keys = MakeLabel(questionPage, "KeysLabel",
                           QStringLiteral("按数字键 1–4 或用鼠标选择答案；按 Esc 跳过测验。"));
    // The disabled state draws the key hint as quieter text.
    keys->setEnabled(false);

    auto *questionLayout = new QVBoxLayout(questionPage);
    questionLayout->setContentsMargins(0, 0, 0, 0);
    questionLayout->setSpacing(10);
    questionLayout->addWidget(ProgressLabel);
    auto *questionBody = new QVBoxLayout;
    questionBody->setContentsMargins(16, 4, 16, 12);
    questionBody->setSpacing(12);
    questionBody->addWidget(instruction);
    questionBody->addWidget(SentenceLabel, 1);
    questionBody->addLayout(choices);
    questionBody->addWidget(keys);
    questionLayout->addLayout(questionBody, 1);

    // The result page.
    auto *resultPage = new QWidget(this);
    auto *resultHeader = MakeHeader(resultPage, "ResultHeader");
    resultHeader->setText(QStringLiteral("测验结果 %1").arg(shownTitle));
    ScoreLabel = MakeLabel(resultPage, "ScoreLabel");
    ScoreLabel->setFont(SizedFont(font(), SentencePixels, true));
    PaceLabel = MakeLabel(resultPage, "PaceLabel");
    PaceLabel->setWordWrap(true);
    AnswersView = new QTextBrowser(resultPage);
    AnswersView->setObjectName(QStringLiteral("AnswersView"));
    AnswersView->setOpenLinks(false);
    AnswersView->setFocusPolicy(Qt::ClickFocus);
    OkButton = new QPushButton(QStringLiteral("确定"), resultPage);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    // As the default button, OK takes Enter on the result page.
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    auto *resultBody = new QVBoxLayout;
    resultBody->setContentsMargins(16, 4, 16, 12);
    resultBody->setSpacing(8);
    resultBody->addWidget(ScoreLabel);
    resultBody->addWidget(PaceLabel);
    resultBody->addWidget(AnswersView, 1);
    resultBody->addLayout(buttons);
    auto *resultLayout = new QVBoxLayout(resultPage);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->setSpacing(10);
    resultLayout->addWidget(resultHeader);
    resultLayout->addLayout(resultBody, 1);

    // Index 0 is the question page and 1 the result page; keyPressEvent and ShowResult rely on
    // this order.
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addWidget(questionPage);
    Pages->addWidget(resultPage);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Pages);

    // The colours of right and wrong answers suit the ground the theme gives the view.
    PageColours::Follow(AnswersView, [this] {
        // Rebuilt only once every question is answered, which is when the result page has content
        // to recolour.
        if (FAnswers.size() == FQuestions.size()) {
            AnswersView->setHtml(AnswersHtml());
        }
    });
}

void TComprehensionDialog::EnlargeReadingType() {
    // A theme's style sheet may set the type of every widget, and it beats setFont: the
    // sentence, the choices and the score are set larger than the theme's own text, in
    // proportion, by style sheets of their own.
    auto *plain = findChild<QLabel *>(QStringLiteral("InstructionLabel"));
    // Polishing first makes the label's font include the theme's style sheet before its pixel size
    // is read.
    plain->ensurePolished();
    const int base = QFontInfo(plain->font()).pixelSize();
    const int defaultPixels = ThemeManager::DefaultFont().pixelSize();
    const auto sized = [&](int pixels) {
        return QStringLiteral("font-size: %1px;")
            .arg(std::max(pixels, base * pixels / defaultPixels));
    };
    SentenceLabel->setStyleSheet(sized(SentencePixels));
    ScoreLabel->setStyleSheet(sized(SentencePixels) + QStringLiteral(" font-weight: bold;"));
    for (QPushButton *button : ChoiceButtons) {
        button->setStyleSheet(sized(ChoicePixels));
    }
}

void TComprehensionDialog::ShowQuestion() {
    const qsizetype index = FAnswers.size();
    // Guards an empty question list, which the constructor would otherwise index.
    if (index >= FQuestions.size()) {
        return; // no question to show: nothing to answer, Esc or 关闭 leaves
    }
    const TClozeQuestion &question = FQuestions.at(index);
    ProgressLabel->setText(
        QStringLiteral("第 %1 题，共 %2 题").arg(index + 1).arg(FQuestions.size()));
    SentenceLabel->setText(question.Prompt());
    for (int i = 0; i < Cloze::ChoiceCount; ++i) {
        ChoiceButtons[static_cast<size_t>(i)]->setText(
            QStringLiteral("%1  %2").arg(i + 1).arg(question.Choices.value(i)));
    }
}

void TComprehensionDialog::Choose(int choice) {
    // Answers after the last question are dropped, as are indexes outside 0-3.
    if (FAnswers.size() == FQuestions.size() || choice < 0 || choice >= Cloze::ChoiceCount) {
        return;
    }
    FAnswers.append(choice);
    if (FAnswers.size() < FQuestions.size()) {
        ShowQuestion();
    } else {
        ShowResult();
    }
}

int TComprehensionDialog::RightCount() const {
    int right = 0;
    for (qsizetype i = 0; i < FAnswers.size(); ++i) {
        right += FAnswers.at(i) == FQuestions.at(i).AnswerIndex ? 1 : 0;
    }
    return right;
}

std::optional<int> TComprehensionDialog::Percent() const {
    if (FQuestions.isEmpty() || FAnswers.size() < FQuestions.size()) {
        return std::nullopt;
    }
    // Rounded to the nearest percent: 4 of 5 gives 80, and 2 of 3 gives 66.67, shown as 67.
    return static_cast<int>(std::lround(100.0 * RightCount() / FQuestions.size()));
}

std::optional<int> TComprehensionDialog::EffectivePace() const {
    if (!Percent()) {
        return std::nullopt;
    }
    // Uses the exact share right, not the rounded percent: a pace of 412.4 with 4 of 5 right gives
    // 329.92, shown as 330.
    return static_cast<int>(std::lround(FPaceReached * RightCount() / FQuestions.size()));
}

void TComprehensionDialog::ShowResult() {
    const int percent = Percent().value_or(0);
    ScoreLabel->setText(
        QStringLiteral("答对 %1/%2（%3 %）").arg(RightCount()).arg(FQuestions.size()).arg(percent));
    // The reading pace and the effective pace are rounded separately, so multiplying the shown
    // numbers may differ from the effective pace by one.
    PaceLabel->setText(QStringLiteral("有效速度：%1 字/分钟（阅读速度 %2 字/分钟 × 答对 %3 %）")
                           .arg(EffectivePace().value_or(0))
                           .arg(std::lround(FPaceReached))
                           .arg(percent));
    AnswersView->setHtml(AnswersHtml());
    Pages->setCurrentIndex(1);
    // The choice buttons never take focus, so focus is put on OK for Enter to close.
    OkButton->setFocus();
}

QString TComprehensionDialog::AnswersHtml() const {
    QString html;
    for (qsizetype i = 0; i < FAnswers.size(); ++i) {
        const TClozeQuestion &question = FQuestions.at(i);
        const int given = FAnswers.at(i);
        // The answer is put back at BlankAt in bold. Both BlankAt and Answer.size() count QString
        // units, so the rest of the sentence resumes right after the word.
        const QString sentence =
            Escaped(question.Sentence.left(question.BlankAt)) +
            QStringLiteral("<b class=\"cool\">%1</b>").arg(Escaped(question.Answer)) +
            Escaped(question.Sentence.mid(question.BlankAt + question.Answer.size()));
        const QString verdict =
            given == question.AnswerIndex
                ? QStringLiteral("<span class=\"quiet\">答对了：%1</span>")
                      .arg(Escaped(question.Answer))
                : QStringLiteral("<span class=\"warm\">你的答案：%1</span>　正确答案：<b>%2</b>")
                      .arg(Escaped(question.Choices.value(given)), Escaped(question.Answer));
        // The first arg fills %1, and the two-argument arg then fills %2 and %3 in one pass, so a
        // % sign inside the article's text is not substituted again.
        html += QStringLiteral("<p>%1. %2<br/>%3</p>").arg(i + 1).arg(sentence, verdict);
    }
    return html;
}

void TComprehensionDialog::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    // The keys 1-4 answer only on the question page. Qt's Key_1 to Key_4 are consecutive, so
    // subtracting Key_1 gives the choice 0-3.
    if (Pages->currentIndex() == 0 && key >= Qt::Key_1 && key < Qt::Key_1 + Cloze::ChoiceCount) {
        Choose(key - Qt::Key_1);
        return;
    }
    // Other keys, Esc among them, go to QDialog; Esc there rejects and leaves FAnswers short, so
    // Percent stays empty.
    QDialog::keyPressEvent(event);
}
