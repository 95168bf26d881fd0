// How the library tree lists its articles: the sort order of each book's articles (the
// choice 排序 beside the search box) and the article columns 作者, 字数 and 已读 (the tree
// header's context menu and the tree's own); both kept in Config.ini.
#include "app/MainForm.h"

#include "app/GlobalManager.h"
#include "app/TreeNodes.h"
#include "app/TreeSort.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>
#include <unordered_set>

namespace {

// Room for a column's widest expected text: this many characters of the tree's font.
constexpr int AuthorColumnChars = 7;
constexpr int NumberColumnChars = 5;

} // namespace

QComboBox *TMainForm::CreateTreeSortChoice(QWidget *parent) {
    CbTreeSort = new QComboBox(parent);
    CbTreeSort->setObjectName(QStringLiteral("CbTreeSort"));
    CbTreeSort->setToolTip(QStringLiteral("排序：每本书中文章的顺序"));
    CbTreeSort->addItems(TreeSort::OrderNames());
    CbTreeSort->setCurrentIndex(int(TreeSort::OrderOf(FSettings.TreeSortOrder)));
    connect(CbTreeSort, &QComboBox::currentIndexChanged, this, [this](int index) {
        FSettings.SetTreeSortOrder(index);
        SortTree();
    });
    return CbTreeSort;
}

void TMainForm::SetUpTreeColumns() {
    RzCheckTree1->setColumnCount(TreeNodes::ColumnCount);
    RzCheckTree1->setHeaderLabels({QStringLiteral("标题"), QStringLiteral("作者"),
                                   QStringLiteral("字数"), QStringLiteral("已读")});
    QHeaderView *header = RzCheckTree1->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(TreeNodes::Caption, QHeaderView::Stretch);
    const QFontMetrics metrics(RzCheckTree1->font());
    const int padding = 2 * metrics.horizontalAdvance(QLatin1Char(' ')) + 8;
    const int hanWidth = metrics.horizontalAdvance(QStringLiteral("字"));
    header->resizeSection(TreeNodes::Author, AuthorColumnChars * hanWidth + padding);
    header->resizeSection(
        TreeNodes::WordCount,
        std::max(NumberColumnChars * metrics.horizontalAdvance(QLatin1Char('0')), 2 * hanWidth) +
            padding);
    header->resizeSection(TreeNodes::TimesRead, 2 * hanWidth + padding);
    header->setDefaultAlignment(Qt::AlignCenter);

    TreeColumnsMenu = new QMenu(QStringLiteral("显示列"), this);
    TreeColumnsMenu->setObjectName(QStringLiteral("TreeColumnsMenu"));
    const auto columnAction = [this](const QString &name, bool shown) {
        QAction *action = TreeColumnsMenu->addAction(name);
        action->setCheckable(true);
        action->setChecked(shown);
        connect(action, &QAction::toggled, this, [this] {
            FSettings.SetTreeColumns(ShowAuthorColumn->isChecked(),
                                     ShowWordCountColumn->isChecked(),
                                     ShowTimesReadColumn->isChecked());
            ShowTreeColumns();
        });
        return action;
    };
    ShowAuthorColumn = columnAction(QStringLiteral("作者"), FSettings.TreeAuthorColumn);
    ShowWordCountColumn = columnAction(QStringLiteral("字数"), FSettings.TreeWordCountColumn);
    ShowTimesReadColumn = columnAction(QStringLiteral("已读次数"), FSettings.TreeTimesReadColumn);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, header](const QPoint &at) { TreeColumnsMenu->popup(header->mapToGlobal(at)); });
    ShowTreeColumns();
}

void TMainForm::ShowTreeColumns() {
    RzCheckTree1->setColumnHidden(TreeNodes::Author, !ShowAuthorColumn->isChecked());
    RzCheckTree1->setColumnHidden(TreeNodes::WordCount, !ShowWordCountColumn->isChecked());
    RzCheckTree1->setColumnHidden(TreeNodes::TimesRead, !ShowTimesReadColumn->isChecked());
    // Without a column beside the titles the tree looks as it always did: no header.
    RzCheckTree1->setHeaderHidden(!ShowAuthorColumn->isChecked() &&
                                  !ShowWordCountColumn->isChecked() &&
                                  !ShowTimesReadColumn->isChecked());
}

TTreeSortOrder TMainForm::TreeSortOrder() const {
    return TreeSort::OrderOf(FSettings.TreeSortOrder);
}

void TMainForm::SortTree() {
    QTreeWidgetItem *root = RzCheckTree1->topLevelItem(0);
    for (int b = 0; root != nullptr && b < root->childCount(); ++b) {
        TreeSort::SortBook(root->child(b), TreeSortOrder());
    }
    if (RzCheckTree1->currentItem() != nullptr) {
        RzCheckTree1->scrollToItem(RzCheckTree1->currentItem());
    }
}

void TMainForm::ShowArticleNode(QTreeWidgetItem *articleNode) {
    TreeNodes::ShowArticle(articleNode);
    if (TreeSortOrder() != TTreeSortOrder::Given && articleNode->parent() != nullptr) {
        TreeSort::SortBook(articleNode->parent(), TreeSortOrder());
    }
}

void TMainForm::ShowArticlesRead(const QList<TArticle *> &records) {
    const std::unordered_set<const TArticle *> read(records.cbegin(), records.cend());
    QTreeWidgetItem *root = RzCheckTree1->topLevelItem(0);
    for (int b = 0; root != nullptr && b < root->childCount(); ++b) {
        QTreeWidgetItem *bookNode = root->child(b);
        bool changed = false;
        for (int a = 0; a < bookNode->childCount(); ++a) {
            QTreeWidgetItem *articleNode = bookNode->child(a);
            if (read.count(TreeNodes::Article(articleNode)) > 0) {
                TreeNodes::ShowArticle(articleNode);
                changed = true;
            }
        }
        if (changed && TreeSortOrder() == TTreeSortOrder::TimesRead) {
            TreeSort::SortBook(bookNode, TreeSortOrder());
        }
    }
}
