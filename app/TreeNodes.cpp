#include "app/TreeNodes.h"

#include "app/TreeIcons.h"

#include <QTreeWidgetItem>

namespace TreeNodes {

namespace {

// The record pointer rides in the node's user data.
constexpr int RecordRole = Qt::UserRole;

// An article node with its place among its book's articles: a sort key and the number of its
// making, which breaks ties.
class TArticleNode : public QTreeWidgetItem {
public:
    explicit TArticleNode(const QString &caption)
        : QTreeWidgetItem(QStringList{caption}), Made(++MadeCount) {}

    bool operator<(const QTreeWidgetItem &other) const override {
        const auto *node = dynamic_cast<const TArticleNode *>(&other);
        if (node == nullptr) {
            return QTreeWidgetItem::operator<(other);
        }
        const int order = SortKey.compare(node->SortKey);
        return order != 0 ? order < 0 : Made < node->Made;
    }

    QByteArray SortKey;
    const quint64 Made;

private:
    static inline quint64 MadeCount = 0;
};

void SetUp(QTreeWidgetItem *node, TreeIcons::Picture picture, void *record) {
    node->setIcon(0, TreeIcons::Icon(picture));
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // Set explicitly: a node without a state would show no check box.
    node->setCheckState(0, Qt::Unchecked);
    if (record != nullptr) {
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

QTreeWidgetItem *MakeBook(TDir *book) {
    return MakeNode(book->Name, TreeIcons::Book, book);
}

QTreeWidgetItem *MakeArticle(TArticle *article) {
    auto *node = new TArticleNode(article->Title);
    SetUp(node, TreeIcons::Article, article);
    node->setTextAlignment(WordCount, Qt::AlignRight | Qt::AlignVCenter);
    node->setTextAlignment(TimesRead, Qt::AlignRight | Qt::AlignVCenter);
    ShowArticle(node);
    return node;
}

void ShowArticle(QTreeWidgetItem *articleNode) {
    const TArticle *article = ArticleOfNode(articleNode);
    articleNode->setText(Caption, article->Title);
    articleNode->setText(Author, article->Author);
    articleNode->setText(WordCount, QString::number(article->WordCount));
    articleNode->setText(TimesRead, QString::number(article->UseRate));
}

void SetSortKey(QTreeWidgetItem *articleNode, const QByteArray &key) {
    if (auto *node = dynamic_cast<TArticleNode *>(articleNode)) {
        node->SortKey = key;
    }
}

int Level(const QTreeWidgetItem *node) {
    int level = 0;
    for (const QTreeWidgetItem *up = node->parent(); up != nullptr; up = up->parent()) {
        ++level;
    }
    return level;
}

TDir *Book(const QTreeWidgetItem *node) {
    return Level(node) == 1 ? static_cast<TDir *>(Record(node)) : nullptr;
}

TArticle *Article(const QTreeWidgetItem *node) {
    return Level(node) == 2 ? static_cast<TArticle *>(Record(node)) : nullptr;
}

TArticle *ArticleOfNode(const QTreeWidgetItem *node) {
    return static_cast<TArticle *>(Record(node));
}

} // namespace TreeNodes
