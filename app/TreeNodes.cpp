/*
 * Makes the library tree's nodes and folds and unfolds books. A book node carries its record and a
 * lister and has no children while folded; Unfold asks the lister for the articles and adds their
 * nodes, and Fold deletes them again only when no tick, expansion or current node would be lost.
 * Article nodes store no text: each data call reads caption, columns, icon and record from the
 * header pointer, and sorting uses a key set through SetSortKey with the making counter breaking
 * ties. Records ride in user data under Qt::UserRole, and Level, counted by walking parents,
 * decides whether Book or Article may cast them.
 */
#include "app/TreeNodes.h"

#include "app/TreeIcons.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace TreeNodes {

namespace {

// The record pointer rides in the node's user data.
constexpr int RecordRole = Qt::UserRole;
// Distinct node types let type() tell the two subclasses apart before a static_cast; the root
// keeps the default type.
constexpr int ArticleNodeType = QTreeWidgetItem::UserType + 1;
constexpr int BookNodeType = QTreeWidgetItem::UserType + 2;

// A book node that makes its article nodes when asked first.
class TBookNode : public QTreeWidgetItem {
public:
    TBookNode(TDir *book, const TArticleLister *lister)
        : QTreeWidgetItem(QStringList{book->Name}, BookNodeType), Record(book), Lister(lister) {
        // A folded book has no children, so the indicator is forced on to let the user expand a
        // book that holds articles.
        ShowExpander(!book->Articles.IsEmpty());
    }

    void ShowExpander(bool show) {
        setChildIndicatorPolicy(show ? QTreeWidgetItem::ShowIndicator
                                     : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }

    TDir *const Record;
    const TArticleLister *const Lister;
    // True while no article nodes exist; the book's check state then stands for every article.
    bool Folded = true;
};

// An article node answers its caption, columns, picture and record from the article's
// header instead of storing them: a library of 100,000 articles then costs the tree little
// more than the nodes and their check states. Its place among its book's articles is a sort
// key and the number of its making, which breaks ties.
class TArticleNode : public QTreeWidgetItem {
public:
    // MadeCount is shared by all article nodes and never reset, so Made orders nodes by
    // construction across rebuilds.
    explicit TArticleNode(TArticle *article)
        : QTreeWidgetItem(ArticleNodeType), Record(article), Made(++MadeCount) {}

    QVariant data(int column, int role) const override {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // Read from the header on every call, so after a header change only dataChanged needs
            // emitting (Changed).
            return ColumnText(column);
        case Qt::DecorationRole:
            return column == Caption ? QVariant(TreeIcons::Icon(TreeIcons::Article)) : QVariant();
        case Qt::TextAlignmentRole:
            return column == WordCount || column == TimesRead
                       ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                       : QVariant();
        case RecordRole:
            // Answered only for the caption column, where SetUp stores the record for other nodes,
            // so Record() reads column 0 for both kinds.
            return column == Caption ? QVariant::fromValue(static_cast<void *>(Record))
                                     : QVariant();
        default:
            return QTreeWidgetItem::data(column, role);
        }
    }

    // Keys compare bytewise; with equal keys, a node with Made 5 sorts before one with Made 9.
    // Against a node of another type Qt's text comparison decides.
    bool operator<(const QTreeWidgetItem &other) const override {
        if (other.type() != ArticleNodeType) {
            return QTreeWidgetItem::operator<(other);
        }
        const auto &node = static_cast<const TArticleNode &>(other);
        const int order = SortKey.compare(node.SortKey);
        return order != 0 ? order < 0 : Made < node.Made;
    }

    // The header changed: the views show it anew.
    void Changed() { emitDataChanged(); }

    TArticle *const Record;
    QByteArray SortKey;
    const quint64 Made;

private:
    QVariant ColumnText(int column) const {
        switch (column) {
        case Caption:
            return Record->Title;
        case Author:
            return Record->Author;
        case WordCount:
            return QString::number(Record->WordCount);
        case TimesRead:
            return QString::number(Record->UseRate);
        default:
            return {};
        }
    }

    static inline quint64 MadeCount = 0;
};

void SetUp(QTreeWidgetItem *node, TreeIcons::Picture picture, void *record) {
    node->setIcon(0, TreeIcons::Icon(picture));
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // Set explicitly: a node without a state would show no check box.
    node->setCheckState(0, Qt::Unchecked);
    if (record != nullptr) {
        // The root passes null and gets no record data, so Record() on it reads an invalid variant
        // and gives null.
        node->setData(0, RecordRole, QVariant::fromValue(record));
    }
}

QTreeWidgetItem *MakeNode(const QString &caption, TreeIcons::Picture picture, void *record) {
    auto *node = new QTreeWidgetItem(QStringList{caption});
    SetUp(node, picture, record);
    return node;
}

void *Record(const QTreeWidgetItem *node) {
    return node->data(0, RecordRole).value<void *>();
}

} // namespace

QTreeWidgetItem *MakeRoot() {
    return MakeNode(QStringLiteral("我的书籍"), TreeIcons::Root, nullptr);
}

QTreeWidgetItem *MakeBook(TDir *book, const TArticleLister *lister) {
    auto *node = new TBookNode(book, lister);
    SetUp(node, TreeIcons::Book, book);
    return node;
}

// Only book nodes can be folded; the root and article nodes count as unfolded, so callers may ask
// of any node.
bool Unfolded(const QTreeWidgetItem *node) {
    return node->type() != BookNodeType || !static_cast<const TBookNode *>(node)->Folded;
}

void Unfold(QTreeWidgetItem *node) {
    if (Unfolded(node)) {
        return;
    }
    auto *bookNode = static_cast<TBookNode *>(node);
    bookNode->Folded = false;
    // The forced indicator goes: with real children Qt shows the expander itself, and an empty
    // book shows none.
    bookNode->ShowExpander(false);
    // Only a book with article nodes can be partially checked.
    const Qt::CheckState state =
        bookNode->checkState(Caption) == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    QList<QTreeWidgetItem *> articleNodes;
    // The lister's order becomes the children's order and so the Made order that breaks sort ties.
    for (TArticle *article : (*bookNode->Lister)(*bookNode->Record)) {
        QTreeWidgetItem *articleNode = MakeArticle(article);
        articleNode->setCheckState(Caption, state);
        articleNodes.append(articleNode);
    }
    bookNode->addChildren(articleNodes);
}

bool Fold(QTreeWidgetItem *node) {
    if (node->type() != BookNodeType) {
        return false;
    }
    auto *bookNode = static_cast<TBookNode *>(node);
    if (bookNode->Folded) {
        return true;
    }
    const Qt::CheckState state = bookNode->checkState(Caption);
    const QTreeWidget *tree = bookNode->treeWidget();
    // Folding is refused while the book is expanded, while mixed ticks would be lost, or while the
    // current item is one of its articles that deleting would remove.
    if (bookNode->isExpanded() || state == Qt::PartiallyChecked ||
        (tree != nullptr && tree->currentItem() != nullptr &&
         tree->currentItem()->parent() == bookNode)) {
        return false;
    }
    // Every child must carry the book's own state, otherwise folding would drop a tick that the
    // book's state cannot stand for.
    for (int i = 0; i < bookNode->childCount(); ++i) {
        if (bookNode->child(i)->checkState(Caption) != state) {
            return false;
        }
    }
    // Only the nodes are deleted; the article records they point at are owned elsewhere and stay.
    qDeleteAll(bookNode->takeChildren());
    bookNode->Folded = true;
    // An empty book gets no expander back.
    bookNode->ShowExpander(!bookNode->Record->Articles.IsEmpty());
    return true;
}

void ShowFoldedArticles(QTreeWidgetItem *bookNode) {
    if (!Unfolded(bookNode)) {
        // An unfolded book shows new articles as children, so only a folded one needs its
        // indicator forced on.
        static_cast<TBookNode *>(bookNode)->ShowExpander(true);
    }
}

QTreeWidgetItem *MakeArticle(TArticle *article) {
    auto *node = new TArticleNode(article);
    // Same flags as SetUp but no icon or record data: the node answers those from data() itself.
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    node->setCheckState(Caption, Qt::Unchecked);
    return node;
}

void ShowArticle(QTreeWidgetItem *articleNode) {
    if (articleNode->type() == ArticleNodeType) {
        static_cast<TArticleNode *>(articleNode)->Changed();
    }
}

void SetSortKey(QTreeWidgetItem *articleNode, const QByteArray &key) {
    if (articleNode->type() == ArticleNodeType) {
        static_cast<TArticleNode *>(articleNode)->SortKey = key;
    }
}

int Level(const QTreeWidgetItem *node) {
    int level = 0;
    // Root gives 0, a book 1, an article 2; a node not yet placed under a parent also gives 0.
    for (const QTreeWidgetItem *up = node->parent(); up != nullptr; up = up->parent()) {
        ++level;
    }
    return level;
}

TDir *Book(const QTreeWidgetItem *node) {
    // The level check guards the static_cast, since each level's user data holds a different
    // record type.
    return Level(node) == 1 ? static_cast<TDir *>(Record(node)) : nullptr;
}

TArticle *Article(const QTreeWidgetItem *node) {
    return Level(node) == 2 ? static_cast<TArticle *>(Record(node)) : nullptr;
}

TArticle *ArticleOfNode(const QTreeWidgetItem *node) {
    // No level check, so it works for an article node not yet in a tree, whose Level is 0; the
    // caller must pass an article node.
    return static_cast<TArticle *>(Record(node));
}

} // namespace TreeNodes
