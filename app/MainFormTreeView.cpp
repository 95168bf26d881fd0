// How the library tree lists its articles: the sort order of each book's articles (the
// choice 排序 beside the search box) and the article columns 作者, 字数 and 已读 (the tree
// header's context menu and the tree's own); both kept in Config.ini.
#include "app/MainForm.h"

#include "app/BusyCursor.h"
#include "app/GlobalManager.h"
#include "app/TreeIcons.h"
#include "app/TreeNodes.h"
#include "app/TreeSort.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <utility>

namespace {

// Room for a column's widest expected text: this many characters of the tree's font.
constexpr int AuthorColumnChars = 5;
constexpr int NumberColumnChars = 5;
// The title column never gets narrower than an article's lines, check box and picture and
// this many characters: a narrow tree scrolls sideways rather than hide the titles.
constexpr int TitleChars = 8;

// Calls back whenever the watched widget (the tree's viewport) changed its size.
class TResizeWatch : public QObject {
public:
    TResizeWatch(QObject *parent, std::function<void()> resized)
        : QObject(parent), FResized(std::move(resized)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Resize) {
            FResized();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FResized;
};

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
            WidenTreeForColumns();
        });
        return action;
    };
    ShowAuthorColumn = columnAction(QStringLiteral("作者"), FSettings.TreeAuthorColumn);
    ShowWordCountColumn = columnAction(QStringLiteral("字数"), FSettings.TreeWordCountColumn);
    ShowTimesReadColumn = columnAction(QStringLiteral("已读次数"), FSettings.TreeTimesReadColumn);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, header](const QPoint &at) { TreeColumnsMenu->popup(header->mapToGlobal(at)); });
    RzCheckTree1->viewport()->installEventFilter(
        new TResizeWatch(RzCheckTree1, [this] { FitTitleColumn(); }));
    ShowTreeColumns();
}

int TMainForm::LeastTitleWidth() const {
    const QFontMetrics metrics(RzCheckTree1->font());
    // Three levels of lines, the check box and the picture before an article's title.
    const int leading = 3 * RzCheckTree1->indentation() + TreeIcons::Size + 2 * metrics.height();
    return leading + TitleChars * metrics.horizontalAdvance(QStringLiteral("字"));
}

int TMainForm::ArticleColumnsWidth() const {
    int width = 0;
    for (int column = TreeNodes::Author; column < TreeNodes::ColumnCount; ++column) {
        width += RzCheckTree1->isColumnHidden(column) ? 0 : RzCheckTree1->columnWidth(column);
    }
    return width;
}

void TMainForm::FitTitleColumn() {
    // Without other columns the titles take the tree's width, as they always did.
    const int least = RzCheckTree1->isHeaderHidden() ? 0 : LeastTitleWidth();
    RzCheckTree1->setColumnWidth(
        TreeNodes::Caption,
        std::max(least, RzCheckTree1->viewport()->width() - ArticleColumnsWidth()));
}

void TMainForm::WidenTreeForColumns() {
    if (RzSplitter1 == nullptr || RzCheckTree1->isHeaderHidden()) {
        return;
    }
    // The columns and a short title side by side, with the frame and a vertical scroll bar.
    const int needed = LeastTitleWidth() + ArticleColumnsWidth() + 2 * RzCheckTree1->frameWidth() +
                       RzCheckTree1->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QList<int> sizes = RzSplitter1->sizes();
    if (sizes.size() == 2 && sizes[0] < needed && sizes[0] + sizes[1] > needed) {
        const int total = sizes[0] + sizes[1];
        RzSplitter1->setSizes({needed, total - needed});
    }
}

void TMainForm::ShowTreeColumns() {
    RzCheckTree1->setColumnHidden(TreeNodes::Author, !ShowAuthorColumn->isChecked());
    RzCheckTree1->setColumnHidden(TreeNodes::WordCount, !ShowWordCountColumn->isChecked());
    RzCheckTree1->setColumnHidden(TreeNodes::TimesRead, !ShowTimesReadColumn->isChecked());
    // Without a column beside the titles the tree looks as it always did: no header.
    RzCheckTree1->setHeaderHidden(!ShowAuthorColumn->isChecked() &&
                                  !ShowWordCountColumn->isChecked() &&
                                  !ShowTimesReadColumn->isChecked());
    FitTitleColumn();
}

TTreeSortOrder TMainForm::TreeSortOrder() const {
    return TreeSort::OrderOf(FSettings.TreeSortOrder);
}

void TMainForm::SortTree() {
    const TBusyCursor busy;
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
