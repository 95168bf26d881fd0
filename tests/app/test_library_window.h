#pragma once

#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "support/StoreFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// The main window on a temporary library: the store fixture's database and settings, the
// window built on those settings, the message boxes answered through their test hook. The
// window is shown, so its first show has filled the tree from the database.
class TLibraryWindow {
public:
    // Rows go into the database before the window fills its tree.
    template <typename Fill> explicit TLibraryWindow(Fill fill) {
        TMessageBoxHook::Install();
        fill(Store);
        Form = std::make_unique<TMainForm>(Store.Settings());
        Form->show();
    }
    TLibraryWindow() : TLibraryWindow([](TStoreFixture &) {}) {}
    ~TLibraryWindow() {
        Form.reset();
        TMessageBoxHook::Uninstall();
    }

    TLibraryWindow(const TLibraryWindow &) = delete;
    TLibraryWindow &operator=(const TLibraryWindow &) = delete;

    QTreeWidget *Tree() const { return Form->RzCheckTree1; }
    QTreeWidgetItem *Root() const { return Tree()->topLevelItem(0); }

    // A node by its path below the root: "book" or "book/title"; null when there is none. A
    // book on the way to an article is unfolded, as when the user expands it.
    QTreeWidgetItem *Node(const QString &path) const {
        QTreeWidgetItem *node = Root();
        for (const QString &caption : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (node != nullptr) {
                TreeNodes::Unfold(node);
            }
            QTreeWidgetItem *found = nullptr;
            for (int i = 0; node != nullptr && i < node->childCount(); ++i) {
                if (node->child(i)->text(0) == caption) {
                    found = node->child(i);
                    break;
                }
            }
            node = found;
        }
        return node;
    }

    // The captions of a node's children; a book is unfolded first.
    QStringList Captions(QTreeWidgetItem *node) const {
        TreeNodes::Unfold(node);
        QStringList captions;
        for (int i = 0; i < node->childCount(); ++i) {
            captions << node->child(i)->text(0);
        }
        return captions;
    }

    // A book's article nodes as the user sees them once the book is expanded.
    int ArticleCount(QTreeWidgetItem *book) const {
        TreeNodes::Unfold(book);
        return book->childCount();
    }
    QTreeWidgetItem *ArticleAt(QTreeWidgetItem *book, int index) const {
        TreeNodes::Unfold(book);
        return book->child(index);
    }

    // Selects a node as a click on its caption would.
    void Select(QTreeWidgetItem *node) const { Tree()->setCurrentItem(node); }
    void Select(const QString &path) const { Select(Node(path)); }

    // Toggles a node's check box as the space key on the selected node does.
    void Toggle(const QString &path) const {
        Select(path);
        Tree()->setFocus();
        QTest::keyClick(Tree(), Qt::Key_Space);
    }

    QStringList CheckedTitles() const {
        QStringList titles;
        for (const TArticle *article : Form->GetCheckedArticles()) {
            titles << article->Title;
        }
        return titles;
    }

    QWidget *Page() const { return Form->RzPageControl1->currentWidget(); }

    // The texts of the boxes shown since the last call.
    QStringList TakeShown() const { return TMessageBoxHook::TakeShownTexts(); }

    TStoreFixture Store;
    std::unique_ptr<TMainForm> Form;
};

// Runs the application's event loop until a command ends it (0). A loop that the command does
// not end is ended after guardMs by a timer, with the code 7.
inline int ExecUntilQuitOrGuard(int guardMs) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
    guard.start(guardMs);
    return QApplication::exec();
}
