// The application shell: the main window's start, layout, first show and end, the theme
// check, the message-box hook and the application-wide error handler.
#include "app/Application.h"
#include "app/FileDialog.h"
#include "app/GlobalManager.h"
#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "app/ScrollingText.h"
#include "app/ThemeManager.h"
#include "support/TempAppFolder.h"
#include "util/Errors.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// The default clock for TShell. It fixes the day the date pane shows, so tests that never choose a
// day can compare the pane against one known text; unwritableConfigIsReportedOnce and
// libraryThatCannotBeCreated do exactly that.
QDate FixedDay() {
    return QDate(2008, 11, 25);
}

// A start of the program in a temporary application folder: the settings first, then the
// window, which goes before the settings.
class TShell {
public:
    // Settings is declared before Form, so the initializer list builds it first and the window
    // gets a live reference to it. The clock is moved into the window. datePane passes a lambda
    // here instead of FixedDay.
    explicit TShell(const TempAppFolder &folder, TMainForm::TClock clock = &FixedDay)
        : Settings(std::make_unique<TGlobalManager>(folder.Path())),
          Form(std::make_unique<TMainForm>(*Settings, std::move(clock))) {}
    // The window is reset first, so it never outlives the settings it refers to. The settings go
    // last, and firstStartInFreshFolder reads Config.ini only after this point to find every key
    // left behind.
    ~TShell() {
        Form.reset();
        Settings.reset();
    }
    TShell(const TShell &) = delete;
    TShell &operator=(const TShell &) = delete;

    // The settings are public, so a test can change a value such as ThemeFile after construction
    // but before the first show.
    std::unique_ptr<TGlobalManager> Settings;
    std::unique_ptr<TMainForm> Form;
};

// The value of a key in an INI text; a null string when the section or key is missing.
QString IniValue(const QByteArray &ini, const QString &section, const QString &key) {
    // Holds the name of the section being read. It stays empty until the first "[...]" line, so
    // keys above any header never match a named section.
    QString current;
    const QStringList lines = QString::fromUtf8(ini).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // trimmed() also drops a trailing carriage return, so CR LF files parse the same as LF
        // files.
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Strips the brackets. For "[View]", the size is 6 and mid(1, 4) gives "View".
            current = line.mid(1, line.size() - 2);
        } else if (current == section && line.startsWith(key + QLatin1Char('='))) {
            // The match is by the prefix key plus '=', so "AppPath=/x" gives "/x" and a key such
            // as "AppPathX" does not match "AppPath". Spaces around '=' are not accepted, so
            // "AppPath = /x" is not found.
            return line.mid(key.size() + 1);
        }
    }
    // A null string, not an empty one, marks a missing key. firstStartInFreshFolder tests for it
    // with isNull().
    return QString();
}

// Lists a menu's entries by object name and writes a separator as "-". This lets
// dropDownButtons_data describe a whole menu, separators included, as one string list.
QStringList ActionNames(const QMenu *menu) {
    QStringList names;
    for (const QAction *action : menu->actions()) {
        // Separators are checked first, because they have no meaningful object name.
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    }
    return names;
}

// Returns the button the toolbar made for an action. The result is null when the action is not on
// the toolbar, so callers verify it before use.
QToolButton *ToolbarButton(const TMainForm &form, QAction *action) {
    return qobject_cast<QToolButton *>(form.RzToolbar1->widgetForAction(action));
}

// An object whose handler fails for every user event.
class TFailingObject : public QObject {
public:
    // The function is stored and called on each QEvent::User. When it throws, the exception leaves
    // event() and is left to the application object's handler.
    explicit TFailingObject(std::function<void()> fail) : FFail(std::move(fail)) {}

protected:
    bool event(QEvent *event) override {
        // Only user events fail. Every other event, including those Qt sends while the object
        // lives, goes straight to the base class.
        if (event->type() == QEvent::User) {
            FFail();
        }
        // Reached only when FFail returns normally; a thrown exception skips the base call.
        return QObject::event(event);
    }

private:
    std::function<void()> FFail;
};

} // namespace

// QtTest runs each private slot as a test function. A slot ending in _data fills rows for the slot
// of the same name, which then runs once per row. init and cleanup run before and after each of
// those runs, so every row gets a new temporary folder, a fresh message-box hook and a known
// default locale.
class TestMainForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartInFreshFolder();
    void toolbarHoldsTheCommandsInOrder();
    void commands_data();
    void commands();
    void dropDownButtons_data();
    void dropDownButtons();
    void treeContextMenu();
    void pagesHaveNoTabsAndTheirControls();
    void datePane_data();
    void datePane();
    void endsWithoutQuestion_data();
    void endsWithoutQuestion();
    void unwritableConfigIsReportedOnce();
    void libraryThatCannotBeCreated();
    void themeAcceptance_data();
    void themeAcceptance();
    void escapedExceptionIsReported_data();
    void escapedExceptionIsReported();
    void questionHookAnswers();
    void saveQuestionOnScreen_data();
    void saveQuestionOnScreen();
    void boxIsAsWideAsItsTitle_data();
    void boxIsAsWideAsItsTitle();
    void fileDialogHookAnswers();
    void dialogFilters_data();
    void dialogFilters();
    void introTextScrollsByItself();
    void toolbarToolTips_data();
    void toolbarToolTips();
    void statusBarShowsNoHints();

private:
    // The temporary application folder for the current run. It is made in init and deleted in
    // cleanup.
    std::unique_ptr<TempAppFolder> FFolder;
};

// Runs before every test function and every data row.
void TestMainForm::init() {
    // The default locale is set before any window exists, so date formatting starts from a known
    // locale. datePane overrides it per row.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The hook goes in before any window is built, because some failures, such as a database that
    // cannot be created, are reported while TShell is still being constructed.
    TMessageBoxHook::Install();
    FFolder = std::make_unique<TempAppFolder>();
    // A failed QVERIFY in init skips the test function, so no test ever runs without its folder.
    QVERIFY(FFolder->IsValid());
    // Copies the theme files, so a first start finds themes/xpsilver.sui and applies it.
    FFolder->CopyThemes();
}

// Undoes init in reverse order. The file-dialog hook is uninstalled even though only
// fileDialogHookAnswers installs it.
void TestMainForm::cleanup() {
    FFolder.reset();
    TMessageBoxHook::Uninstall();
    TFileDialogHook::Uninstall();
    // datePane changes the default locale, so it is set back to the system's for the next run.
    QLocale::setDefault(QLocale::system());
}

void TestMainForm::firstStartInFreshFolder() {
    // The folder must start with no settings file, so that everything checked below comes from
    // this start.
    QVERIFY(!FFolder->Exists(QStringLiteral("Config.ini")));
    {
        // The inner block ends the shell, and with it the settings, before Config.ini is read a
        // second time below.
        TShell shell(*FFolder);
        // Made, not shown yet: the executable's path is stored already.
        QCOMPARE(IniValue(FFolder->ReadFile(QStringLiteral("Config.ini")), QStringLiteral("Main"),
                          QStringLiteral("AppPath")),
                 QCoreApplication::applicationFilePath());
        // The database file exists right after construction, before the window is shown.
        QVERIFY(FFolder->Exists(QStringLiteral("db/Lumo.db")));

        TMainForm &form = *shell.Form;
        // The first show maximizes the window, fills the tree and applies the theme named in the
        // settings.
        form.show();
        QVERIFY(form.isMaximized());
        QCOMPARE(form.windowTitle(), QStringLiteral("明心轩阅读器"));
        QCOMPARE(form.RzPageControl1->currentWidget(), form.MyBookPage);
        QCOMPARE(form.RzCheckTree1->topLevelItemCount(), 1);
        QCOMPARE(form.RzCheckTree1->topLevelItem(0)->text(0), QStringLiteral("我的书籍"));
        // The theme file is read again to get the sheet the window should carry.
        const auto silver =
            ThemeManager::ReadTheme(FFolder->FilePath(QStringLiteral("themes/xpsilver.sui")));
        // An empty sheet would make the comparison below pass trivially, so the test first
        // requires a non-empty one.
        QVERIFY(silver.has_value() && !silver->isEmpty());
        QCOMPARE(form.styleSheet(), *silver);
        // A clean start asks and reports nothing.
        QVERIFY(TMessageBoxHook::Shown().isEmpty());
    }
    // The settings are gone last and leave every key.
    const QByteArray ini = FFolder->ReadFile(QStringLiteral("Config.ini"));
    // Each pair is a section and a key that must exist in the file the settings leave behind.
    const QList<QPair<QString, QString>> keys = {
        {QStringLiteral("Main"), QStringLiteral("AppVersion")},
        {QStringLiteral("Main"), QStringLiteral("PubVersion")},
        {QStringLiteral("Main"), QStringLiteral("AppPath")},
        {QStringLiteral("Main"), QStringLiteral("AppDate")},
        {QStringLiteral("Article"), QStringLiteral("ContentMaxWordCount")},
        {QStringLiteral("View"), QStringLiteral("ThemeFile")},
        {QStringLiteral("Block"), QStringLiteral("BlockConfig")},
        {QStringLiteral("Block"), QStringLiteral("FlashConfig")},
    };
    // QPair is std::pair in Qt 6, so a structured binding unpacks it.
    for (const auto &[section, key] : keys) {
        // The message names the missing section and key, so a failure says which one.
        QVERIFY2(!IniValue(ini, section, key).isNull(), qPrintable(section + u'/' + key));
    }
    // The theme is stored as a full path into the application folder, not as a bare file name.
    QCOMPARE(IniValue(ini, QStringLiteral("View"), QStringLiteral("ThemeFile")),
             FFolder->FilePath(QStringLiteral("themes/xpsilver.sui")));
}

void TestMainForm::toolbarHoldsTheCommandsInOrder() {
    // The window is shown so the toolbar has real buttons with their final sizes.
    TShell shell(*FFolder);
    TMainForm &form = *shell.Form;
    form.show();

    // Null stands for a spacer.
    const QList<QAction *> expected = {form.ShowAddArticleMenu,
                                       form.DeleteArticles,
                                       nullptr,
                                       form.AddDir,
                                       nullptr,
                                       form.ExportArticles,
                                       form.ImportArticles,
                                       nullptr,
                                       form.ShowReadingHistory,
                                       form.ShowHelpMenu,
                                       form.ExitAction};
    // The toolbar's actions include its separators, which the expected list marks with null.
    const QList<QAction *> actions = form.RzToolbar1->actions();
    // The sizes are compared first, so the loop below never indexes past either list.
    QCOMPARE(actions.size(), expected.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        // A separator has no button, so the button checks are skipped for it.
        if (expected.at(i) == nullptr) {
            QVERIFY2(actions.at(i)->isSeparator(), qPrintable(QString::number(i)));
            continue;
        }
        QCOMPARE(actions.at(i), expected.at(i));
        QToolButton *button = ToolbarButton(form, actions.at(i));
        QVERIFY(button != nullptr);
        // Every command button has the same fixed width of 81 pixels.
        QCOMPARE(button->width(), 81);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(!button->icon().isNull());
    }
    // The band above the pages, which holds the toolbar and the logo, is 89 pixels high.
    QCOMPARE(form.menuWidget()->height(), 89);
    // The logo sits on the right of the band, after the toolbar.
    QVERIFY(form.Image1->geometry().left() > form.RzToolbar1->geometry().right());
    QVERIFY(!form.Image1->pixmap().isNull());
}

void TestMainForm::commands_data() {
    // One row per command. The action is looked up by its object name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("enabled");
    // An empty hint in a row means the tool tip is not checked. An empty keys value means the
    // action has no shortcut.
    QTest::addColumn<QString>("keys"); // the shortcut, portable text; empty: none

    QTest::newRow("AddArticle") << "AddArticle"
                                << "添加文章"
                                << "添加文章 (Ctrl+N)" << true << "Ctrl+N";
    QTest::newRow("FileToArticle") << "FileToArticle"
                                   << "批量添加文章"
                                   << "批量添加文章 (Ctrl+Shift+I)" << true << "Ctrl+Shift+I";
    QTest::newRow("DeleteArticles") << "DeleteArticles"
                                    << "删除文章"
                                    << "删除选定的文章 (Del)" << true << "Del";
    QTest::newRow("AddDir") << "AddDir"
                            << "添加书目"
                            << "向库中添加一个书目 (Ctrl+Shift+N)" << true << "Ctrl+Shift+N";
    QTest::newRow("ExportArticles")
        << "ExportArticles"
        << "制作文章包"
        << "将选定的文章压缩到指定的一个文件中 (Ctrl+E)" << true << "Ctrl+E";
    QTest::newRow("ImportArticles") << "ImportArticles"
                                    << "导入文章包"
                                    << "从文章包中提取文章到库中 (Ctrl+I)" << true << "Ctrl+I";
    QTest::newRow("ShowHelpDoc") << "ShowHelpDoc"
                                 << "如何使用"
                                 << "" << true << "";
    QTest::newRow("ShowAboutInfo") << "ShowAboutInfo"
                                   << "关于系统"
                                   << "" << true << "";
    QTest::newRow("SelectTheme") << "SelectTheme"
                                 << "界面风格"
                                 << "" << true << "";
    QTest::newRow("ComprehensionCheckAction")
        << "ComprehensionCheckAction"
        << "阅读后理解测验"
        << "读完一篇三百字以上的文章后，用五道选词填空题检查理解" << true << "";
    QTest::newRow("BackupLibrary")
        << "BackupLibrary"
        << "备份文章库…"
        << "把整个文章库（文章、检索索引、阅读记录）复制到一个文件" << true << "";
    QTest::newRow("RestoreLibrary")
        << "RestoreLibrary"
        << "恢复文章库…"
        << "用备份文件替换当前的文章库，当前的文章库保留为 .bak 文件" << true << "";
    // The drop-down commands have no shortcut of their own; their hints name the shortcuts of the
    // commands in their menus.
    QTest::newRow("ShowAddArticleMenu")
        << "ShowAddArticleMenu"
        << "添加文章"
        << "手工录入文章或者从文件中导入文章 (Ctrl+N, Ctrl+Shift+I)" << true << "";
    QTest::newRow("ShowHelpMenu") << "ShowHelpMenu"
                                  << "用户中心"
                                  << "阅读记录、如何使用、界面风格、关于系统" << true << "";
    QTest::newRow("ShowReadingHistory")
        << "ShowReadingHistory"
        << "阅读记录"
        << "每次阅读的速度、理解成绩和进步曲线 (Ctrl+H)" << true << "Ctrl+H";
    QTest::newRow("ExitAction") << "ExitAction"
                                << "退  出"
                                << "退出 (Ctrl+Q)" << true << "Ctrl+Q";
    // SaveShown and RenameBook are checked for their shortcut only; their tool tips are left
    // unchecked.
    QTest::newRow("SaveShown") << "SaveShown"
                               << "保存"
                               << "" << true << "Ctrl+S";
    QTest::newRow("RenameBook") << "RenameBook"
                                << "修改书名"
                                << "" << true << "F2";
}

void TestMainForm::commands() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(bool, enabled);
    QFETCH(QString, keys);

    // The window is not shown. The actions, their texts and their shortcuts already exist after
    // construction.
    TShell shell(*FFolder);
    // findChild searches by object name, so each data row's name must equal the action's
    // objectName.
    const auto *action = shell.Form->findChild<QAction *>(name);
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), caption);
    // Hints are tool tips only: the status bar's left side stays empty.
    QVERIFY(action->statusTip().isEmpty());
    if (!hint.isEmpty()) {
        QCOMPARE(action->toolTip(), hint);
    }
    QCOMPARE(action->isEnabled(), enabled);
    // Portable text keeps the comparison the same on every platform. An action with no shortcut
    // gives an empty string.
    QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), keys);
}

void TestMainForm::dropDownButtons_data() {
    // The row names are the button captions. Each row gives the menu the button opens and that
    // menu's entries in order.
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<QString>("menuName");
    QTest::addColumn<QStringList>("menuActions");

    QTest::newRow("添加文章") << "ShowAddArticleMenu"
                              << "PopupMenu1" << QStringList{"AddArticle", "FileToArticle"};
    QTest::newRow("用户中心") << "ShowHelpMenu"
                              << "PopupMenu3"
                              << QStringList{"ShowReadingHistory",
                                             "-",
                                             "ShowHelpDoc",
                                             "SelectTheme",
                                             "ComprehensionCheckAction",
                                             "-",
                                             "BackupLibrary",
                                             "RestoreLibrary",
                                             "-",
                                             "ShowAboutInfo"};
}

void TestMainForm::dropDownButtons() {
    QFETCH(QString, actionName);
    QFETCH(QString, menuName);
    QFETCH(QStringList, menuActions);

    TShell shell(*FFolder);
    TMainForm &form = *shell.Form;
    form.show();
    auto *action = form.findChild<QAction *>(actionName);
    auto *menu = form.findChild<QMenu *>(menuName);
    QToolButton *button = ToolbarButton(form, action);
    QVERIFY(action && menu && button);
    // MenuButtonPopup splits the button into a face, which triggers the action, and an arrow,
    // which opens the menu.
    QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
    QCOMPARE(button->menu(), menu);
    QCOMPARE(ActionNames(menu), menuActions);

    // The face runs the action, which changes nothing and opens no menu.
    QSignalSpy triggered(action, &QAction::triggered);
    // x = 10 lies on the face, at the button's left end.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, button->height() / 2));
    QCOMPARE(triggered.count(), 1);
    QVERIFY(!menu->isVisible());
    QCOMPARE(form.RzPageControl1->currentWidget(), form.MyBookPage);
    // Triggering the face of the add-article button leaves the tree's root with no children.
    QCOMPARE(form.RzCheckTree1->topLevelItem(0)->childCount(), 0);
    QVERIFY(TMessageBoxHook::Shown().isEmpty());

    // The arrow opens the menu and runs nothing.
    bool menuOpened = false;
    // Armed before the press, because opening the menu may run the menu's own event loop. The
    // timer then fires inside that loop, records whether the menu is visible and closes it, which
    // lets the press return.
    QTimer::singleShot(100, menu, [&] {
        menuOpened = menu->isVisible();
        menu->close();
    });
    // Four pixels from the right edge lies on the arrow.
    QTest::mousePress(button, Qt::LeftButton, {},
                      QPoint(button->width() - 4, button->height() / 2));
    // QTRY_VERIFY keeps processing events until the flag is set or the default timeout ends.
    QTRY_VERIFY(menuOpened);
    // The count is still 1: the arrow opened the menu without triggering the action.
    QCOMPARE(triggered.count(), 1);
}

void TestMainForm::treeContextMenu() {
    TShell shell(*FFolder);
    const TMainForm &form = *shell.Form;
    // Seven entries: an add submenu, four commands, a separator and the columns submenu.
    const QList<QAction *> actions = form.PopupMenu2->actions();
    QCOMPARE(actions.size(), 7);
    QMenu *addMenu = actions.at(0)->menu();
    QVERIFY(addMenu != nullptr);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("添加文章"));
    // The submenu holds the same action objects as the main menu and toolbar. It does not hold
    // copies, so enabling or disabling one affects all of them.
    QCOMPARE(addMenu->actions(), (QList<QAction *>{form.AddArticle, form.FileToArticle}));
    QCOMPARE(actions.mid(1, 4), (QList<QAction *>{form.DeleteArticles, form.AddDir,
                                                  form.ExportArticles, form.ImportArticles}));
    // Below a separator, the tree's optional columns.
    QVERIFY(actions.at(5)->isSeparator());
    QCOMPARE(actions.at(6)->menu(), form.TreeColumnsMenu);
    QCOMPARE(form.TreeColumnsMenu->actions(),
             (QList<QAction *>{form.ShowAuthorColumn, form.ShowWordCountColumn,
                               form.ShowTimesReadColumn}));
    // With a custom policy the tree emits customContextMenuRequested instead of showing its own
    // menu.
    QCOMPARE(form.RzCheckTree1->contextMenuPolicy(), Qt::CustomContextMenu);
}

void TestMainForm::pagesHaveNoTabsAndTheirControls() {
    TShell shell(*FFolder);
    TMainForm &form = *shell.Form;
    form.show();
    // The page control shows no tabs; commands switch its pages.
    QVERIFY(form.findChildren<QTabBar *>().isEmpty());
    QCOMPARE(form.RzPageControl1->count(), 3);
    QCOMPARE(form.RzPageControl1->widget(0), form.DirPage);
    QCOMPARE(form.RzPageControl1->widget(1), form.BlockPage);
    QCOMPARE(form.RzPageControl1->widget(2), form.MyBookPage);

    // The small buttons above the text, left to right.
    form.RzPageControl1->setCurrentWidget(form.BlockPage);
    const QList<QToolButton *> small = {
        form.EditCutCmd,       form.EditCopyCmd,      form.EditPasteCmd,    form.EditUndoCmd,
        form.RzToolbarButton2, form.RzToolbarButton6, form.RzToolbarButton7};
    const QStringList hints = {"剪切",         "复制",     "粘贴",        "恢复",
                               "是否换行显示", "去掉空行", "统计文章字数"};
    for (qsizetype i = 0; i < small.size(); ++i) {
        QCOMPARE(small.at(i)->toolTip(), hints.at(i));
        // Each button is compared with the one before it. A strictly smaller right edge means the
        // buttons run left to right without overlap.
        if (i > 0) {
            QVERIFY(small.at(i - 1)->geometry().right() < small.at(i)->geometry().left());
        }
    }
    QCOMPARE(form.MmText->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(form.MmText->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    // The reading buttons: present, tagged, usable.
    QCOMPARE(form.suiButton3->text(), QStringLiteral("线式阅读(点这里)"));
    QCOMPARE(form.suiButton4->text(), QStringLiteral("止移跟读(点这里)"));
    // The tag property tells the two reading buttons apart: 0 and 1.
    QCOMPARE(form.suiButton3->property("tag").toInt(), 0);
    QCOMPARE(form.suiButton4->property("tag").toInt(), 1);
    QVERIFY(form.suiButton3->isEnabled());
    QVERIFY(form.suiButton4->isEnabled());
    QCOMPARE(form.suiButton1->text(), QStringLiteral("保存"));
    QCOMPARE(form.suiButton2->text(), QStringLiteral("保存"));
}

void TestMainForm::datePane_data() {
    // The expected text keeps the same pattern under every locale the rows set, and day and month
    // carry no leading zeros.
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("locale"); // the user's locale
    QTest::addColumn<QString>("text");

    QTest::newRow("Tuesday") << QDate(2008, 11, 25) << "zh_CN"
                             << "2008年11月25日 星期二";
    QTest::newRow("no leading zeros") << QDate(2009, 1, 5) << "zh_CN"
                                      << "2009年1月5日 星期一";
    // The English, German and Taiwan rows show that the pane does not follow the user's locale.
    QTest::newRow("English system") << QDate(2026, 12, 12) << "en_US"
                                    << "2026年12月12日 星期六";
    QTest::newRow("German system") << QDate(2026, 3, 1) << "de_DE"
                                   << "2026年3月1日 星期日";
    QTest::newRow("Taiwan system") << QDate(2026, 12, 12) << "zh_TW"
                                   << "2026年12月12日 星期六";
}

void TestMainForm::datePane() {
    QFETCH(QDate, day);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    // Set before the shell is built, so the window is made under this locale.
    QLocale::setDefault(QLocale(locale)); // cleanup() sets it back

    // The clock returns this row's day, captured by value.
    TShell shell(*FFolder, [day] { return day; });
    TMainForm &form = *shell.Form;
    form.show();
    QCOMPARE(form.RzStatusPane1->text(), text);
    // The pane has a fixed width of 189 pixels and sits in the window's status bar.
    QCOMPARE(form.RzStatusPane1->width(), 189);
    QCOMPARE(form.RzStatusPane1->parentWidget(), form.statusBar());
}

void TestMainForm::endsWithoutQuestion_data() {
    // The two ways to end the program: the exit command, or closing the window directly.
    QTest::addColumn<bool>("byExitCommand");
    QTest::newRow("退  出") << true;
    QTest::newRow("close button") << false;
}

void TestMainForm::endsWithoutQuestion() {
    QFETCH(bool, byExitCommand);

    TShell shell(*FFolder);
    TMainForm &form = *shell.Form;
    form.show();
    // Deferred by a zero timer, so the exit happens while exec() below is running and can end that
    // loop.
    QTimer::singleShot(0, &form, [&] {
        if (byExitCommand) {
            form.ExitAction->trigger();
        } else {
            form.close();
        }
    });
    // A loop that does not end is ended by this timer, with another code.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
    guard.start(5000);
    // 0 means the program's own ending stopped the loop, not the guard.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!form.isVisible());
    // Ending asks no question.
    QVERIFY(TMessageBoxHook::Shown().isEmpty());
}

void TestMainForm::unwritableConfigIsReportedOnce() {
    // A folder where Config.ini should be: no settings file can be written.
    QVERIFY(QDir(FFolder->Path()).mkdir(QStringLiteral("Config.ini")));
    TShell shell(*FFolder);
    shell.Form->show();

    const auto shown = TMessageBoxHook::Shown();
    // Exactly one notice, even after the window is shown.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).Kind, TMessageBoxHook::TKind::Notice);
    QVERIFY2(shown.at(0).Text.contains(QStringLiteral("Config.ini")), qPrintable(shown.at(0).Text));
    QVERIFY(shell.Form->isVisible());
    // After the notice the window still shows the date.
    QCOMPARE(shell.Form->RzStatusPane1->text(), QStringLiteral("2008年11月25日 星期二"));
}

void TestMainForm::libraryThatCannotBeCreated() {
    // A file where the db folder should be: the database cannot be made.
    FFolder->WriteFile(QStringLiteral("db"), "not a folder");
    TShell shell(*FFolder);
    // The first notice appears during construction, before any show, and names the database file.
    auto shown = TMessageBoxHook::Shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).Kind, TMessageBoxHook::TKind::Notice);
    QVERIFY2(shown.at(0).Text.contains(QStringLiteral("Lumo.db")), qPrintable(shown.at(0).Text));

    // The window still opens completely; reading the library fails and is reported.
    TMainForm &form = *shell.Form;
    form.show();
    QVERIFY(form.isVisible());
    QCOMPARE(form.RzStatusPane1->text(), QStringLiteral("2008年11月25日 星期二"));
    QCOMPARE(form.RzPageControl1->currentWidget(), form.MyBookPage);
    shown = TMessageBoxHook::Shown();
    // The first show tries to fill the tree from the database, and that failure adds a second box,
    // an error.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).Kind, TMessageBoxHook::TKind::Error);

    // A command that needs the library fails, is reported, and the window goes on.
    // (Renaming the new, empty book is the window's own business and needs no library.)
    form.AddDir->trigger();
    QCOMPARE(form.RzPageControl1->currentWidget(), form.DirPage);
    // Saving on the book page adds no box; see the comment above.
    QTest::mouseClick(form.suiButton2, Qt::LeftButton);
    QCOMPARE(TMessageBoxHook::Shown().size(), 2);
    form.AddArticle->trigger();
    shown = TMessageBoxHook::Shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(2).Kind, TMessageBoxHook::TKind::Error);
    // The error's details name the failing command, so the report says where it came from.
    QVERIFY2(shown.at(2).Details.contains(QStringLiteral("AddArticle")),
             qPrintable(shown.at(2).Details));
    // The exit command still works after the earlier failures.
    form.ExitAction->trigger();
    QVERIFY(!form.isVisible());
}

void TestMainForm::themeAcceptance_data() {
    // A null content means no file is written at all. An empty one means an empty file.
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("sheet");

    // The first line must be exactly the signature line, and what follows it becomes the sheet.
    // Here the sheet is the second line with its newline.
    QTest::newRow("theme") << QByteArray("/* sui-theme 1 */\nQLabel { color: #123456; }\n") << true
                           << "QLabel { color: #123456; }\n";
    QTest::newRow("CR LF") << QByteArray("/* sui-theme 1 */\r\nQLabel { color: red; }") << true
                           << "QLabel { color: red; }";
    QTest::newRow("signature only") << QByteArray("/* sui-theme 1 */") << true << "";
    QTest::newRow("no file") << QByteArray() << false << "";
    QTest::newRow("empty file") << QByteArray("") << false << "";
    QTest::newRow("other first line")
        << QByteArray("/* sui-theme 2 */\nQLabel { color: red; }") << false << "";
    QTest::newRow("signature on the second line")
        << QByteArray("\n/* sui-theme 1 */\nQLabel { color: red; }") << false << "";
    QTest::newRow("more on the signature line")
        << QByteArray("/* sui-theme 1 */ QLabel { color: red; }") << false << "";
    // A byte-order mark before the signature makes the first line differ, so the file is refused.
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBF/* sui-theme 1 */\nQLabel { color: red; }") << false << "";
}

void TestMainForm::themeAcceptance() {
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    QFETCH(QString, sheet);

    // A null content leaves the path pointing at a file that is never written.
    const QString path = content.isNull()
                             ? FFolder->FilePath(QStringLiteral("themes/absent.sui"))
                             : FFolder->WriteFile(QStringLiteral("themes/probe.sui"), content);
    QCOMPARE(ThemeManager::IsThemeFile(path), accepted);

    // A window keeps its look when the file is refused.
    QWidget window;
    const QString before = QStringLiteral("QWidget { background: white; }");
    window.setStyleSheet(before);
    // ApplyThemeFile returns the same answer as IsThemeFile and leaves the widget's sheet
    // untouched when it refuses the file.
    QCOMPARE(ThemeManager::ApplyThemeFile(&window, path), accepted);
    QCOMPARE(window.styleSheet(), accepted ? sheet : before);

    // The main window applies the settings' theme at its first show, silently.
    TShell shell(*FFolder);
    // Set after construction but before the first show, because the theme is applied at the first
    // show.
    shell.Settings->ThemeFile = path;
    shell.Form->show();
    // A refused theme leaves the main window with no sheet and shows no box.
    QCOMPARE(shell.Form->styleSheet(), accepted ? sheet : QString());
    QVERIFY(TMessageBoxHook::Shown().isEmpty());
}

void TestMainForm::escapedExceptionIsReported_data() {
    // kind picks what is thrown: 0 an EDatabaseError, 1 a standard exception, anything else an
    // int. type is the name the report's details must contain.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("type");

    QTest::newRow("program error") << 0 << "文章库无法打开"
                                   << "EDatabaseError";
    QTest::newRow("standard exception") << 1 << "disk full"
                                        << "std::runtime_error";
    QTest::newRow("anything else") << 2 << "未知错误"
                                   << "int";
}

void TestMainForm::escapedExceptionIsReported() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, type);

    const auto fail = [kind, message] {
        switch (kind) {
        case 0:
            throw EDatabaseError(message);
        case 1:
            throw std::runtime_error(message.toStdString());
        default:
            // Something that is not an exception class, to check the handler's catch-all case.
            throw 42;
        }
    };
    // The details of the most recently recorded box.
    const auto lastDetails = [] {
        return TMessageBoxHook::Shown().constLast().Details;
    };

    // A failing event handler: the application object catches it.
    TFailingObject receiver(fail);
    receiver.setObjectName(QStringLiteral("FailingObject"));
    QEvent event(QEvent::User);
    // The test expects sendEvent to return false when the handler has thrown.
    QVERIFY(!QCoreApplication::sendEvent(&receiver, &event));
    auto shown = TMessageBoxHook::Shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).Kind, TMessageBoxHook::TKind::Error);
    QCOMPARE(shown.at(0).Text, message);
    QVERIFY2(lastDetails().contains(type), qPrintable(lastDetails()));
    // The details name the receiver by its class and object name, and name the event type.
    QVERIFY2(lastDetails().contains(QStringLiteral("QObject \"FailingObject\"")),
             qPrintable(lastDetails()));
    QVERIFY2(lastDetails().contains(QStringLiteral("User")), qPrintable(lastDetails()));

    // A failing command run by a click: reported where it is connected.
    QPushButton button(QStringLiteral("go"));
    button.setObjectName(QStringLiteral("FailingButton"));
    // Guarded wraps fail and ties it to the button, so the report names the button as the place it
    // ran.
    connect(&button, &QPushButton::clicked, &button, Guarded(&button, fail));
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(TMessageBoxHook::Shown().size(), 2);
    QCOMPARE(TMessageBoxHook::Shown().at(1).Text, message);
    QVERIFY2(lastDetails().contains(type), qPrintable(lastDetails()));
    QVERIFY2(lastDetails().contains(QStringLiteral("QPushButton \"FailingButton\"")),
             qPrintable(lastDetails()));

    // The program goes on: a failure in a timer's handler is reported too, and later events
    // are handled as usual.
    QTimer::singleShot(0, &button, fail);
    // Waits, because the timer fires only once events are processed.
    QTRY_COMPARE(TMessageBoxHook::Shown().size(), 3);
    QCOMPARE(TMessageBoxHook::Shown().at(2).Text, message);
    // A second click is reported again: the connection survives a failure.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(TMessageBoxHook::Shown().size(), 4);
    bool handled = false;
    // A timer set after the failures still runs.
    QTimer::singleShot(0, &button, [&handled] { handled = true; });
    QTRY_VERIFY(handled);
}

void TestMainForm::questionHookAnswers() {
    // Answers are taken in the order they were queued: the first Ask gets true, the second false.
    TMessageBoxHook::QueueAnswer(true);
    TMessageBoxHook::QueueAnswer(false);
    QVERIFY(MessageBox::Ask(nullptr, QStringLiteral("一")));
    QVERIFY(!MessageBox::Ask(nullptr, QStringLiteral("二")));
    // Nothing queued: the cautious answer.
    QVERIFY(!MessageBox::Ask(nullptr, QStringLiteral("三")));
    MessageBox::Notice(nullptr, QStringLiteral("四"));

    const auto shown = TMessageBoxHook::Shown();
    QCOMPARE(shown.size(), 4);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(shown.at(i).Kind, TMessageBoxHook::TKind::Question);
    }
    QCOMPARE(shown.at(3).Kind, TMessageBoxHook::TKind::Notice);
    QCOMPARE(shown.at(3).Text, QStringLiteral("四"));

    // The three-way question: yes saves, no drops, the cancel (also nothing queued) stays.
    TMessageBoxHook::ClearShown();
    TMessageBoxHook::QueueAnswer(true);
    TMessageBoxHook::QueueAnswer(false);
    TMessageBoxHook::QueueAnswer(TMessageBoxAnswer::Cancel());
    QCOMPARE(MessageBox::AskToSave(nullptr, QStringLiteral("五")), MessageBox::TSaveChoice::Save);
    QCOMPARE(MessageBox::AskToSave(nullptr, QStringLiteral("五")),
             MessageBox::TSaveChoice::Discard);
    QCOMPARE(MessageBox::AskToSave(nullptr, QStringLiteral("五")), MessageBox::TSaveChoice::Cancel);
    // With nothing queued, AskToSave returns Cancel.
    QCOMPARE(MessageBox::AskToSave(nullptr, QStringLiteral("五")), MessageBox::TSaveChoice::Cancel);
    // All four questions are recorded, including the one that found no answer queued.
    QCOMPARE(TMessageBoxHook::Shown().size(), 4);
    QCOMPARE(TMessageBoxHook::Shown().at(0).Kind, TMessageBoxHook::TKind::SaveQuestion);
}

namespace {

// Runs an action on the next modal box once it is open (the real box: no hook installed).
void OnNextBox(std::function<void(QWidget *)> act) {
    // Made on the heap, because it must keep polling after OnNextBox returns, while the caller
    // sits in the box's own modal loop.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        // Both checks are needed, so the action runs on a box that is already showing.
        if (QWidget *box = QApplication::activeModalWidget(); box != nullptr && box->isVisible()) {
            // The timer is stopped before the action, so the action runs once even if it processes
            // events itself.
            poll->stop();
            poll->deleteLater();
            act(box);
        }
    });
    poll->start();
}

// Returns the first button whose text matches exactly, or null when the box has none.
QPushButton *ButtonOf(QWidget *box, const QString &text) {
    const QList<QPushButton *> buttons = box->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

void TestMainForm::saveQuestionOnScreen_data() {
    QTest::addColumn<QString>("how"); // a button's text, or Esc, Enter, close
    // The choice is stored as an int, which QFETCH can read without registering the enum.
    QTest::addColumn<int>("choice");  // MessageBox::TSaveChoice

    QTest::newRow("保存") << "保存" << int(MessageBox::TSaveChoice::Save);
    QTest::newRow("不保存") << "不保存" << int(MessageBox::TSaveChoice::Discard);
    QTest::newRow("取消") << "取消" << int(MessageBox::TSaveChoice::Cancel);
    QTest::newRow("Esc") << "Esc" << int(MessageBox::TSaveChoice::Cancel);
    QTest::newRow("the box closed") << "close" << int(MessageBox::TSaveChoice::Cancel);
    // Enter presses the default button, which saves.
    QTest::newRow("Enter saves") << "Enter" << int(MessageBox::TSaveChoice::Save);
}

void TestMainForm::saveQuestionOnScreen() {
    QFETCH(QString, how);
    QFETCH(int, choice);
    // The hook is removed, so the real box appears and real keys and buttons decide the answer.
    TMessageBoxHook::Uninstall();

    QStringList buttons;
    QString caption;
    // Armed before AskToSave, which blocks in the box's loop; the poll timer fires inside that
    // loop.
    OnNextBox([&](QWidget *box) {
        caption = box->windowTitle();
        // The buttons are checked in a fixed order, so the comparison below also catches a missing
        // one.
        for (const QString &text : QStringList{"保存", "不保存", "取消"}) {
            if (ButtonOf(box, text) != nullptr) {
                buttons << text;
            }
        }
        if (how == QLatin1String("Esc")) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (how == QLatin1String("Enter")) {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (how == QLatin1String("close")) {
            box->close();
        } else {
            // Row texts always name an existing button; the other row values are handled above.
            ButtonOf(box, how)->click();
        }
    });
    const MessageBox::TSaveChoice answer =
        MessageBox::AskToSave(nullptr, QStringLiteral("文章已修改，是否保存？"));
    QCOMPARE(int(answer), choice);
    QCOMPARE(caption, QStringLiteral("信息"));
    QCOMPARE(buttons, (QStringList{"保存", "不保存", "取消"}));
}

void TestMainForm::boxIsAsWideAsItsTitle_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("notice") << "notice";
    QTest::newRow("question") << "question";
    QTest::newRow("save question") << "save";
    QTest::newRow("error") << "error";
}

void TestMainForm::boxIsAsWideAsItsTitle() {
    QFETCH(QString, kind);
    TMessageBoxHook::Uninstall();
    // The window system writes the program's name after the box's own title.
    const QString name = QGuiApplication::applicationDisplayName();
    // A long display name makes the title wider than the short text the box holds.
    QGuiApplication::setApplicationDisplayName(
        QStringLiteral("明心轩阅读器 · 快速阅读训练与文章库"));

    int boxWidth = 0;
    int titleWidth = 0;
    OnNextBox([&](QWidget *box) {
        // The title as the window system shows it: the box's own title, an em dash, then the
        // display name.
        const QString shownTitle = box->windowTitle() + QStringLiteral(" \u2014 ") +
                                   QGuiApplication::applicationDisplayName();
        boxWidth = box->width();
        // Measured with the box's own font, so the comparison uses the same units as the box
        // width.
        titleWidth = QFontMetrics(box->font()).horizontalAdvance(shownTitle);
        box->close();
    });
    // A short text, so that only the title can make the box wide.
    if (kind == QLatin1String("notice")) {
        MessageBox::Notice(nullptr, QStringLiteral("好"));
    } else if (kind == QLatin1String("question")) {
        MessageBox::Ask(nullptr, QStringLiteral("好"));
    } else if (kind == QLatin1String("save")) {
        MessageBox::AskToSave(nullptr, QStringLiteral("好"));
    } else {
        MessageBox::Error(nullptr, QStringLiteral("好"));
    }
    // Restored before the checks, so a failing check cannot leave the long name for later tests.
    QGuiApplication::setApplicationDisplayName(name);
    // A width of zero would mean the callback never ran.
    QVERIFY(titleWidth > 0);
    QVERIFY2(boxWidth >= titleWidth,
             qPrintable(QStringLiteral("%1 < %2").arg(boxWidth).arg(titleWidth)));
}

void TestMainForm::fileDialogHookAnswers() {
    TFileDialogHook::Install();
    // Queued answers are handed out in order, one per dialog.
    TFileDialogHook::QueueAnswer(QStringLiteral("/tmp/a.eap"));
    QCOMPARE(FileDialog::GetSaveFileName(nullptr, QStringLiteral("保存"), QStringLiteral("/tmp"),
                                         QStringLiteral("文章包 (*.eap)|*.eap"),
                                         QStringLiteral("eap")),
             QStringLiteral("/tmp/a.eap"));
    // Nothing queued: the user cancelled.
    QVERIFY(FileDialog::GetExistingDirectory(nullptr, QStringLiteral("请选择文件所在的书目"),
                                             QStringLiteral("/tmp"))
                .isEmpty());

    // Every request is recorded with its kind, caption, filter and default suffix.
    const auto requests = TFileDialogHook::Requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).Kind, TFileDialogHook::TKind::Save);
    QCOMPARE(requests.at(0).Filter, QStringLiteral("文章包 (*.eap)|*.eap"));
    QCOMPARE(requests.at(0).DefaultSuffix, QStringLiteral("eap"));
    QCOMPARE(requests.at(1).Kind, TFileDialogHook::TKind::Directory);
    QCOMPARE(requests.at(1).Caption, QStringLiteral("请选择文件所在的书目"));
}

void TestMainForm::dialogFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qtFilter");

    // Each filter is a description and a pattern list separated by '|'. For "sui|*.sui", the
    // pattern goes into parentheses after the description: "sui (*.sui)".
    QTest::newRow("bare pattern") << "sui|*.sui"
                                  << "sui (*.sui)";
    // A description that already ends with its pattern keeps it as it is, without repeating it.
    QTest::newRow("pattern in the description") << "文章包 (*.eap)|*.eap"
                                                << "文章包 (*.eap)";
    // The '|' separated items pair up as description and patterns. Within a pair, ';' becomes a
    // space, and the pairs are joined with ";;".
    QTest::newRow("two filters, two patterns") << "文本|*.txt;*.TXT|全部|*.*"
                                               << "文本 (*.txt *.TXT);;全部 (*.*)";
    QTest::newRow("none") << ""
                          << "";
}

void TestMainForm::dialogFilters() {
    QFETCH(QString, filter);
    QFETCH(QString, qtFilter);
    QCOMPARE(FileDialog::ToQtFilter(filter), qtFilter);
}

void TestMainForm::introTextScrollsByItself() {
    TScrollingText text;
    // Placed away from where the pointer is likely to be, so a real pointer does not pause the
    // scrolling.
    text.setGeometry(400, 400, 200, 80); // away from the pointer
    // Sixty lines, far more than an 80-pixel-high widget shows, so there is room to scroll.
    text.setPlainText(QString(QStringLiteral("快速阅读\n")).repeated(60));
    text.SetSpeed(4, 5);
    // Nothing scrolls until the widget is shown.
    QVERIFY(!text.IsScrolling());
    text.show();
    QVERIFY(text.IsScrolling());
    // Waits until the scroll position moves past the top.
    QTRY_VERIFY(text.verticalScrollBar()->value() > 0);

    // It holds still under the pointer and while hidden.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(405, 405));
    QApplication::sendEvent(&text, &enter);
    QVERIFY(!text.IsScrolling());
    // Leaving resumes the scrolling.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&text, &leave);
    QVERIFY(text.IsScrolling());
    // Hiding stops the scrolling.
    text.hide();
    QVERIFY(!text.IsScrolling());
}

void TestMainForm::toolbarToolTips_data() {
    QTest::addColumn<QString>("actionName");
    // An empty tip means no tip is shown, compared as an empty string.
    QTest::addColumn<QString>("tip"); // empty: no tip at all

    QTest::newRow("添加文章") << "ShowAddArticleMenu"
                              << "手工录入文章或者从文件中导入文章 (Ctrl+N, Ctrl+Shift+I)";
    QTest::newRow("删除文章") << "DeleteArticles"
                              << "删除选定的文章 (Del)";
    QTest::newRow("添加书目") << "AddDir"
                              << "向库中添加一个书目 (Ctrl+Shift+N)";
    QTest::newRow("制作文章包") << "ExportArticles"
                                << "将选定的文章压缩到指定的一个文件中 (Ctrl+E)";
    QTest::newRow("导入文章包") << "ImportArticles"
                                << "从文章包中提取文章到库中 (Ctrl+I)";
    QTest::newRow("阅读记录") << "ShowReadingHistory"
                              << "每次阅读的速度、理解成绩和进步曲线 (Ctrl+H)";
    QTest::newRow("用户中心") << "ShowHelpMenu"
                              << "阅读记录、如何使用、界面风格、关于系统";
    QTest::newRow("退  出, its key") << "ExitAction"
                                     << "退出 (Ctrl+Q)";
}

void TestMainForm::toolbarToolTips() {
    QFETCH(QString, actionName);
    QFETCH(QString, tip);

    TShell shell(*FFolder);
    TMainForm &form = *shell.Form;
    form.show();
    // Waits until the window is on screen, so tool tips can appear at real global positions.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *action = form.findChild<QAction *>(actionName);
    QToolButton *button = ToolbarButton(form, action);
    QVERIFY(button != nullptr);

    // What the pointer resting on the button shows; once more after the action changed,
    // which makes the button take the action's texts again.
    for (int round = 0; round < 2; ++round) {
        QToolTip::hideText();
        // The previous tip must be gone, so that isVisible below reflects this round's event only.
        QTRY_VERIFY(!QToolTip::isVisible());
        const QPoint inside(button->width() / 2, button->height() / 2);
        // A tool-tip request at the button's centre, as the pointer resting there would send.
        QHelpEvent help(QEvent::ToolTip, inside, button->mapToGlobal(inside));
        QApplication::sendEvent(button, &help);
        // No visible tip counts as an empty text, which matches the empty-tip rows.
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tip);
        action->setEnabled(!action->isEnabled());
        action->setEnabled(!action->isEnabled());
    }
    QToolTip::hideText();
}

void TestMainForm::statusBarShowsNoHints() {
    TShell shell(*FFolder);
    TMainForm &form = *shell.Form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QStatusBar *bar = form.statusBar();

    // The pointer entering every toolbar button, and every command as a menu shows it.
    const QList<QToolButton *> buttons = form.RzToolbar1->findChildren<QToolButton *>();
    // A lower bound, not an exact count, since the toolbar may hold other tool buttons besides the
    // commands.
    QVERIFY(buttons.size() >= 7);
    for (QToolButton *button : buttons) {
        const QPointF inside(button->width() / 2.0, button->height() / 2.0);
        // A status tip is shown when the pointer enters a widget, so an enter event is sent to
        // every button.
        QEnterEvent enter(inside, inside, button->mapToGlobal(inside));
        QApplication::sendEvent(button, &enter);
        QVERIFY2(bar->currentMessage().isEmpty(), qPrintable(button->objectName()));
    }
    const QList<QAction *> actions = form.findChildren<QAction *>();
    for (QAction *action : actions) {
        // Shows the status tip as a menu does when the command is highlighted; an empty tip leaves
        // the bar empty.
        action->showStatusText(&form);
        QVERIFY2(bar->currentMessage().isEmpty(), qPrintable(action->objectName()));
    }
}

// The test builds the application itself instead of using QTEST_MAIN.
int main(int argc, char *argv[]) {
    // The application's own object, so that its error handler is the one under test.
    TApplication app(argc, argv);
    TestMainForm test;
    // Records this source's directory for QtTest's lookup of test data files.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_mainform.moc"
