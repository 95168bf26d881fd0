#pragma once

#include "comprehension/ClozeBuilder.h"

#include <QDialog>

#include <array>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTextBrowser;
class TGlobalManager;

// The window of the comprehension check (理解测验): one cloze question at a time, answered
// with the keys 1-4 or a click on one of the four choices; Esc skips the whole check. After
// the last answer it shows the score, each question's right answer (and the reader's, where
// wrong) and the effective pace, with "确定". It takes the theme in use when it is created.
class TComprehensionDialog : public QDialog {
    Q_OBJECT

public:
    // `questions` must not be empty; `paceReached` is the reading's pace in 字/分钟.
    TComprehensionDialog(const TGlobalManager &settings, const QString &articleTitle,
                         QList<TClozeQuestion> questions, double paceReached,
                         QWidget *parent = nullptr);

    const QList<TClozeQuestion> &Questions() const { return FQuestions; }

    // Takes choice 0-3 as the answer to the question shown; ignored once all are answered.
    void Choose(int choice);

    // The percent answered right, once every question is answered; nothing before that, and
    // so nothing when the check was skipped.
    std::optional<int> Percent() const;
    // The questions answered right so far.
    int RightCount() const;
    // pace reached × share right, in 字/分钟, once every question is answered.
    std::optional<int> EffectivePace() const;

    // ---- Components ----
    QStackedWidget *Pages = nullptr; // the question page, then the result page
    QLabel *ProgressLabel = nullptr; // 第 2 题，共 5 题
    QLabel *SentenceLabel = nullptr; // the sentence with its blank
    std::array<QPushButton *, Cloze::ChoiceCount> ChoiceButtons{};
    QLabel *ScoreLabel = nullptr;        // 答对 4/5（80 %）
    QLabel *PaceLabel = nullptr;         // the effective pace
    QTextBrowser *AnswersView = nullptr; // every question with its right answer
    QPushButton *OkButton = nullptr;     // 确定

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void CreateLayout(const QString &articleTitle);
    void EnlargeReadingType();
    void ShowQuestion();
    void ShowResult();
    QString AnswersHtml() const;

    QList<TClozeQuestion> FQuestions;
    QList<int> FAnswers; // the reader's choice for each question answered
    double FPaceReached = 0;
};
