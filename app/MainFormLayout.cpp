// The components of the main window and how they are laid out: the top band with the
// toolbar and the logo, the split area with the library tree and the three pages, and the
// status bar with the date.
#include "app/MainForm.h"

#include "app/IntroText.h"
#include "app/LinedTree.h"
#include "app/PageColours.h"
#include "app/Pictures.h"
#include "app/ScrollingText.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

using Pictures::TEditPicture;
using Pictures::TToolbarPicture;

// Fixed height of the band that carries the toolbar and the logo; CreateTopBand installs that band
// as the window's menu widget.
constexpr int TopBandHeight = 89;
// Every toolbar button gets this one fixed width, so captions of different lengths still give
// buttons of equal size.
constexpr int ToolbarButtonWidth = 81;
constexpr int SplitterHandleWidth = 7;
// Design widths of the split area: the tree takes 31 percent.
constexpr int TreeDesignWidth = 289;
// With the tree's 289, the pages' 631 makes 920 pixels; setSizes scales both to the real width,
// keeping the 289 to 631 ratio.
constexpr int PagesDesignWidth = 631;
// The date pane on the right of the status bar keeps this width whatever text it shows.
constexpr int DatePaneWidth = 189;
constexpr int StatusBarHeight = 21;

// Makes an action owned by owner, so it lives as long as the window. name is a plain Latin-1
// identifier that becomes the object name. CreateTopBand later builds the toolbar buttons' names
// from it.
QAction *MakeAction(QObject *owner, const char *name, const QString &caption,
                    const QString &hint = QString()) {
    auto *action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    // A hint is a tool tip only: the status bar's left side stays empty.
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
    }
    return action;
}

// A header band over a part of the summary page; the theme draws the band.
QLabel *MakeHeader(const QString &text, QWidget *parent) {
    // The dynamic mxRole property is what a style sheet can select on. Only the weight is changed
    // here, so the header keeps the font family and size it inherits.
    auto *header = new QLabel(text, parent);
    header->setProperty("mxRole", QStringLiteral("header"));
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    return header;
}

// A flat 16 by 16 icon button for the tools row of the article page, shown raised only while the
// mouse is over it.
QToolButton *MakeSmallButton(QWidget *parent, const char *name, TEditPicture picture,
                             const QString &hint) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(Pictures::EditButton(picture));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // Like the buttons of a toolbar they are not stops of the tab order.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// This helper and the two after it only create a named child of parent; layouts and sizes are set
// by the callers.
QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QLineEdit *MakeEdit(QWidget *parent, const char *name) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text = QString()) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// Builds every action and the two drop-down menus. It must run before CreateTopBand and
// CreateTree, which put these actions and menus into their widgets. SetUpKeys later adds the keys
// and appends them to several of these tool tips.
void TMainForm::CreateActions() {
    AddArticle = MakeAction(this, "AddArticle", QStringLiteral("添加文章"));
    FileToArticle = MakeAction(this, "FileToArticle", QStringLiteral("批量添加文章"));
    DeleteArticles = MakeAction(this, "DeleteArticles", QStringLiteral("删除文章"),
                                QStringLiteral("删除选定的文章"));
    AddDir = MakeAction(this, "AddDir", QStringLiteral("添加书目"),
                        QStringLiteral("向库中添加一个书目"));
    ExportArticles = MakeAction(this, "ExportArticles", QStringLiteral("制作文章包"),
                                QStringLiteral("将选定的文章压缩到指定的一个文件中"));
    ImportArticles = MakeAction(this, "ImportArticles", QStringLiteral("导入文章包"),
                                QStringLiteral("从文章包中提取文章到库中"));
    ShowHelpDoc = MakeAction(this, "ShowHelpDoc", QStringLiteral("如何使用"));
    ShowAboutInfo = MakeAction(this, "ShowAboutInfo", QStringLiteral("关于系统"));
    SelectTheme = MakeAction(this, "SelectTheme", QStringLiteral("界面风格"));
    ComprehensionCheckAction =
        MakeAction(this, "ComprehensionCheckAction", QStringLiteral("阅读后理解测验"),
                   QStringLiteral("读完一篇三百字以上的文章后，用五道选词填空题检查理解"));
    // Checkable: the action keeps an on or off state, shown as a tick in the user centre menu.
    ComprehensionCheckAction->setCheckable(true);
    ShowReadingHistory = MakeAction(this, "ShowReadingHistory", QStringLiteral("阅读记录"),
                                    QStringLiteral("每次阅读的速度、理解成绩和进步曲线 (Ctrl+H)"));
    // Unlike the keys set in SetUpKeys, this key is set here, and its tool tip spells out Ctrl+H
    // by hand. In the window context it answers wherever focus is inside the main window.
    ShowReadingHistory->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    ShowReadingHistory->setShortcutContext(Qt::WindowShortcut);
    BackupLibrary =
        MakeAction(this, "BackupLibrary", QStringLiteral("备份文章库…"),
                   QStringLiteral("把整个文章库（文章、检索索引、阅读记录）复制到一个文件"));
    RestoreLibrary =
        MakeAction(this, "RestoreLibrary", QStringLiteral("恢复文章库…"),
                   QStringLiteral("用备份文件替换当前的文章库，当前的文章库保留为 .bak 文件"));
    // A separate action from AddArticle with the same caption. Its toolbar button opens
    // PopupMenu1, and SetUpKeys appends the keys of both add commands to its tip.
    ShowAddArticleMenu = MakeAction(this, "ShowAddArticleMenu", QStringLiteral("添加文章"),
                                    QStringLiteral("手工录入文章或者从文件中导入文章"));
    ShowHelpMenu = MakeAction(this, "ShowHelpMenu", QStringLiteral("用户中心"),
                              QStringLiteral("阅读记录、如何使用、界面风格、关于系统"));
    // SetUpKeys replaces this action's tool tip with one of its own, so the spaced caption does
    // not show in the tip.
    ExitAction = MakeAction(this, "ExitAction", QStringLiteral("退  出"));

    // Only the actions that appear on the toolbar or its menus get pictures. The drop-down shares
    // the add-article picture.
    AddArticle->setIcon(Pictures::Toolbar(TToolbarPicture::AddArticle));
    ShowAddArticleMenu->setIcon(Pictures::Toolbar(TToolbarPicture::AddArticle));
    DeleteArticles->setIcon(Pictures::Toolbar(TToolbarPicture::DeleteArticles));
    AddDir->setIcon(Pictures::Toolbar(TToolbarPicture::AddDir));
    ExportArticles->setIcon(Pictures::Toolbar(TToolbarPicture::ExportArticles));
    ImportArticles->setIcon(Pictures::Toolbar(TToolbarPicture::ImportArticles));
    ShowHelpMenu->setIcon(Pictures::Toolbar(TToolbarPicture::UserCenter));
    ShowReadingHistory->setIcon(Pictures::Toolbar(TToolbarPicture::ReadingHistory));
    ExitAction->setIcon(Pictures::Toolbar(TToolbarPicture::Exit));

    // The add-article drop-down. The same two action objects also sit in the tree's context
    // submenu, so enabling or disabling one shows in both places.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(AddArticle);
    PopupMenu1->addAction(FileToArticle);

    // The user centre menu, its commands split into groups by separators.
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->addAction(ShowReadingHistory);
    PopupMenu3->addSeparator();
    PopupMenu3->addAction(ShowHelpDoc);
    PopupMenu3->addAction(SelectTheme);
    PopupMenu3->addAction(ComprehensionCheckAction);
    PopupMenu3->addSeparator();
    PopupMenu3->addAction(BackupLibrary);
    PopupMenu3->addAction(RestoreLibrary);
    PopupMenu3->addSeparator();
    PopupMenu3->addAction(ShowAboutInfo);
}

void TMainForm::CreateTopBand() {
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("TopBand"));
    band->setFixedHeight(TopBandHeight);
    // Without this attribute a plain QWidget does not paint a background that a style sheet gives
    // it.
    band->setAttribute(Qt::WA_StyledBackground);

    RzToolbar1 = new QToolBar(band);
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    RzToolbar1->setMovable(false);
    RzToolbar1->setFloatable(false);
    RzToolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    RzToolbar1->setIconSize(QSize(32, 32));
    RzToolbar1->addAction(ShowAddArticleMenu);
    RzToolbar1->addAction(DeleteArticles);
    RzToolbar1->addSeparator();
    RzToolbar1->addAction(AddDir);
    RzToolbar1->addSeparator();
    RzToolbar1->addAction(ExportArticles);
    RzToolbar1->addAction(ImportArticles);
    RzToolbar1->addSeparator();
    RzToolbar1->addAction(ShowReadingHistory);
    RzToolbar1->addAction(ShowHelpMenu);
    RzToolbar1->addAction(ExitAction);

    // Separators also have widgets, but they are not tool buttons, so the cast skips them. Each
    // button is named after its action, for example AddDirButton.
    const auto toolbarActions = RzToolbar1->actions();
    for (QAction *action : toolbarActions) {
        if (auto *button = qobject_cast<QToolButton *>(RzToolbar1->widgetForAction(action))) {
            button->setObjectName(action->objectName() + QStringLiteral("Button"));
            button->setFixedWidth(ToolbarButtonWidth);
        }
    }
    // The face of a drop-down button runs its action, which does nothing; the arrow opens
    // the menu.
    for (auto [action, menu] :
         {std::pair{ShowAddArticleMenu, PopupMenu1}, std::pair{ShowHelpMenu, PopupMenu3}}) {
        // The cast is used unchecked: both actions were added to RzToolbar1 above, so each has a
        // tool button.
        auto *button = qobject_cast<QToolButton *>(RzToolbar1->widgetForAction(action));
        button->setMenu(menu);
        // MenuButtonPopup splits the button into a face and an arrow; InstantPopup would open the
        // menu from the face too.
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }

    Image1 = new QLabel(band);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Pictures::Logo());
    Image1->setFixedSize(114, 48);

    auto *layout = new QHBoxLayout(band);
    layout->setContentsMargins(6, 0, 16, 0);
    layout->addWidget(RzToolbar1, 0, Qt::AlignVCenter);
    // The stretch pushes the logo to the right edge of the band, however wide the window is.
    layout->addStretch(1);
    layout->addWidget(Image1, 0, Qt::AlignVCenter);
    // The band takes the place a menu bar would have, above the central widget and outside the
    // splitter.
    setMenuWidget(band);
}

// Creates the library tree and its context menu, whose submenu repeats PopupMenu1's two actions.
// The tree is set up before any menu refers to it.
void TMainForm::CreateTree() {
    RzCheckTree1 = new TLinedTree(this);
    RzCheckTree1->setObjectName(QStringLiteral("RzCheckTree1"));
    SetUpLibraryTree();

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QMenu *addMenu = PopupMenu2->addMenu(QStringLiteral("添加文章"));
    addMenu->setObjectName(QStringLiteral("PopupMenu2AddArticle"));
    addMenu->menuAction()->setIcon(Pictures::Toolbar(TToolbarPicture::AddArticle));
    addMenu->addAction(AddArticle);
    addMenu->addAction(FileToArticle);
    PopupMenu2->addAction(DeleteArticles);
    PopupMenu2->addAction(AddDir);
    PopupMenu2->addAction(ExportArticles);
    PopupMenu2->addAction(ImportArticles);
    SetUpTreeColumns();
    PopupMenu2->addSeparator();
    PopupMenu2->addMenu(TreeColumnsMenu);

    // With this policy a right click emits customContextMenuRequested instead of showing the
    // widget's own actions, such as the Delete action SetUpKeys adds to the tree.
    RzCheckTree1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RzCheckTree1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The signal gives the point in the viewport's coordinates, so the mapping goes through
        // the viewport. Mapping through the tree would shift the menu by the header's height.
        PopupMenu2->popup(RzCheckTree1->viewport()->mapToGlobal(at));
    });
}

// The book page. It has no parent until CreateLayout adds it to RzPageControl1, which then owns
// it.
void TMainForm::CreateDirPage() {
    DirPage = new QWidget;
    DirPage->setObjectName(QStringLiteral("DirPage"));
    EdtDir = MakeEdit(DirPage, "EdtDir");
    EdtDir->setMinimumWidth(320);
    LbBlockCount2 = MakeLabel(DirPage, "LbBlockCount2");
    LbTip = MakeLabel(DirPage, "LbTip");
    LbTip->setProperty("mxRole", QStringLiteral("tip"));
    LbTip->setWordWrap(true);
    // SetUpKeys connects Enter in EdtDir to this button's click, so Enter and the button save the
    // name the same way.
    suiButton2 = MakeButton(DirPage, "suiButton2", QStringLiteral("保存"));

    auto *nameLabel = new QLabel(QStringLiteral("书名："), DirPage);
    nameLabel->setBuddy(EdtDir);
    auto *grid = new QGridLayout(DirPage);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(14);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(EdtDir, 0, 1);
    grid->addWidget(suiButton2, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("文章数量："), DirPage), 1, 0);
    grid->addWidget(LbBlockCount2, 1, 1);
    // The tip spans columns 0 to 3. Column 3 exists only through this span and its stretch below.
    grid->addWidget(LbTip, 2, 0, 1, 4);
    // Spare width goes twice as fast to the name field as to the empty column 3. Row 3 is empty,
    // and its stretch keeps the rows packed at the top.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
}

// The article page: title and author fields, a tools row, the text, and the two reading buttons
// centred below.
void TMainForm::CreateBlockPage() {
    BlockPage = new QWidget;
    BlockPage->setObjectName(QStringLiteral("BlockPage"));
    EdtTitle = MakeEdit(BlockPage, "EdtTitle");
    EdtAuthor = MakeEdit(BlockPage, "EdtAuthor");

    EditCutCmd =
        MakeSmallButton(BlockPage, "EditCutCmd", TEditPicture::Cut, QStringLiteral("剪切"));
    EditCopyCmd =
        MakeSmallButton(BlockPage, "EditCopyCmd", TEditPicture::Copy, QStringLiteral("复制"));
    EditPasteCmd =
        MakeSmallButton(BlockPage, "EditPasteCmd", TEditPicture::Paste, QStringLiteral("粘贴"));
    EditUndoCmd =
        MakeSmallButton(BlockPage, "EditUndoCmd", TEditPicture::Undo, QStringLiteral("恢复"));
    RzToolbarButton2 = MakeSmallButton(BlockPage, "RzToolbarButton2", TEditPicture::Wrap,
                                       QStringLiteral("是否换行显示"));
    RzToolbarButton6 = MakeSmallButton(BlockPage, "RzToolbarButton6",
                                       TEditPicture::RemoveBlankLines, QStringLiteral("去掉空行"));
    RzToolbarButton7 = MakeSmallButton(BlockPage, "RzToolbarButton7", TEditPicture::WordCount,
                                       QStringLiteral("统计文章字数"));

    MmText = new QPlainTextEdit(BlockPage);
    MmText->setObjectName(QStringLiteral("MmText"));
    MmText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The vertical bar is always shown and the horizontal never, since lines wrap at the widget's
    // width.
    MmText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MmText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab then moves focus instead of typing a tab character. This lets focusNextPrevChild take
    // the text round to the tree.
    MmText->setTabChangesFocus(true);

    suiButton1 = MakeButton(BlockPage, "suiButton1", QStringLiteral("保存"));
    suiButton3 = MakeButton(BlockPage, "suiButton3", QStringLiteral("线式阅读(点这里)"));
    suiButton4 = MakeButton(BlockPage, "suiButton4", QStringLiteral("止移跟读(点这里)"));
    suiButton3->setProperty("tag", 0);
    suiButton4->setProperty("tag", 1);
    for (QPushButton *reading : {suiButton3, suiButton4}) {
        reading->setProperty("mxRole", QStringLiteral("reading"));
        reading->setMinimumSize(180, 36);
    }
    // These tips write their keys by hand, unlike the ones SetUpKeys builds with WithKeys.
    suiButton3->setToolTip(QStringLiteral("线式阅读（Ctrl+1）"));
    suiButton4->setToolTip(QStringLiteral("止移跟读（Ctrl+2）"));
    LbReadingSummary = MakeLabel(BlockPage, "LbReadingSummary");

    // Labels sit in column 0, and the stretch gives all the extra width to the fields in column 1.
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(10);
    auto *titleLabel = new QLabel(QStringLiteral("文章标题："), BlockPage);
    titleLabel->setBuddy(EdtTitle);
    auto *authorLabel = new QLabel(QStringLiteral("作者："), BlockPage);
    authorLabel->setBuddy(EdtAuthor);
    fields->addWidget(titleLabel, 0, 0);
    fields->addWidget(EdtTitle, 0, 1);
    fields->addWidget(authorLabel, 1, 0);
    fields->addWidget(EdtAuthor, 1, 1);
    fields->setColumnStretch(1, 1);

    auto *tools = new QHBoxLayout;
    tools->setSpacing(2);
    auto *textLabel = new QLabel(QStringLiteral("内容："), BlockPage);
    textLabel->setBuddy(MmText);
    tools->addWidget(textLabel);
    tools->addSpacing(8);
    for (QToolButton *button : {EditCutCmd, EditCopyCmd, EditPasteCmd, EditUndoCmd,
                                RzToolbarButton2, RzToolbarButton6, RzToolbarButton7}) {
        tools->addWidget(button);
    }
    // The stretch pushes the reading summary and the save button to the right end of the tools
    // row.
    tools->addStretch(1);
    tools->addWidget(LbReadingSummary);
    tools->addSpacing(12);
    tools->addWidget(suiButton1);

    // Equal stretches on both sides centre the two reading buttons, 40 pixels apart.
    auto *reading = new QHBoxLayout;
    reading->addStretch(1);
    reading->addWidget(suiButton3);
    reading->addSpacing(40);
    reading->addWidget(suiButton4);
    reading->addStretch(1);

    auto *layout = new QVBoxLayout(BlockPage);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(8);
    layout->addLayout(fields);
    layout->addLayout(tools);
    // Stretch 1 on the text alone gives it all the page's spare height; the other rows keep their
    // natural height.
    layout->addWidget(MmText, 1);
    layout->addSpacing(4);
    layout->addLayout(reading);
}

// The summary page, which CreateLayout shows first. It holds the counts, the introduction and the
// link list under three header bands.
void TMainForm::CreateMyBookPage() {
    MyBookPage = new QWidget;
    MyBookPage->setObjectName(QStringLiteral("MyBookPage"));
    LbBlockCount = MakeLabel(MyBookPage, "LbBlockCount");
    LbDirCount = MakeLabel(MyBookPage, "LbDirCount");

    IntroText = new TScrollingText(MyBookPage);
    IntroText->setObjectName(QStringLiteral("IntroText"));
    IntroText->document()->setDocumentMargin(10);
    // The page is laid out again in colours that suit the theme's ground.
    PageColours::Follow(IntroText, [this] { IntroText->setHtml(IntroductionHtml()); });

    WebBrowser1 = new QTextBrowser(MyBookPage);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // Links open in the user's web browser; the program itself fetches nothing.
    WebBrowser1->setOpenExternalLinks(true);
    // An empty source means nothing has been loaded yet, so there is nothing to reload.
    PageColours::Follow(WebBrowser1, [this] {
        if (!WebBrowser1->source().isEmpty()) {
            WebBrowser1->reload();
        }
    });

    auto *counts = new QHBoxLayout;
    counts->setContentsMargins(12, 4, 12, 4);
    counts->addWidget(new QLabel(QStringLiteral("共有文章："), MyBookPage));
    counts->addWidget(LbBlockCount);
    counts->addSpacing(48);
    counts->addWidget(new QLabel(QStringLiteral("共有书目："), MyBookPage));
    counts->addWidget(LbDirCount);
    counts->addStretch(1);

    auto *layout = new QVBoxLayout(MyBookPage);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    layout->addWidget(MakeHeader(QStringLiteral("我的书籍"), MyBookPage));
    layout->addLayout(counts);
    layout->addSpacing(6);
    layout->addWidget(MakeHeader(QStringLiteral("人生成才读书始，书中自有成功路"), MyBookPage));
    // With 3 here and 2 for the links below, the spare height is split 3 to 2 between the
    // introduction and the link list.
    layout->addWidget(IntroText, 3);
    layout->addSpacing(6);
    layout->addWidget(MakeHeader(QStringLiteral("欢迎访问以下阅读类网站"), MyBookPage));
    layout->addWidget(WebBrowser1, 2);
}

// statusBar() creates the window's bar on its first call. The date pane is added as a permanent
// widget, so it stays at the right and is not covered by temporary messages.
void TMainForm::CreateStatusBar() {
    RzStatusPane1 = new QLabel(this);
    RzStatusPane1->setObjectName(QStringLiteral("RzStatusPane1"));
    RzStatusPane1->setFixedWidth(DatePaneWidth);
    RzStatusPane1->setAlignment(Qt::AlignCenter);
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("RzStatusBar1"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(StatusBarHeight);
    bar->addPermanentWidget(RzStatusPane1);
}

// Chains the widgets pairwise: ten widgets, nine setTabOrder calls. focusNextPrevChild follows its
// own round while focus is in the tree or a page field; from the buttons or the browser it hands
// Tab to the base class, which uses this chain.
void TMainForm::SetTabOrder() {
    // One chain through the tree and every page; widgets of hidden pages are skipped.
    const QList<QWidget *> chain = {RzCheckTree1, EdtDir,     suiButton2, EdtTitle,   EdtAuthor,
                                    MmText,       suiButton1, suiButton3, suiButton4, WebBrowser1};
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        setTabOrder(chain.at(i), chain.at(i + 1));
    }
}

// Builds every component, in the order of the window from top to bottom.
void TMainForm::CreateLayout() {
    // Actions come first because the top band and the tree use them; the pages must exist before
    // RzPageControl1 adds them.
    CreateActions();
    CreateTopBand();
    CreateTree();
    CreateDirPage();
    CreateBlockPage();
    CreateMyBookPage();

    RzPageControl1 = new QStackedWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    RzPageControl1->addWidget(DirPage);
    RzPageControl1->addWidget(BlockPage);
    RzPageControl1->addWidget(MyBookPage);
    // The window opens on the summary page; the other pages are shown only after a tree choice.
    RzPageControl1->setCurrentWidget(MyBookPage);

    RzSplitter1 = new QSplitter(Qt::Horizontal, this);
    RzSplitter1->setObjectName(QStringLiteral("RzSplitter1"));
    RzSplitter1->setHandleWidth(SplitterHandleWidth);
    // Dragging the handle cannot shrink either side to nothing.
    RzSplitter1->setChildrenCollapsible(false);
    // Index 0 is the panel from CreateSearchPanel and index 1 the pages; the stretch factors and
    // sizes below refer to these indices.
    RzSplitter1->addWidget(CreateSearchPanel());
    RzSplitter1->addWidget(RzPageControl1);
    // The factors sum to 100, so a resize shares extra width 31 to 69, the same split as the
    // design widths.
    RzSplitter1->setStretchFactor(0, 31);
    RzSplitter1->setStretchFactor(1, 69);
    RzSplitter1->setSizes({TreeDesignWidth, PagesDesignWidth});
    setCentralWidget(RzSplitter1);

    // SetTabOrder comes last, because every widget in its chain must already exist.
    CreateStatusBar();
    SetTabOrder();
}
