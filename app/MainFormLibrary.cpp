// The library tree of the main window: filling it from the article service, the pages shown
// for the selected node, and the checked articles for the commands that work on many.
#include "app/MainForm.h"

#include "app/Application.h"
#include "app/BusyCursor.h"
#include "app/CheckCascade.h"
#include "app/Const.h"
#include "app/FreedMemory.h"
#include "app/TreeIcons.h"
#include "app/TreeNodes.h"
#include "app/TreePlace.h"
#include "app/TreeSort.h"

#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <unordered_set>

namespace {

constexpr int TreeIndentation = 40;

QString CountText(qsizetype count, const QString &unit) {
    return QString::number(count) + unit;
}

// Unlocks a widget's painting when a rebuild ends, also when it ends by an exception.
class TPaintPause {
public:
    explicit TPaintPause(QWidget *widget) : FWidget(widget) { FWidget->setUpdatesEnabled(false); }
    ~TPaintPause() { FWidget->setUpdatesEnabled(true); }
    TPaintPause(const TPaintPause &) = delete;
    TPaintPause &operator=(const TPaintPause &) = delete;

private:
    QWidget *FWidget;
};

// Marks the time the tree handles a key press: the selection handler runs inside it.
class TTreeKeyMark : public QObject {
public:
    TTreeKeyMark(QObject *parent, bool &active) : QObject(parent), FActive(active) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A key with Ctrl or Alt is a command's (Ctrl+N): the page it opens takes the focus.
        if (event->type() == QEvent::KeyPress && (static_cast<QKeyEvent *>(event)->modifiers() &
                                                  (Qt::ControlModifier | Qt::AltModifier)) == 0) {
            FActive = true;
            // Over once the key is handled: a command started later moves the focus again.
            QTimer::singleShot(0, this, [this] { FActive = false; });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool &FActive;
};

} // namespace

void TMainForm::SetUpLibraryTree() {
    RzCheckTree1->setColumnCount(1);
    RzCheckTree1->setHeaderHidden(true);
    RzCheckTree1->setIndentation(TreeIndentation);
    RzCheckTree1->setRootIsDecorated(true);
    RzCheckTree1->setItemsExpandable(true);
    RzCheckTree1->setIconSize(QSize(TreeIcons::Size, TreeIcons::Size));
    RzCheckTree1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RzCheckTree1->setSelectionMode(QAbstractItemView::SingleSelection);
    RzCheckTree1->setMouseTracking(true); // hot tracking
    RzCheckTree1->viewport()->setAttribute(Qt::WA_Hover);
    RzCheckTree1->setUniformRowHeights(true);
    QPalette colours = RzCheckTree1->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    RzCheckTree1->setPalette(colours);

    FCheckCascade = new TCheckCascade(RzCheckTree1);
    FListArticles = [this](const TDir &book) {
        return ListedArticles(book);
    };
    // A book expanded by the user (a click, a key) shows its articles; the window's own
    // expansions unfold their books themselves, since they may run with the signals blocked.
    connect(RzCheckTree1, &QTreeWidget::itemExpanded, this, &TreeNodes::Unfold);
    // Collapsed, it gives its nodes back when its tick stands for them all.
    connect(RzCheckTree1, &QTreeWidget::itemCollapsed, this, &TMainForm::FoldIdleBook);
    RzCheckTree1->installEventFilter(new TTreeKeyMark(RzCheckTree1, FTreeKeyActive));
    // Guarded like every command: a failing text read must not unwind through the tree.
    connect(RzCheckTree1, &QTreeWidget::currentItemChanged, this, Guarded(RzCheckTree1, [this] {
                try {
                    RzCheckTree1Change(RzCheckTree1->currentItem());
                } catch (...) {
                    MarkShownNodeLater();
                    throw;
                }
            }));
}

QTreeWidgetItem *TMainForm::ShownNode() const {
    QWidget *page = RzPageControl1->currentWidget();
    if (page == BlockPage) {
        return FCurrentArticleNode;
    }
    if (page == DirPage) {
        return FCurrentBookNode;
    }
    return RzCheckTree1->topLevelItem(0);
}

void TMainForm::MarkShownNodeLater() {
    // Once the click or key that moved the selection is done with it: a mouse press selects
    // its node after the selection handler has run.
    QTimer::singleShot(0, this, [this] {
        QTreeWidgetItem *shown = ShownNode();
        if (shown != nullptr && RzCheckTree1->currentItem() != shown) {
            const QSignalBlocker quiet(RzCheckTree1);
            RzCheckTree1->setCurrentItem(shown);
        }
    });
}

void TMainForm::RefreshTree() {
    const TBusyCursor busy;
    // The new list first: when the database fails, the tree and the old list stay as they are
    // and the error goes on to the caller.
    std::unique_ptr<TBookList> books = FBlockService->GetArticles();

    const TTreePlace place = TTreePlace::Of(RzCheckTree1);
    const int shownArticleId =
        FCurrentArticleNode != nullptr ? TreeNodes::Article(FCurrentArticleNode)->Id : 0;
    const QString shownBook =
        FCurrentBookNode != nullptr ? TreeNodes::Book(FCurrentBookNode)->Name : QString();
    {
        const QSignalBlocker quiet(RzCheckTree1);
        const TPaintPause pause(RzCheckTree1);
        RzCheckTree1->clear();
        FCurrentBookNode = nullptr;
        FCurrentArticleNode = nullptr;
        FDroppedArticles.clear();
        FBooks = std::move(books);
        KeepAddedBooks();

        // Each level is made outside the tree and added at once: one insertion for the library.
        QTreeWidgetItem *root = TreeNodes::MakeRoot();
        QList<QTreeWidgetItem *> bookNodes;
        bookNodes.reserve(FBooks->Count() + static_cast<int>(FAddedDirs.size()));
        for (const auto &bookEntry : *FBooks) {
            bookNodes.append(TreeNodes::MakeBook(bookEntry.Item.get(), &FListArticles));
        }
        for (const auto &added : FAddedDirs) {
            bookNodes.append(TreeNodes::MakeBook(added.get(), &FListArticles));
        }
        root->addChildren(bookNodes);
        RzCheckTree1->addTopLevelItem(root);

        if (FTreeBeforeSearch.Filtered) {
            ForgetSearchFilter();
        } else {
            place.RestoreExpansion(RzCheckTree1);
        }
        RzCheckTree1->setCurrentItem(place.Current(RzCheckTree1));
        if (shownArticleId > 0) {
            FCurrentArticleNode = TTreePlace::FindArticle(RzCheckTree1, shownArticleId);
        }
        if (!shownBook.isNull()) {
            FCurrentBookNode = TTreePlace::FindBook(RzCheckTree1, shownBook);
        }
    }
    place.RestoreScroll(RzCheckTree1);
    ReleaseFreedMemory(); // the former list and nodes
}

QList<TArticle *> TMainForm::ListedArticles(const TDir &book) const {
    QList<TArticle *> listed;
    listed.reserve(book.Articles.Count());
    for (const auto &entry : book.Articles) {
        if (FDroppedArticles.count(entry.Item.get()) == 0) {
            listed.append(entry.Item.get());
        }
    }
    TreeSort::SortArticles(listed, TreeSortOrder());
    return listed;
}

void TMainForm::FoldIdleBook(QTreeWidgetItem *bookNode) {
    // Under a search the nodes stay for the filter and the selection it brings back; the
    // shown article keeps its node.
    if (FTreeBeforeSearch.Filtered ||
        (FCurrentArticleNode != nullptr && FCurrentArticleNode->parent() == bookNode)) {
        return;
    }
    TreeNodes::Fold(bookNode);
}

void TMainForm::KeepAddedBooks() {
    // A book made in the window stays for the run while nothing is stored under its name;
    // once something is, the library's book of that name stands for it.
    std::erase_if(FAddedDirs, [this](const std::unique_ptr<TDir> &added) {
        return FBooks->Find(added->Name) != nullptr;
    });
    for (const auto &added : FAddedDirs) {
        // Its articles left the library (deleted, or replaced under another name).
        added->Articles = TArticleList();
    }
}

void TMainForm::DropDeletedArticles(const QList<TArticle *> &articles) {
    if (RzCheckTree1->topLevelItem(0) == nullptr) {
        return;
    }
    const TBusyCursor busy;
    const TTreePlace place = TTreePlace::Of(RzCheckTree1);
    {
        const QSignalBlocker quiet(RzCheckTree1);
        const TPaintPause pause(RzCheckTree1);
        DropArticleNodes({articles.cbegin(), articles.cend()});
        EndTreeChange(place);
    }
    place.RestoreScroll(RzCheckTree1);
}

void TMainForm::ReadNewArticles() {
    StartIndexCatchUp(); // an import leaves its articles out of the search index
    QTreeWidgetItem *root = RzCheckTree1->topLevelItem(0);
    if (root == nullptr || !FBooks) {
        RefreshTree();
        return;
    }
    const TBusyCursor busy;
    // The rows that left (replaced by the import's rows of the same title) and the largest Id
    // held: every row above it is new.
    const QSet<int> listed = FBlockService->GetArticleIds();
    std::unordered_set<const TArticle *> gone;
    int lastId = 0;
    const auto survey = [&](const TDir &book) {
        for (const auto &entry : book.Articles) {
            const TArticle *article = entry.Item.get();
            if (FDroppedArticles.count(article) > 0) {
                continue;
            }
            lastId = std::max(lastId, article->Id);
            if (!listed.contains(article->Id)) {
                gone.insert(article);
            }
        }
    };
    for (const auto &bookEntry : *FBooks) {
        survey(*bookEntry.Item);
    }
    for (const auto &added : FAddedDirs) {
        survey(*added);
    }
    const QList<TArticle *> added = FBlockService->AddArticlesAfter(lastId, *FBooks);
    // Rows now stored under the name of a book made in the window that holds articles of its
    // own: only a full rebuild puts them into one book.
    for (const auto &madeHere : FAddedDirs) {
        if (FBooks->Find(madeHere->Name) != nullptr && KeptArticleCount(*madeHere) > 0) {
            RefreshTree();
            return;
        }
    }

    const TTreePlace place = TTreePlace::Of(RzCheckTree1);
    const QString shownBook =
        FCurrentBookNode != nullptr ? TreeNodes::Book(FCurrentBookNode)->Name : QString();
    {
        const QSignalBlocker quiet(RzCheckTree1);
        const TPaintPause pause(RzCheckTree1);
        DropArticleNodes(gone);
        AddArticleNodes(added);
        if (FCurrentBookNode == nullptr && !shownBook.isNull()) {
            FCurrentBookNode = TTreePlace::FindBook(RzCheckTree1, shownBook);
        }
        EndTreeChange(place);
    }
    place.RestoreScroll(RzCheckTree1);
}

void TMainForm::DropArticleNodes(const std::unordered_set<const TArticle *> &gone) {
    if (gone.empty()) {
        return;
    }
    const auto isGone = [&gone](const QTreeWidgetItem *node) {
        return gone.count(TreeNodes::ArticleOfNode(node)) > 0;
    };
    FDroppedArticles.insert(gone.cbegin(), gone.cend());
    QTreeWidgetItem *root = RzCheckTree1->topLevelItem(0);
    for (int b = root->childCount() - 1; b >= 0; --b) {
        QTreeWidgetItem *bookNode = root->child(b);
        const TDir *book = TreeNodes::Book(bookNode);
        if (!TreeNodes::Unfolded(bookNode)) {
            // Its nodes, once made, leave the dropped articles out; gone is a book of the
            // library that holds nothing more.
            if (!MadeInWindow(book) && KeptArticleCount(*book) == 0) {
                if (bookNode == FCurrentBookNode) {
                    FCurrentBookNode = nullptr;
                }
                delete bookNode;
            }
            continue;
        }
        bool touched = false;
        for (int a = 0; a < bookNode->childCount() && !touched; ++a) {
            touched = isGone(bookNode->child(a));
        }
        if (!touched) {
            continue;
        }
        // Taken out and put back as one change each: a removal of one row at a time would
        // cost the view a pass for every row.
        QList<QTreeWidgetItem *> kept;
        for (QTreeWidgetItem *node : bookNode->takeChildren()) {
            if (!isGone(node)) {
                kept.append(node);
                continue;
            }
            if (node == FCurrentArticleNode) {
                FCurrentArticleNode = nullptr;
            }
            delete node;
        }
        bookNode->addChildren(kept);
        // A book of the library exists through its articles only.
        if (kept.isEmpty() && !MadeInWindow(book)) {
            if (bookNode == FCurrentBookNode) {
                FCurrentBookNode = nullptr;
            }
            delete bookNode;
        }
    }
}

void TMainForm::AddArticleNodes(const QList<TArticle *> &added) {
    if (added.isEmpty()) {
        return;
    }
    QTreeWidgetItem *root = RzCheckTree1->topLevelItem(0);
    QHash<const TDir *, QTreeWidgetItem *> bookNodes;
    int firstMadeHere = root->childCount(); // the library's books come before those
    for (int b = root->childCount() - 1; b >= 0; --b) {
        const TDir *book = TreeNodes::Book(root->child(b));
        bookNodes.insert(book, root->child(b));
        if (MadeInWindow(book)) {
            firstMadeHere = b;
        }
    }
    QHash<QTreeWidgetItem *, QList<QTreeWidgetItem *>> newNodes;
    for (TArticle *article : added) {
        TDir *book = FBooks->Find(article->Dir);
        QTreeWidgetItem *&bookNode = bookNodes[book];
        if (bookNode == nullptr) {
            bookNode = TreeNodes::MakeBook(book, &FListArticles);
            root->insertChild(firstMadeHere++, bookNode);
        }
        if (TreeNodes::Unfolded(bookNode)) {
            newNodes[bookNode].append(TreeNodes::MakeArticle(article));
        } else {
            TreeNodes::ShowFoldedArticles(bookNode); // made with the others when unfolded
        }
    }
    for (auto it = newNodes.cbegin(); it != newNodes.cend(); ++it) {
        it.key()->addChildren(it.value());
        if (TreeSortOrder() != TTreeSortOrder::Given) {
            TreeSort::SortBook(it.key(), TreeSortOrder());
        }
    }
    // An empty book made in the window whose name the library now holds: the library's book
    // stands for it.
    for (int b = root->childCount() - 1; b >= firstMadeHere; --b) {
        QTreeWidgetItem *bookNode = root->child(b);
        const TDir *book = TreeNodes::Book(bookNode);
        if (FBooks->Find(book->Name) != nullptr) {
            if (bookNode == FCurrentBookNode) {
                FCurrentBookNode = nullptr;
            }
            delete bookNode;
        }
    }
    std::erase_if(FAddedDirs, [this](const std::unique_ptr<TDir> &madeHere) {
        if (FBooks->Find(madeHere->Name) == nullptr) {
            return false;
        }
        for (const auto &entry : madeHere->Articles) {
            FDroppedArticles.erase(entry.Item.get()); // freed with it
        }
        return true;
    });
}

bool TMainForm::MadeInWindow(const TDir *book) const {
    return std::any_of(FAddedDirs.cbegin(), FAddedDirs.cend(),
                       [book](const auto &added) { return added.get() == book; });
}

void TMainForm::EndTreeChange(const TTreePlace &place) {
    QTreeWidgetItem *root = RzCheckTree1->topLevelItem(0);
    FCheckCascade->SetState(root, Qt::Unchecked);
    place.RestoreExpansion(RzCheckTree1);
    RzCheckTree1->setCurrentItem(place.Current(RzCheckTree1));
    if (FTreeBeforeSearch.Filtered) {
        ApplySearch(); // the books' numbers of matches follow
    }
}

void TMainForm::ShowKeptPlace() {
    QTreeWidgetItem *current = RzCheckTree1->currentItem();
    if (current == nullptr || TreeNodes::Level(current) == 0) {
        ShowLibrarySummary();
    } else if (current != ShownNode()) {
        RzCheckTree1Change(current);
    } else if (current == FCurrentBookNode) {
        ShowBook(TreeNodes::Book(current)); // its count may have changed
    }
}

void TMainForm::RzCheckTree1Change(QTreeWidgetItem *node) {
    if (node == nullptr) {
        return;
    }
    if (node != FCurrentArticleNode) {
        // Saving the edits may take a replaced row's node out of the tree: the chosen one too.
        const TArticle *chosen = TreeNodes::Article(node);
        if (!LeaveShownArticle() || (chosen != nullptr && FDroppedArticles.count(chosen) > 0)) {
            MarkShownNodeLater();
            return;
        }
    }
    switch (TreeNodes::Level(node)) {
    case 0:
        ShowLibrarySummary();
        break;
    case 1:
        FCurrentBookNode = node;
        ShowBook(TreeNodes::Book(node));
        break;
    default: {
        TArticle *article = TreeNodes::Article(node);
        // Read every time. The node becomes the save's target only with its text on the
        // page: after a failed read the page and the target still belong together.
        const TLineList lines = FBlockService->GetArticleText(article->Id);
        FCurrentArticleNode = node;
        ShowArticle(article, lines);
        break;
    }
    }
}

void TMainForm::ShowArticle(TArticle *article, const TLineList &lines) {
    RzPageControl1->setCurrentWidget(BlockPage);
    EdtTitle->setText(article->Title);
    EdtAuthor->setText(article->Author);
    MmText->setPlainText(lines.Lines().join(QLatin1Char('\n')));
    HighlightMatches();
    RememberShownArticle();
    ShowReadingSummary();
    if (!FTreeKeyActive) {
        EdtTitle->setFocus();
    }
}

void TMainForm::ShowBook(TDir *book) {
    RzPageControl1->setCurrentWidget(DirPage);
    EdtDir->setText(book->Name);
    const int articleCount = KeptArticleCount(*book);
    LbBlockCount2->setText(CountText(articleCount, QStringLiteral("篇")));
    LbTip->setText(articleCount < 1 ? Const::Message(Const::EmptyBookTip) : QString());
    if (!FTreeKeyActive) {
        EdtDir->setFocus();
    }
}

void TMainForm::ShowLibrarySummary() {
    RzPageControl1->setCurrentWidget(MyBookPage);
    int bookCount = 0;
    qsizetype articleCount = 0;
    if (FBooks) {
        // A book whose articles were all deleted since the last rebuild is gone.
        for (const auto &bookEntry : *FBooks) {
            const int kept = KeptArticleCount(*bookEntry.Item);
            articleCount += kept;
            bookCount += kept > 0 ? 1 : 0;
        }
    }
    LbDirCount->setText(CountText(bookCount, QStringLiteral("本")));
    LbBlockCount->setText(CountText(articleCount, QStringLiteral("篇")));
}

QList<TArticle *> TMainForm::GetCheckedArticles() const {
    // The tree has three levels: walking root, books and articles is the display order.
    QList<TArticle *> checked;
    for (int r = 0; r < RzCheckTree1->topLevelItemCount(); ++r) {
        const QTreeWidgetItem *root = RzCheckTree1->topLevelItem(r);
        for (int b = 0; b < root->childCount(); ++b) {
            const QTreeWidgetItem *bookNode = root->child(b);
            if (!TreeNodes::Unfolded(bookNode)) {
                // A folded book is checked or not as a whole.
                if (bookNode->checkState(0) == Qt::Checked) {
                    checked.append(ListedArticles(*TreeNodes::Book(bookNode)));
                }
                continue;
            }
            for (int a = 0; a < bookNode->childCount(); ++a) {
                const QTreeWidgetItem *articleNode = bookNode->child(a);
                if (articleNode->checkState(0) == Qt::Checked) {
                    checked.append(TreeNodes::Article(articleNode));
                }
            }
        }
    }
    return checked;
}

QTreeWidgetItem *TMainForm::SelectedNode() const {
    const QList<QTreeWidgetItem *> selected = RzCheckTree1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QTreeWidgetItem *TMainForm::ChosenBookNode() const {
    QTreeWidgetItem *node = SelectedNode();
    if (node == nullptr) {
        return nullptr;
    }
    switch (TreeNodes::Level(node)) {
    case 1:
        return node;
    case 2:
        return node->parent();
    default:
        return nullptr;
    }
}

void TMainForm::AddAndSelectNode(QTreeWidgetItem *parent, QTreeWidgetItem *node) {
    parent->addChild(node);
    if (TreeNodes::Level(node) == 2 && TreeSortOrder() != TTreeSortOrder::Given) {
        TreeSort::SortBook(parent, TreeSortOrder());
    }
    // A new unchecked node makes a checked parent partial.
    FCheckCascade->UpdateAncestors(node);
    {
        // Selected quietly, then shown once: the page must not depend on how the tree's
        // selection signal is wired.
        const QSignalBlocker quiet(RzCheckTree1);
        RzCheckTree1->setCurrentItem(node);
    }
    RzCheckTree1Change(node);
}
