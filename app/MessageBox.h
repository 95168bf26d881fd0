#pragma once

#include "app/DialogHook.h"

#include <QList>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// The program's modal message boxes. Every box is themed through its parent window, whose
// style sheet reaches the box, and opens centred.
namespace MessageBox {

// The notice box: caption "信息", information icon, one button "确定".
void Notice(QWidget *parent, const QString &text);

// The question box: caption "信息", buttons "确定" and "取消". True only when the answer is
// "确定"; closing the box any other way counts as "取消".
bool Ask(QWidget *parent, const QString &text);

// The question box with two answers of its own: caption "信息", buttons `yes` and `no`.
// True only for `yes` (also the default, Enter); Esc or closing the box counts as `no`.
bool Choose(QWidget *parent, const QString &text, const QString &yes, const QString &no);

// The answer to the question about unsaved edits.
enum class TSaveChoice { Save, Discard, Cancel };

// The question before unsaved edits are left: caption "信息", buttons "保存", "不保存" and
// "取消" ("保存" the default, Enter). Esc and closing the box answer "取消".
TSaveChoice AskToSave(QWidget *parent, const QString &text);

// Keeps a box of the program at least as wide as its title needs on the screen; called once
// its layout holds everything (the boxes above do it themselves).
void MakeRoomForTitle(QDialog &box);

// The error box: caption "错误", the message, a read-only details section and one button
// "确定".
void Error(QWidget *parent, const QString &text, const QString &details = QString());

// Writes a box that is being shown to stderr as one line, "mxreader: <title>: <text>", so that
// a script running the program can tell whether any box came up. Every box calls it.
void EchoToStandardError(const QString &title, const QString &text);

} // namespace MessageBox

// What a message box was asked to show, as its test hook records it.
struct TMessageBoxShown {
    enum class TKind { Notice, Question, SaveQuestion, Error };
    TKind Kind;
    QString Text;
    QString Details;
};

// An answer queued for a question through the test hook: true is the first button ("确定",
// "保存" or the question's own yes), false the second ("取消" of a two-way question, "不保存");
// Cancel() is Esc, closing the box or the "取消" of the three-way question.
class TMessageBoxAnswer {
public:
    enum class TButton { Cancel, Yes, No };

    TMessageBoxAnswer() = default;
    // Implicit, so that a test queues true or false as it would click.
    TMessageBoxAnswer(bool yes) : Button(yes ? TButton::Yes : TButton::No) {} // NOLINT
    static TMessageBoxAnswer Cancel() { return {}; }
    bool IsYes() const { return Button == TButton::Yes; }

    TButton Button = TButton::Cancel;
};

// The test hook of the message boxes: every request is recorded, and a question takes the
// next queued answer ("取消" when none is queued).
class TMessageBoxHook : public TDialogHook<TMessageBoxAnswer, TMessageBoxShown> {
public:
    using TKind = TMessageBoxShown::TKind;
    using TShown = TMessageBoxShown;

    static QList<TShown> Shown() { return Records(); }
    static void ClearShown() { ClearRecords(); }
    // The texts of the boxes shown since the last call (or the last ClearShown).
    static QStringList TakeShownTexts() {
        QStringList texts;
        for (const TShown &shown : Shown()) {
            texts << shown.Text;
        }
        ClearShown();
        return texts;
    }
};
