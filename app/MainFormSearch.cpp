// The search box above the library tree: the tree filtered to the articles that match (books
// with their number of matches, the count in the status line) and brought back as it was when
// the box is cleared; the matches of the shown article highlighted, F3 and Shift+F3 between
// them; the library's search index built with a progress window when it is missing, and the
// articles an import left out of it indexed in small steps while the window is idle.
#include "app/MainForm.h"

#include "app/Application.h"
#include "app/BusyCursor.h"
#include "app/TreeNodes.h"
#include "app/WaitingForm.h"
#include "search/SearchQuery.h"
#include "search/TextFold.h"
#include "store/BookName.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <QSet>

#include <algorithm>

namespace {

// Typing waits this long for the next key before the tree is filtered.
constexpr int SearchDelayMs = 200;

// Articles indexed in each idle step of the catch-up (a few hundredths of a second), and the
// pause between steps, which leaves the user's events their turn.
constexpr int CatchUpStepArticles = 100;
constexpr int CatchUpPauseMs = 20;

const QColor MatchBackground(255, 221, 0);
const QColor CurrentMatchBackground(255, 140, 0);

TSearchScope ScopeAt(int index) {
    static const TSearchScope scopes[] = {TSearchScope::All, TSearchScope::Title,
                                          TSearchScope::Author, TSearchScope::Text};
    return index >= 0 && index < 4 ? scopes[index] : TSearchScope::All;
}

} // namespace

QWidget *TMainForm::CreateSearchPanel() {
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("SearchPanel"));
    EdtSearch = new QLineEdit(panel);
    EdtSearch->setObjectName(QStringLiteral("EdtSearch"));
    EdtSearch->setPlaceholderText(QStringLiteral("查找"));
    EdtSearch->setClearButtonEnabled(true);
    EdtSearch->setToolTip(QStringLiteral("查找文章（Ctrl+F），Esc 清除"));
    CbSearchScope = new QComboBox(panel);
    CbSearchScope->setObjectName(QStringLiteral("CbSearchScope"));
    CbSearchScope->addItems({QStringLiteral("全部"), QStringLiteral("标题"), QStringLiteral("作者"),
                             QStringLiteral("正文")});

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(EdtSearch, 1);
    row->addWidget(CbSearchScope);
    row->addWidget(CreateTreeSortChoice(panel));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addLayout(row);
    column->addWidget(RzCheckTree1, 1);

    FSearchDelay = new QTimer(this);
    FSearchDelay->setSingleShot(true);
    FSearchDelay->setInterval(SearchDelayMs);
    connect(FSearchDelay, &QTimer::timeout, this, Guarded(this, [this] { ApplySearch(); }));
    connect(EdtSearch, &QLineEdit::textChanged, FSearchDelay, qOverload<>(&QTimer::start));
    connect(EdtSearch, &QLineEdit::returnPressed, this, Guarded(this, [this] { ApplySearch(); }));
    connect(CbSearchScope, &QComboBox::currentIndexChanged, this,
            Guarded(this, [this] { ApplySearch(); }));

    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        EdtSearch->setFocus(Qt::ShortcutFocusReason);
        EdtSearch->selectAll();
    });
    auto *clear = new QShortcut(QKeySequence(Qt::Key_Escape), EdtSearch);
    clear->setContext(Qt::WidgetShortcut);
    connect(clear, &QShortcut::activated, EdtSearch, &QLineEdit::clear);
    auto *next = new QShortcut(QKeySequence::FindNext, this);
    connect(next, &QShortcut::activated, this, [this] { GoToMatch(true); });
    auto *previous = new QShortcut(QKeySequence::FindPrevious, this);
    connect(previous, &QShortcut::activated, this, [this] { GoToMatch(false); });
    return panel;
}

void TMainForm::ApplySearch() {
    FSearchDelay->stop();
    const QString text = EdtSearch->text();
    const TSearchScope scope = ScopeAt(CbSearchScope->currentIndex());
    QTreeWidgetItem *root = RzCheckTree1->topLevelItem(0);
    if (root == nullptr) {
        return;
    }
    if (TSearchQuery(text, scope).IsEmpty()) {
        ClearSearchFilter();
        return;
    }
    const TBusyCursor busy;
    const TSearchResult result = FBlockService->Search(text, scope, 0);
    if (!FTreeBeforeSearch.Filtered) {
        // What the tree looked like, to bring it back when the box is cleared.
        FTreeBeforeSearch = {};
        FTreeBeforeSearch.Filtered = true;
        FTreeBeforeSearch.Scroll = RzCheckTree1->verticalScrollBar()->value();
        FTreeBeforeSearch.RootExpanded = root->isExpanded();
        for (int b = 0; b < root->childCount(); ++b) {
            if (root->child(b)->isExpanded()) {
                FTreeBeforeSearch.ExpandedBooks.insert(FoldBookName(root->child(b)->text(0)));
            }
        }
        FTreeBeforeSearch.Current = RzCheckTree1->currentItem();
    }
    const QSet<int> matching(result.Ids.cbegin(), result.Ids.cend());
    RzCheckTree1->setUpdatesEnabled(false);
    for (int b = 0; b < root->childCount(); ++b) {
        QTreeWidgetItem *bookNode = root->child(b);
        const TDir *book = TreeNodes::Book(bookNode);
        const int count = static_cast<int>(
            std::count_if(book->Articles.begin(), book->Articles.end(), [&](const auto &entry) {
                return matching.contains(entry.Item->Id) &&
                       FDroppedArticles.count(entry.Item.get()) == 0;
            }));
        // Only a book with matches shows its articles: a folded one without stays folded.
        if (count > 0) {
            TreeNodes::Unfold(bookNode);
        }
        for (int a = 0; a < bookNode->childCount(); ++a) {
            QTreeWidgetItem *articleNode = bookNode->child(a);
            articleNode->setHidden(!matching.contains(TreeNodes::Article(articleNode)->Id));
        }
        bookNode->setText(0, count > 0 ? QStringLiteral("%1（%2）").arg(book->Name).arg(count)
                                       : book->Name);
        bookNode->setHidden(count == 0);
        bookNode->setExpanded(count > 0);
    }
    root->setExpanded(true);
    RzCheckTree1->setUpdatesEnabled(true);
    FSearchShown = result.Total;
    statusBar()->showMessage(result.Total > 0 ? QStringLiteral("找到 %1 篇文章").arg(result.Total)
                                              : QStringLiteral("没有找到文章"));
    HighlightMatches();
}

void TMainForm::ClearSearchFilter() {
    if (!FTreeBeforeSearch.Filtered) {
        return;
    }
    QTreeWidgetItem *root = RzCheckTree1->topLevelItem(0);
    RzCheckTree1->setUpdatesEnabled(false);
    for (int b = 0; root != nullptr && b < root->childCount(); ++b) {
        QTreeWidgetItem *bookNode = root->child(b);
        const TDir *book = TreeNodes::Book(bookNode);
        bookNode->setText(0, book->Name);
        bookNode->setHidden(false);
        for (int a = 0; a < bookNode->childCount(); ++a) {
            bookNode->child(a)->setHidden(false);
        }
        bookNode->setExpanded(FTreeBeforeSearch.ExpandedBooks.contains(FoldBookName(book->Name)));
    }
    if (root != nullptr) {
        root->setExpanded(FTreeBeforeSearch.RootExpanded);
    }
    RzCheckTree1->setUpdatesEnabled(true);
    statusBar()->clearMessage();
    const bool sameSelection = RzCheckTree1->currentItem() == FTreeBeforeSearch.Current;
    const int scroll = FTreeBeforeSearch.Scroll;
    FTreeBeforeSearch = {};
    // The books the search unfolded and that stay collapsed give their nodes back.
    for (int b = 0; root != nullptr && b < root->childCount(); ++b) {
        if (!root->child(b)->isExpanded()) {
            FoldIdleBook(root->child(b));
        }
    }
    HighlightMatches();
    // The tree lays its rows out when it next paints: the scroll position waits for that. An
    // article opened from the results stays selected and in view.
    QTimer::singleShot(0, this, [this, sameSelection, scroll] {
        if (sameSelection) {
            RzCheckTree1->verticalScrollBar()->setValue(scroll);
        } else if (RzCheckTree1->currentItem() != nullptr) {
            RzCheckTree1->scrollToItem(RzCheckTree1->currentItem());
        }
    });
}

void TMainForm::ForgetSearchFilter() {
    // The tree was rebuilt under a filter: the new nodes are filtered as the old ones were,
    // and the tree as it was before the search (by book names) comes back when it is cleared.
    if (FTreeBeforeSearch.Filtered) {
        FTreeBeforeSearch.Current = nullptr;
        ApplySearch();
    }
}

void TMainForm::HighlightMatches() {
    FMatches.clear();
    FMatchIndex = -1;
    QList<QTextEdit::ExtraSelection> selections;
    const TSearchScope scope = ScopeAt(CbSearchScope->currentIndex());
    const TSearchQuery query(EdtSearch->text(), scope);
    if (FTreeBeforeSearch.Filtered && !query.IsEmpty() &&
        (scope == TSearchScope::All || scope == TSearchScope::Text)) {
        // The fold keeps every position, so a match in the fold is the same span in the text.
        const QString folded = TTextFold::Instance().Fold(MmText->toPlainText());
        for (const QString &term : query.Terms()) {
            for (qsizetype at = folded.indexOf(term); at >= 0;
                 at = folded.indexOf(term, at + term.size())) {
                FMatches.append({int(at), int(term.size())});
            }
        }
        std::sort(FMatches.begin(), FMatches.end());
        for (const auto &[at, length] : FMatches) {
            QTextEdit::ExtraSelection selection;
            selection.cursor = QTextCursor(MmText->document());
            selection.cursor.setPosition(at);
            selection.cursor.setPosition(at + length, QTextCursor::KeepAnchor);
            selection.format.setBackground(MatchBackground);
            selection.format.setForeground(Qt::black);
            selections.append(selection);
        }
    }
    MmText->setExtraSelections(selections);
}

void TMainForm::GoToMatch(bool forward) {
    if (FMatches.isEmpty()) {
        return;
    }
    const int count = int(FMatches.size());
    FMatchIndex = FMatchIndex < 0 ? (forward ? 0 : count - 1)
                                  : (FMatchIndex + (forward ? 1 : count - 1)) % count;
    const auto [at, length] = FMatches[FMatchIndex];
    QList<QTextEdit::ExtraSelection> selections = MmText->extraSelections();
    for (qsizetype i = 0; i < selections.size(); ++i) {
        selections[i].format.setBackground(i == FMatchIndex ? CurrentMatchBackground
                                                            : MatchBackground);
    }
    MmText->setExtraSelections(selections);
    QTextCursor cursor(MmText->document());
    cursor.setPosition(at);
    cursor.setPosition(at + length, QTextCursor::KeepAnchor);
    MmText->setTextCursor(cursor);
    MmText->ensureCursorVisible();
    statusBar()->showMessage(QStringLiteral("找到 %1 篇文章，本文第 %2/%3 处")
                                 .arg(FSearchShown)
                                 .arg(FMatchIndex + 1)
                                 .arg(count));
}

void TMainForm::BuildSearchIndexIfMissing() {
    if (FBlockService->SearchIndexMissing()) {
        TWaitingForm waiting(FSettings, this);
        waiting.SetMessage(QStringLiteral("正在建立文章检索索引，请稍候……"));
        waiting.ShowAndPaint();
        FBlockService->BuildSearchIndex([&waiting](int done, int total) {
            waiting.SetMessage(
                QStringLiteral("正在建立文章检索索引：%1 / %2 篇……").arg(done).arg(total));
            waiting.ShowAndPaint();
        });
    }
    StartIndexCatchUp();
}

void TMainForm::StartIndexCatchUp() {
    if (FIndexCatchUp != nullptr && FIndexCatchUp->isActive()) {
        return; // the running catch-up takes the new articles too
    }
    if (FBlockService->IsReadOnly() || FBlockService->IndexPendingArticles(0) == 0) {
        return;
    }
    if (FIndexCatchUp == nullptr) {
        FIndexCatchUp = new QTimer(this);
        FIndexCatchUp->setInterval(CatchUpPauseMs);
        connect(FIndexCatchUp, &QTimer::timeout, this, [this] { IndexCatchUpStep(); });
        LbIndexCatchUp = new QLabel(this);
        LbIndexCatchUp->setObjectName(QStringLiteral("LbIndexCatchUp"));
        statusBar()->addPermanentWidget(LbIndexCatchUp);
    }
    FIndexCatchUpDone = 0;
    FIndexCatchUp->start();
}

void TMainForm::IndexCatchUpStep() {
    int remaining = 0;
    try {
        remaining = FBlockService->IndexPendingArticles(CatchUpStepArticles);
    } catch (const std::exception &) {
        // A library another program holds, a full disk: the index waits for the next start,
        // and the search reads the new articles until then.
        remaining = 0;
    }
    FIndexCatchUpDone += CatchUpStepArticles;
    if (remaining == 0) {
        FIndexCatchUp->stop();
        LbIndexCatchUp->clear();
        LbIndexCatchUp->hide();
        return;
    }
    LbIndexCatchUp->setText(QStringLiteral("正在为新文章建立检索索引……%1/%2")
                                .arg(FIndexCatchUpDone)
                                .arg(FIndexCatchUpDone + remaining));
    LbIndexCatchUp->show();
}
