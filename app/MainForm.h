#pragma once

#include "app/TreeNodes.h"
#include "reading/ReaderService.h"
#include "store/BlockModal.h"
#include "store/IBlockService.h"

enum class TTreeSortOrder : unsigned char;

#include <QDate>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTextBrowser;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTimer;
class QTreeWidgetItem;
class QWidget;
class TCheckCascade;
class TGlobalManager;
class TReadingRecorder;
class TReadingTexts;
class TReadingHistoryForm;
class TScrollingText;
class TTreePlace;
class TUpdateForm;

// The main window: toolbar, library tree, the three pages and the status bar.
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // The clock that the date pane reads; tests give a fixed date.
    using TClock = std::function<QDate()>;

    explicit TMainForm(TGlobalManager &settings, TClock clock = &QDate::currentDate);
    ~TMainForm() override;

    // ---- Components (named as the rest of the program refers to them) ----
    QAction *AddArticle = nullptr;
    QAction *FileToArticle = nullptr;
    QAction *DeleteArticles = nullptr;
    QAction *AddDir = nullptr;
    QAction *ExportArticles = nullptr;
    QAction *ImportArticles = nullptr;
    QAction *ShowHelpDoc = nullptr;
    QAction *ShowAboutInfo = nullptr;
    QAction *SelectTheme = nullptr;
    QAction *ComprehensionCheckAction = nullptr; // 阅读后理解测验, checked while the check is on
    QAction *ShowReadingHistory = nullptr;       // 阅读记录, Ctrl+H
    QAction *BackupLibrary = nullptr;            // 备份文章库…
    QAction *RestoreLibrary = nullptr;           // 恢复文章库…
    QAction *ShowAddArticleMenu = nullptr;
    QAction *ShowHelpMenu = nullptr;
    QAction *ExitAction = nullptr;
    QAction *SaveShown = nullptr;  // Ctrl+S: the save button of the page shown
    QAction *RenameBook = nullptr; // F2: the chosen book's name, ready to be typed over

    QMenu *PopupMenu1 = nullptr; // toolbar "添加文章" drop-down
    QMenu *PopupMenu2 = nullptr; // context menu of the tree
    QMenu *PopupMenu3 = nullptr; // toolbar "用户中心" drop-down

    QToolBar *RzToolbar1 = nullptr;
    QLabel *Image1 = nullptr; // the logo
    QSplitter *RzSplitter1 = nullptr;
    QTreeWidget *RzCheckTree1 = nullptr;
    QLineEdit *EdtSearch = nullptr;     // 查找, above the tree
    QComboBox *CbSearchScope = nullptr; // 全部 / 标题 / 作者 / 正文
    QComboBox *CbTreeSort = nullptr;    // 排序: the order of each book's articles
    QMenu *TreeColumnsMenu = nullptr;   // 显示列: the header's and the tree's menu
    QAction *ShowAuthorColumn = nullptr;
    QAction *ShowWordCountColumn = nullptr;
    QAction *ShowTimesReadColumn = nullptr;
    QStackedWidget *RzPageControl1 = nullptr;

    QWidget *DirPage = nullptr;
    QLineEdit *EdtDir = nullptr;
    QLabel *LbBlockCount2 = nullptr;
    QLabel *LbTip = nullptr;
    QPushButton *suiButton2 = nullptr; // 保存 (book name)

    QWidget *BlockPage = nullptr;
    QLineEdit *EdtTitle = nullptr;
    QLineEdit *EdtAuthor = nullptr;
    QPlainTextEdit *MmText = nullptr;
    QToolButton *EditCutCmd = nullptr;
    QToolButton *EditCopyCmd = nullptr;
    QToolButton *EditPasteCmd = nullptr;
    QToolButton *EditUndoCmd = nullptr;
    QToolButton *RzToolbarButton2 = nullptr; // 是否换行显示
    QToolButton *RzToolbarButton6 = nullptr; // 去掉空行
    QToolButton *RzToolbarButton7 = nullptr; // 统计文章字数
    QPushButton *suiButton1 = nullptr;       // 保存 (article)
    QPushButton *suiButton3 = nullptr;       // 线式阅读(点这里), tag 0
    QPushButton *suiButton4 = nullptr;       // 止移跟读(点这里), tag 1
    QLabel *LbReadingSummary = nullptr;      // 已读3次，上次 612 字/分钟

    QWidget *MyBookPage = nullptr;
    QLabel *LbBlockCount = nullptr;
    QLabel *LbDirCount = nullptr;
    TScrollingText *IntroText = nullptr;
    QTextBrowser *WebBrowser1 = nullptr;

    QLabel *RzStatusPane1 = nullptr;

    // ---- Library tree ----
    // Gives RzCheckTree1 its look, its check-box rules and its selection handler; called once,
    // right after the tree is made.
    void SetUpLibraryTree();
    // Reads the library anew and rebuilds the tree in its place: the same books expanded, the
    // same node selected (or its nearest neighbour when it is gone), the same scroll position.
    // The pages stay; ShowKeptPlace shows the page of the selection afterwards.
    void RefreshTree();
    // After a command rebuilt the tree: the page of the selected node (the summary for the
    // root or no selection); a page that shows it already stays, edits and all.
    void ShowKeptPlace();
    // Start-up on a large library: the window paints first and reads the library right after
    // (the program does this; without it the first show fills the tree before it returns).
    void SetFillAfterFirstPaint(bool after) { FFillAfterFirstPaint = after; }
    // Takes the nodes of deleted articles out of the tree in place, and the books left
    // without articles, instead of reading the library again; the place stays as a rebuild
    // keeps it.
    void DropDeletedArticles(const QList<TArticle *> &articles);
    // After an import: reads only the rows added since the tree was filled (and the Ids, for
    // the rows the import replaced) and changes the tree in place, keeping its place.
    void ReadNewArticles();
    // True once the first show has filled the tree.
    bool LibraryShown() const { return FLibraryShown; }
    void RzCheckTree1Change(QTreeWidgetItem *node);
    void ShowArticle(TArticle *article, const TLineList &lines);
    void ShowBook(TDir *book);
    void ShowLibrarySummary();
    QList<TArticle *> GetCheckedArticles() const;

    // ---- Commands ----
    void AddArticleExecute();
    void FileToArticleExecute();
    void DeleteArticlesExecute();
    void AddDirExecute();
    void ExportArticlesExecute();
    void ImportArticlesExecute();
    void RzBitBtn1Click(); // save the shown article
    void RzBitBtn3Click(); // rename the shown book
    // Starts a reading of the shown and the checked articles; the sender's tag chooses the
    // method (MainFormReading.cpp). Ctrl+1 and Ctrl+2 press the buttons while an article is
    // shown; afterwards the library tree has the keyboard focus.
    void RzBmpButton1Click(const QObject *sender);
    void EditCutCmdExecute();
    void EditCopyCmdExecute();
    void EditPasteCmdExecute();
    void EditUndoCmdExecute();
    void RzToolbarButton2Click(); // switch line wrapping
    void RzToolbarButton6Click(); // remove blank lines
    void RzToolbarButton7Click(); // word count
    // Presses the save button of the page shown: the article, or the book's name.
    void SaveShownPage();
    // Shows the chosen book (the selected one, or the book of the selected article) with its
    // name selected in the name box; Enter then renames it.
    void RenameBookExecute();
    void ShowAddArticleMenuExecute() {}
    void ShowHelpMenuExecute() {}
    void ExitActionExecute();
    // The batch import window on a book (empty: the window's book box is to be filled), on
    // the folder typed in the window or on files and folders dropped on the tree; the tree is
    // rebuilt after OK.
    void ImportTexts(const QString &book, const QStringList &dropped);
    // The package import window on a package file; the tree is rebuilt after OK.
    void ImportPackage(const QString &path);

    // ---- The "用户中心" menu and the logo (MainFormUserCenter.cpp) ----
    void ShowHelpDocExecute();
    void SelectThemeExecute();
    void ShowAboutInfoExecute();
    // Turns the comprehension check after a reading on or off, in Config.ini at once.
    void ComprehensionCheckToggled(bool on);
    void Image1Click();
    // Opens the 阅读记录 window, or brings the open one to the front with its records read
    // again.
    void ShowReadingHistoryExecute();
    // The open 阅读记录 window; null while none is open.
    TReadingHistoryForm *ReadingHistoryForm() const;
    // Writes a copy of the library to a file the user names (MainFormBackup.cpp).
    void BackupLibraryExecute();
    // Puts a backup the user chooses in place of the library, after a question; the old
    // library is kept beside it, and the tree shows the restored one.
    void RestoreLibraryExecute();

    IBlockService *BlockService() const { return FBlockService.get(); }
    TBookList *Books() const { return FBooks.get(); }
    QTreeWidgetItem *CurrentBookNode() const { return FCurrentBookNode; }
    QTreeWidgetItem *CurrentArticleNode() const { return FCurrentArticleNode; }

signals:
    // The first show has filled the tree from the library (also when reading it failed).
    void LibraryFilled();

protected:
    void showEvent(QShowEvent *event) override;
    // Asks about unsaved edits of the shown article before the window closes.
    void closeEvent(QCloseEvent *event) override;
    // Tab goes round the tree and the fields of the page shown (MainFormKeys.cpp).
    bool focusNextPrevChild(bool next) override;

private:
    void FormCreate();
    void FormShow();
    // Reads the library into the tree and shows the summary: the second half of FormShow.
    void FillLibrary();
    void FormDestroy();
    // A library that can only be read: says so once, with its path, and disables every
    // command and control that would write to it.
    void ShowReadOnlyLibrary();

    // Building the window (MainFormLayout.cpp).
    void CreateLayout();
    void CreateActions();
    void CreateTopBand();
    void CreateTree();
    void CreateDirPage();
    void CreateBlockPage();
    void CreateMyBookPage();
    void CreateStatusBar();
    void SetTabOrder();
    void ConnectHandlers();
    void ConnectUserCenter();
    // The command keys, their names in the tool tips, Enter in the book name
    // (MainFormKeys.cpp).
    void SetUpKeys();
    // Files dropped on the tree (MainFormDrop.cpp): text files and folders go to the batch
    // import of the book they were dropped on, packages to the package import.
    void SetUpFileDrop();

    // Creates the hidden update window and starts the background update check, when the
    // program has an update list address (UpdateListAddress).
    void StartUpdateCheck();

    // Seam: the article service arrives with the store.
    IBlockServicePtr CreateBlockService();

    TGlobalManager &FSettings;
    TClock FClock;
    bool FShown = false;

    std::unique_ptr<TUpdateForm> FUpdateForm;
    QPointer<TReadingHistoryForm> FReadingHistoryForm;
    IBlockServicePtr FBlockService;
    std::unique_ptr<TBookList> FBooks;
    // Books made by AddDir under names the library does not hold; the window owns them and
    // keeps them through rebuilds for the rest of the run.
    std::vector<std::unique_ptr<TDir>> FAddedDirs;
    bool FFillAfterFirstPaint = false;
    bool FLibraryShown = false;
    // The articles of a book that the tree shows, in its order: what a folded book's nodes
    // are made of.
    QList<TArticle *> ListedArticles(const TDir &book) const;
    TreeNodes::TArticleLister FListArticles;
    // Folds a collapsed book again when nothing needs its article nodes.
    void FoldIdleBook(QTreeWidgetItem *bookNode);
    // Drops the added books that the library now holds; the others lose their stored articles.
    void KeepAddedBooks();
    // Whether a book was made by AddDir (and is not one of the library's).
    bool MadeInWindow(const TDir *book) const;
    // Takes the nodes of these articles out of the tree, and the library's books left without
    // articles.
    void DropArticleNodes(const std::unordered_set<const TArticle *> &gone);
    // Adds nodes for records just filed into FBooks, a new book before the books made in the
    // window; a book made in the window of a name the library now holds goes.
    void AddArticleNodes(const QList<TArticle *> &added);
    // The end of a change in place: ticks cleared as a rebuild clears them, the place back.
    void EndTreeChange(const TTreePlace &place);
    QTreeWidgetItem *FCurrentArticleNode = nullptr;
    QTreeWidgetItem *FCurrentBookNode = nullptr;
    // The check-box rules of RzCheckTree1; owned by the tree.
    TCheckCascade *FCheckCascade = nullptr;
    // The selected node of the tree; null when nothing is selected.
    QTreeWidgetItem *SelectedNode() const;
    // The book node of the selection: the node itself, the parent of an article; else null.
    QTreeWidgetItem *ChosenBookNode() const;
    // Adds a node below a parent (unchecked; the parent's state follows), selects it and
    // shows it as a selection by the user would.
    void AddAndSelectNode(QTreeWidgetItem *parent, QTreeWidgetItem *node);
    // The node whose page is shown: the current article or book, or the root on the summary.
    QTreeWidgetItem *ShownNode() const;
    // Puts the tree's selection back on the shown node once the event that moved it is over
    // (the page did not follow the selection).
    void MarkShownNodeLater();

    // The training record (MainFormReading.cpp).
    // The comprehension check for each article read to its end, in order; a score goes to
    // that reading's record.
    void OfferComprehensionChecks(TReadingRecorder &recorder, const TReadingTexts &texts);
    // Fills the article page's line on how often and how fast the shown article was read.
    void ShowReadingSummary();
    // True while the tree handles a key: a selection made by a key keeps the focus in the
    // tree, one made by the mouse moves it to the page.
    bool FTreeKeyActive = false;

    // Saving and unsaved edits (MainFormEditing.cpp).
    // Saves the shown article as the article page's save button does; false when nothing
    // was saved (no article shown, or the question about its length was declined).
    bool SaveShownArticle();
    // The loaded article whose row the replace rule removes when this record is stored as a
    // new article; null when no loaded article is hit.
    TArticle *ReplacedArticle(const TArticle &stored) const;
    // Takes an article whose row is gone out of the tree, with its node if it has one.
    void DropArticle(TArticle *article);
    // The articles of a book that the tree still shows.
    int KeptArticleCount(const TDir &book) const;
    // Records whose nodes were dropped since the last rebuild; their books still hold them.
    std::unordered_set<const TArticle *> FDroppedArticles;
    // The shown article as the page showed it when it was filled or last saved.
    struct TShownArticle {
        QString Title;
        QString Author;
        QString Text;
    };
    TShownArticle FShownArticle;
    void RememberShownArticle();
    // True when title, author or text of the shown article differ from what was shown.
    bool ArticleEdited() const;
    // Before the shown article is left: asks about unsaved edits (保存 / 不保存 / 取消) and
    // saves them or drops them. False when the user cancelled, or chose to save and the save
    // did not happen: the article stays shown with its edits and the caller stops.
    bool LeaveShownArticle();

    // The search box (MainFormSearch.cpp).
    // The box and its scope above the tree, in one panel with the tree.
    QWidget *CreateSearchPanel();
    // Filters the tree to the articles matching the box, or clears the filter when it is empty.
    void ApplySearch();
    // Shows every node again: books named and expanded as before, the scroll position back.
    void ClearSearchFilter();
    // After the tree was rebuilt: filters the new nodes as the old ones were.
    void ForgetSearchFilter();
    // Marks the query's matches in the shown article's text; F3 and Shift+F3 go through them.
    void HighlightMatches();
    void GoToMatch(bool forward);
    // The tree's order and columns (MainFormTreeView.cpp).
    // The choice 排序, set to the stored order.
    QComboBox *CreateTreeSortChoice(QWidget *parent);
    // The columns beside the titles, their menu, and the stored choice of them.
    void SetUpTreeColumns();
    void ShowTreeColumns();
    // The title column takes the room the other columns leave, never less than a short title.
    void FitTitleColumn();
    int LeastTitleWidth() const;
    int ArticleColumnsWidth() const;
    // With columns shown, makes the tree's side of the window wide enough for them and a
    // short title (the pages give the room).
    void WidenTreeForColumns();
    TTreeSortOrder TreeSortOrder() const;
    // Puts every book's articles into the chosen order; the selection stays in view.
    void SortTree();
    // An article's record changed (a save): its columns follow, its place too.
    void ShowArticleNode(QTreeWidgetItem *articleNode);
    // The articles of a reading: their 已读 follows, and their place when sorted by it.
    void ShowArticlesRead(const QList<TArticle *> &records);

    // Builds the library's search index with a progress window when it has none, then starts
    // the catch-up.
    void BuildSearchIndexIfMissing();
    // Indexes the articles an import left out of the index, one small step per timer tick
    // while the window is idle, with a note in the status line; nothing when none is left.
    void StartIndexCatchUp();
    void IndexCatchUpStep();
    QTimer *FIndexCatchUp = nullptr;
    QLabel *LbIndexCatchUp = nullptr;
    int FIndexCatchUpDone = 0;
    struct TTreeBeforeSearch {
        bool Filtered = false;
        bool RootExpanded = true;
        int Scroll = 0;
        QSet<QString> ExpandedBooks; // folded book names
        QTreeWidgetItem *Current = nullptr;
    };
    TTreeBeforeSearch FTreeBeforeSearch;
    QTimer *FSearchDelay = nullptr;
    int FSearchShown = 0;
    QList<std::pair<int, int>> FMatches; // position and length in MmText
    int FMatchIndex = -1;
};
