// The main window's keyboard: the keys of the commands (named in their tool tips), Enter in
// the book name, F2 to rename a book, and Tab going round the tree and the shown page.
#include "app/MainForm.h"

#include "app/Application.h"
#include "app/Const.h"
#include "app/MessageBox.h"
#include "app/TreeNodes.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>
#include <QTreeWidget>

#include <initializer_list>
#include <utility>

namespace {

// "hint (Ctrl+S)": the keys as the menus write them.
QString WithKeys(const QString &hint, std::initializer_list<QKeySequence> keys) {
    QStringList names;
    for (const QKeySequence &key : keys) {
        names << key.toString(QKeySequence::NativeText);
    }
    return hint + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Lets the window's command keys through a text box that would take them for itself (a line
// edit moves to the end of the line on Ctrl+E under X11's key bindings).
class TCommandKeysFirst : public QObject {
public:
    TCommandKeysFirst(QObject *parent, QList<QKeySequence> keys)
        : QObject(parent), FKeys(std::move(keys)) {}

protected:
    bool eventFilter(QObject * /*watched*/, QEvent *event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (FKeys.contains(QKeySequence(key->keyCombination()))) {
                event->ignore(); // not the box's: the shortcut runs
                return true;
            }
        }
        return false;
    }

private:
    QList<QKeySequence> FKeys;
};

} // namespace

void TMainForm::SetUpKeys() {
    SaveShown = new QAction(QStringLiteral("保存"), this);
    SaveShown->setObjectName(QStringLiteral("SaveShown"));
    RenameBook = new QAction(QStringLiteral("修改书名"), this);
    RenameBook->setObjectName(QStringLiteral("RenameBook"));

    const std::pair<QAction *, QKeySequence> commandKeys[] = {
        {SaveShown, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {AddArticle, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {AddDir, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {RenameBook, QKeySequence(Qt::Key_F2)},
        {ExportArticles, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {ImportArticles, QKeySequence(Qt::CTRL | Qt::Key_I)},
        {FileToArticle, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)},
        {ExitAction, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    QList<QKeySequence> windowKeys;
    for (const auto &[action, key] : commandKeys) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        // A command reached only through a drop-down menu answers its key once it belongs
        // to the window as well.
        addAction(action);
        windowKeys << key;
    }
    // Delete belongs to the tree: in a text box it deletes characters.
    DeleteArticles->setShortcut(QKeySequence(Qt::Key_Delete));
    DeleteArticles->setShortcutContext(Qt::WidgetShortcut);
    RzCheckTree1->addAction(DeleteArticles);

    const auto key = [](const QAction *action) {
        return action->shortcut();
    };
    AddArticle->setToolTip(WithKeys(AddArticle->text(), {key(AddArticle)}));
    FileToArticle->setToolTip(WithKeys(FileToArticle->text(), {key(FileToArticle)}));
    ShowAddArticleMenu->setToolTip(
        WithKeys(ShowAddArticleMenu->toolTip(), {key(AddArticle), key(FileToArticle)}));
    for (QAction *action : {DeleteArticles, AddDir, ExportArticles, ImportArticles}) {
        action->setToolTip(WithKeys(action->toolTip(), {key(action)}));
    }
    ExitAction->setToolTip(WithKeys(QStringLiteral("退出"), {key(ExitAction)}));
    suiButton1->setToolTip(WithKeys(suiButton1->text(), {key(SaveShown)}));
    suiButton2->setToolTip(
        WithKeys(suiButton2->text(), {QKeySequence(Qt::Key_Return), key(SaveShown)}));
    EdtDir->setToolTip(WithKeys(QStringLiteral("修改书名后按 Enter 保存"), {key(RenameBook)}));

    connect(SaveShown, &QAction::triggered, this, Guarded(SaveShown, [this] { SaveShownPage(); }));
    connect(RenameBook, &QAction::triggered, this,
            Guarded(RenameBook, [this] { RenameBookExecute(); }));
    connect(EdtDir, &QLineEdit::returnPressed, suiButton2, &QPushButton::click);

    auto *commandKeysFirst = new TCommandKeysFirst(this, windowKeys);
    for (QWidget *box :
         std::initializer_list<QWidget *>{EdtTitle, EdtAuthor, MmText, EdtDir, EdtSearch}) {
        box->installEventFilter(commandKeysFirst);
    }
}

void TMainForm::SaveShownPage() {
    // The save button of the page shown; a disabled one (a read-only library) does nothing.
    if (RzPageControl1->currentWidget() == BlockPage) {
        suiButton1->click();
    } else if (RzPageControl1->currentWidget() == DirPage) {
        suiButton2->click();
    }
}

void TMainForm::RenameBookExecute() {
    QTreeWidgetItem *bookNode = ChosenBookNode();
    if (bookNode == nullptr) {
        MessageBox::Notice(this, Const::Message(Const::ChooseBook));
        return;
    }
    if (RzCheckTree1->currentItem() != bookNode) {
        // Shown as a click would show it: unsaved edits of an article are asked about first.
        RzCheckTree1->setCurrentItem(bookNode);
    }
    if (RzPageControl1->currentWidget() != DirPage || FCurrentBookNode != bookNode ||
        EdtDir->isReadOnly()) {
        return;
    }
    EdtDir->setFocus(Qt::ShortcutFocusReason);
    EdtDir->selectAll();
}

bool TMainForm::focusNextPrevChild(bool next) {
    // Tab goes round the tree and the fields of the page shown: title, author, text and back
    // to the tree on an article; the book name on a book.
    QList<QWidget *> round{RzCheckTree1};
    if (RzPageControl1->currentWidget() == BlockPage) {
        round << EdtTitle << EdtAuthor << MmText;
    } else if (RzPageControl1->currentWidget() == DirPage) {
        round << EdtDir;
    }
    const auto at = round.indexOf(focusWidget());
    if (at < 0 || round.size() < 2) {
        return QMainWindow::focusNextPrevChild(next);
    }
    const auto count = round.size();
    round.at((at + (next ? 1 : count - 1)) % count)
        ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
