// The main window's lifecycle: what it creates when it is made, what it does when it is
// first shown, what it releases when it is destroyed, and how its commands are wired.
#include "app/MainForm.h"

#include "app/Application.h"
#include "app/Const.h"
#include "app/FirstPaint.h"
#include "app/GlobalManager.h"
#include "app/MessageBox.h"
#include "app/ThemeManager.h"
#include "app/WindowPlacement.h"
#include "store/BlockServiceImpl.h"
#include "store/DatabaseSetup.h"
#include "update/UpdateForm.h"
#include "update/UpdateListAddress.h"
#include "update/UpdateThread.h"
#include "util/Errors.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <exception>
#include <initializer_list>
#include <utility>

namespace {

const QString AppTitle = QStringLiteral("明心轩阅读器");

// Design size of the window's client area; it opens maximized.
constexpr QSize DesignSize(927, 594);
constexpr QSize MinimumSize(200, 50);

// "yyyy年M月d日 dddd": no leading zeros and the full weekday name, in Chinese whatever the
// system's locale ("星期六", never "Saturday" beside the Chinese date).
QString DateText(const QDate &date) {
    return QLocale(QLocale::Chinese, QLocale::China)
        .toString(date, QStringLiteral("yyyy年M月d日 dddd"));
}

} // namespace

TMainForm::TMainForm(TGlobalManager &settings, TClock clock)
    : FSettings(settings), FClock(std::move(clock)) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(AppTitle);
    setFont(ThemeManager::DefaultFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);
    setMinimumSize(MinimumSize);

    CreateLayout();
    // Where the window stood when it last closed; maximized at the first start.
    WindowPlacement::Restore(*this, *RzSplitter1, FSettings.Window, DesignSize);
    ConnectHandlers();
    FormCreate();
}

TMainForm::~TMainForm() {
    // The tree goes with the window's children after this body; it must not report a
    // selection change to a window that is half gone.
    RzCheckTree1->blockSignals(true);
    FormDestroy();
}

void TMainForm::ConnectHandlers() {
    // Every command runs guarded: an error it raises ends it and is reported by the
    // application's error handler, and the window goes on.
    const auto wire = [this](auto *sender, auto signal, void (TMainForm::*handler)()) {
        connect(sender, signal, this, Guarded(sender, [this, handler] { (this->*handler)(); }));
    };
    wire(AddArticle, &QAction::triggered, &TMainForm::AddArticleExecute);
    wire(FileToArticle, &QAction::triggered, &TMainForm::FileToArticleExecute);
    wire(DeleteArticles, &QAction::triggered, &TMainForm::DeleteArticlesExecute);
    wire(AddDir, &QAction::triggered, &TMainForm::AddDirExecute);
    wire(ExportArticles, &QAction::triggered, &TMainForm::ExportArticlesExecute);
    wire(ImportArticles, &QAction::triggered, &TMainForm::ImportArticlesExecute);
    wire(ShowAddArticleMenu, &QAction::triggered, &TMainForm::ShowAddArticleMenuExecute);
    wire(ShowHelpMenu, &QAction::triggered, &TMainForm::ShowHelpMenuExecute);
    wire(ExitAction, &QAction::triggered, &TMainForm::ExitActionExecute);
    ConnectUserCenter();
    SetUpKeys();
    SetUpFileDrop();

    wire(suiButton1, &QPushButton::clicked, &TMainForm::RzBitBtn1Click);
    wire(suiButton2, &QPushButton::clicked, &TMainForm::RzBitBtn3Click);
    wire(EditCutCmd, &QToolButton::clicked, &TMainForm::EditCutCmdExecute);
    wire(EditCopyCmd, &QToolButton::clicked, &TMainForm::EditCopyCmdExecute);
    wire(EditPasteCmd, &QToolButton::clicked, &TMainForm::EditPasteCmdExecute);
    wire(EditUndoCmd, &QToolButton::clicked, &TMainForm::EditUndoCmdExecute);
    wire(RzToolbarButton2, &QToolButton::clicked, &TMainForm::RzToolbarButton2Click);
    wire(RzToolbarButton6, &QToolButton::clicked, &TMainForm::RzToolbarButton6Click);
    wire(RzToolbarButton7, &QToolButton::clicked, &TMainForm::RzToolbarButton7Click);
    // The tree's selection handler is wired by SetUpLibraryTree.
    for (QPushButton *reading : {suiButton3, suiButton4}) {
        connect(reading, &QPushButton::clicked, this,
                Guarded(reading, [this, reading] { RzBmpButton1Click(reading); }));
    }
    // The way in from the keyboard: each key presses its button while an article is shown.
    const std::pair<QKeySequence, QPushButton *> readingKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_1), suiButton3},
        {QKeySequence(Qt::CTRL | Qt::Key_2), suiButton4}};
    for (const auto &[keys, reading] : readingKeys) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, button = reading] {
            if (RzPageControl1->currentWidget() == BlockPage && FCurrentArticleNode != nullptr &&
                button->isEnabled()) {
                button->click();
            }
        });
    }
}

void TMainForm::FormCreate() {
    // A settings file that cannot be read or written never stops the window: the settings
    // stay in memory and the user is told once, in a notice box.
    FSettings.SetNotify([this](const QString &message) { MessageBox::Notice(this, message); });
    FSettings.SetAppPath(QCoreApplication::applicationFilePath());
    if (FSettings.Places().IsInstalled()) {
        // The place for the user's own themes, beside the shipped ones.
        QDir().mkpath(FSettings.Places().UserThemeFolder());
    }
    FBlockService = CreateBlockService();
    StartUpdateCheck();
}

IBlockServicePtr TMainForm::CreateBlockService() {
    const QString databasePath = FSettings.Places().DatabaseFile();
    try {
        CreateDatabaseIfMissing(databasePath);
    } catch (const EMxError &error) {
        // The window still opens; every use of the library then reports its own error.
        MessageBox::Notice(this, QStringLiteral("文章库无法建立，书目和文章将无法读取和保存。\n%1")
                                     .arg(error.Message()));
    }
    return std::make_shared<TBlockServiceImpl>(databasePath, FSettings);
}

void TMainForm::StartUpdateCheck() {
    const QString address = UpdateListAddress::Get();
    if (address.isEmpty()) {
        return; // only the program itself checks: its entry point sets the address
    }
    FUpdateForm = std::make_unique<TUpdateForm>(FSettings, address);
    // The thread frees itself when it ends; the window keeps no reference to it.
    (new TUpdateThread(FUpdateForm.get()))->start(QThread::IdlePriority);
}

void TMainForm::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
        // Once the splitter has its first sizes: the tree's side is widened for its columns.
        QTimer::singleShot(0, this, [this] { WidenTreeForColumns(); });
    }
}

void TMainForm::FormShow() {
    ThemeManager::ApplyTheme(this, FSettings);
    // The pages of RzPageControl1 have no tab headers: a page changes only when code
    // selects it.
    RzStatusPane1->setText(DateText(FClock()));
    RzCheckTree1->setFocus();

    const QString sitesPage =
        PathInFolder(FSettings.Places().HelpFolder(), QStringLiteral("sites.html"));
    if (QFileInfo::exists(sitesPage)) {
        WebBrowser1->setSource(QUrl::fromLocalFile(sitesPage));
    }
    if (!FFillAfterFirstPaint) {
        FillLibrary();
        return;
    }
    // The window on the screen first: reading 100,000 headers takes longer than a user
    // waits for a window. The summary shows no counts until they are known.
    RzPageControl1->setCurrentWidget(MyBookPage);
    LbDirCount->setText(QStringLiteral("…"));
    LbBlockCount->setText(QStringLiteral("…"));
    statusBar()->showMessage(QStringLiteral("正在读取文章库……"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    AfterFirstPaint(this, [this] {
        // One turn later, so that whoever else waits for the first paint hears of it first.
        QTimer::singleShot(0, this, Guarded(this, [this] {
                               QApplication::restoreOverrideCursor();
                               statusBar()->clearMessage();
                               FillLibrary();
                           }));
    });
}

void TMainForm::FillLibrary() {
    // A library that cannot be read still leaves a complete window; the error goes on to
    // the application's handler once the rest is done.
    std::exception_ptr libraryFailure;
    try {
        BuildSearchIndexIfMissing();
        RefreshTree();
        ShowLibrarySummary();
        if (FBlockService->IsReadOnly()) {
            ShowReadOnlyLibrary();
        }
    } catch (...) {
        libraryFailure = std::current_exception();
    }
    FLibraryShown = true;
    emit LibraryFilled();
    if (libraryFailure) {
        std::rethrow_exception(libraryFailure);
    }
}

void TMainForm::ShowReadOnlyLibrary() {
    // A backup can still be made; a restore could not replace the file.
    for (QAction *writing : {AddArticle, FileToArticle, DeleteArticles, AddDir, ImportArticles,
                             ShowAddArticleMenu, RestoreLibrary}) {
        writing->setEnabled(false);
    }
    for (QWidget *writing : std::initializer_list<QWidget *>{
             suiButton1, suiButton2, EditCutCmd, EditPasteCmd, EditUndoCmd, RzToolbarButton6}) {
        writing->setEnabled(false);
    }
    // The page still shows every article, and its text can be selected and copied.
    EdtDir->setReadOnly(true);
    EdtTitle->setReadOnly(true);
    EdtAuthor->setReadOnly(true);
    MmText->setReadOnly(true);
    const QString path = QFileInfo(FSettings.Places().DatabaseFile()).absoluteFilePath();
    MessageBox::Notice(this,
                       Const::Message(Const::ReadOnlyLibrary, QDir::toNativeSeparators(path)));
}

void TMainForm::FormDestroy() {
    FSettings.SetNotify(nullptr);
    if (FShown) {
        // No box while the window goes: a failed save is told on stderr at the end.
        FSettings.SetWindowPlacement(WindowPlacement::Capture(*this, *RzSplitter1));
    }
    FBooks.reset();
    FAddedDirs.clear();
    FBlockService.reset();
    FUpdateForm.reset();
}

void TMainForm::ExitActionExecute() {
    // The window closes and the message loop ends; only unsaved edits of the shown article
    // bring a question, and a declined save keeps the window.
    if (close()) {
        QCoreApplication::quit();
    }
}
