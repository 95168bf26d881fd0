// The "用户中心" commands: choosing a theme, the about box, the help page, the logo, and the
// backup and restore of the library.
#include "app/AboutForm.h"
#include "app/Addresses.h"
#include "app/Application.h"
#include "app/Const.h"
#include "app/FileDialog.h"
#include "app/GlobalManager.h"
#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "app/ThemeManager.h"
#include "app/WebPage.h"
#include "store/DatabaseSetup.h"
#include "store/LibraryBackup.h"
#include "support/StoreFixture.h"
#include "support/TempAppFolder.h"
#include "util/Errors.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStringEncoder>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// A start of the program in a temporary application folder, the window shown: the settings
// first, then the window, which goes before the settings.
class TShell {
public:
    // Builds the settings first from the folder's path, then the window on a reference to them,
    // and shows it.
    explicit TShell(const TempAppFolder &folder)
        : Settings(std::make_unique<TGlobalManager>(folder.Path())),
          Form(std::make_unique<TMainForm>(*Settings)) {
        Form->show();
    }
    ~TShell() {
        Form.reset();
        Settings.reset();
    }
    TShell(const TShell &) = delete;
    TShell &operator=(const TShell &) = delete;

    // Declared before Form, so it is built first in the initializer list that hands *Settings to
    // the window. Both are public, so a test can reset them itself to imitate a restart.
    std::unique_ptr<TGlobalManager> Settings;
    std::unique_ptr<TMainForm> Form;
};

// The books and their articles as the tree shows them: "书/题".
QStringList TreeArticles(const TMainForm &form) {
    // Returns an empty list when the tree has no root item. The result is sorted, so the
    // comparisons ignore tree order.
    QStringList shown;
    const QTreeWidgetItem *root = form.RzCheckTree1->topLevelItem(0);
    for (int b = 0; root != nullptr && b < root->childCount(); ++b) {
        // Unfolds each book before its children are counted.
        TreeNodes::Unfold(root->child(b));
        for (int a = 0; a < root->child(b)->childCount(); ++a) {
            shown << root->child(b)->text(0) + u'/' + root->child(b)->child(a)->text(0);
        }
    }
    shown.sort();
    return shown;
}

// A backup of another library holding these articles of one book.
QString MakeBackup(const QString &target, const QString &book, const QStringList &titles) {
    // A separate store fixture. Each title is saved as an article whose only line is that title,
    // then the whole store is backed up to `target`.
    TStoreFixture other;
    for (const QString &title : titles) {
        TArticle article = NewLibraryArticle(book, title, QStringLiteral("佚名"));
        other.Service()->SaveNewArticle(article, TLineList::FromLines({title}));
    }
    other.Service()->Backup(target);
    return target;
}

// Falls back to a marker text when the file gives no theme, so a window's sheet can never match an
// unreadable file by accident.
QString Sheet(const QString &path) {
    return ThemeManager::ReadTheme(path).value_or(QStringLiteral("<not a theme>"));
}

// Runs the about command; `inspect` gets the box once it is up, then the box is closed by its
// "关闭" button. False when no about box came up.
bool RunAboutCommand(TMainForm &form, const std::function<void(TAboutForm &)> &inspect) {
    // The zero-delay timer fires once the event loop runs again, that is inside the about box's
    // own loop. `seen` stays false when the active modal widget is no TAboutForm.
    bool seen = false;
    QTimer::singleShot(0, &form, [&] {
        auto *about = qobject_cast<TAboutForm *>(QApplication::activeModalWidget());
        if (about == nullptr) {
            return;
        }
        seen = true;
        inspect(*about);
        QTest::mouseClick(about->suiButton1, Qt::LeftButton);
    });
    // Whatever else came up is closed, so that the test ends.
    QTimer guard;
    // The guard is a local, destroyed when this function returns, so it cannot fire into later
    // tests; after 5000 ms it closes whatever modal widget is up.
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &form, [] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    guard.start(5000);
    form.ShowAboutInfo->trigger();
    return seen;
}

} // namespace

class TestUserCenter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void selectTheme_data();
    void selectTheme();
    void themeChangeReachesLaterWindows();
    void aboutBoxShowsStoredValues_data();
    void aboutBoxShowsStoredValues();
    void aboutBoxLayout();
    void aboutLinkOpensHomePage();
    void webCommands_data();
    void webCommands();
    void comprehensionCheckSwitch();
    void backupAndRestoreFromTheMenu();
    void restoreRefusesAForeignFileWithoutAQuestion();
    void unsavedEditsAreAskedAboutFirst_data();
    void unsavedEditsAreAskedAboutFirst();

private:
    // Made fresh in init and dropped in cleanup, so each test row starts from its own temporary
    // folder.
    std::unique_ptr<TempAppFolder> FFolder;
};

// Hooks go in before any window exists, so no real message box, file dialog or browser comes up.
// The folder then gets copies of the shipped themes, the files that the rows pick.
void TestUserCenter::init() {
    TMessageBoxHook::Install();
    TFileDialogHook::Install();
    TWebPageHook::Install();
    FFolder = std::make_unique<TempAppFolder>();
    QVERIFY(FFolder->IsValid());
    FFolder->CopyThemes();
}

// Undoes init in the reverse order, dropping the folder first.
void TestUserCenter::cleanup() {
    FFolder.reset();
    TWebPageHook::Uninstall();
    TFileDialogHook::Uninstall();
    TMessageBoxHook::Uninstall();
}

void TestUserCenter::selectTheme_data() {
    QTest::addColumn<QString>("chosen");     // relative to the folder; empty: cancelled
    QTest::addColumn<QByteArray>("content"); // written to `chosen` first unless null
    QTest::addColumn<bool>("changes");

    // xpsilver is the theme in use at start, as the first comparison in selectTheme checks.
    QTest::newRow("another shipped theme") << "themes/xpblue.sui" << QByteArray() << true;
    QTest::newRow("the theme in use") << "themes/xpsilver.sui" << QByteArray() << false;
    // Only this row's content starts with the comment line that the shipped themes are taken to
    // carry; the next two rows lack it and are refused.
    QTest::newRow("a theme outside themes/")
        << "mine/warm.sui" << QByteArray("/* sui-theme 1 */\nQWidget { color: #401000; }\n")
        << true;
    QTest::newRow(".sui that is not a theme")
        << "themes/fake.sui" << QByteArray("QWidget { background: red; }\n") << false;
    QTest::newRow("empty .sui") << "themes/empty.sui" << QByteArray("") << false;
    QTest::newRow("file that is gone") << "themes/gone.sui" << QByteArray() << false;
    // An empty chosen path stands for a cancelled dialog: the queued answer is a null string.
    QTest::newRow("cancelled") << "" << QByteArray() << false;
}

void TestUserCenter::selectTheme() {
    QFETCH(QString, chosen);
    QFETCH(QByteArray, content);
    QFETCH(bool, changes);

    TShell shell(*FFolder);
    TMainForm &form = *shell.Form;
    const QString silver = FFolder->FilePath(QStringLiteral("themes/xpsilver.sui"));
    QCOMPARE(form.styleSheet(), Sheet(silver));

    // Relative names become paths inside the folder; `content` is written there first when not
    // null, as for the non-theme and empty files.
    const QString path = chosen.isEmpty() ? QString() : FFolder->FilePath(chosen);
    if (!content.isNull()) {
        FFolder->WriteFile(chosen, content);
    }
    // Whatever writes Config.ini from here on makes it come back.
    QVERIFY(QFile::remove(FFolder->FilePath(QStringLiteral("Config.ini"))));
    TFileDialogHook::QueueAnswer(path);

    QVERIFY(form.SelectTheme->isEnabled());
    form.SelectTheme->trigger();

    // Exactly one open dialog is asked for, whatever the answer, with its caption, starting
    // folder, filter and suffix.
    const auto requests = TFileDialogHook::Requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).Kind, TFileDialogHook::TKind::Open);
    QCOMPARE(requests.at(0).Caption, QStringLiteral("选择一个样式文件"));
    QCOMPARE(requests.at(0).Directory, FFolder->FilePath(QStringLiteral("themes")));
    QCOMPARE(requests.at(0).Filter, QStringLiteral("sui|*.sui"));
    QCOMPARE(requests.at(0).DefaultSuffix, QStringLiteral("sui"));

    // A refused or cancelled choice keeps silver in the window, in the settings and on disk:
    // Config.ini stays absent.
    QCOMPARE(form.styleSheet(), changes ? Sheet(path) : Sheet(silver));
    QCOMPARE(shell.Settings->ThemeFile, changes ? path : silver);
    QCOMPARE(FFolder->Exists(QStringLiteral("Config.ini")), changes);
    if (changes) {
        const QString ini = QString::fromUtf8(FFolder->ReadFile(QStringLiteral("Config.ini")));
        QVERIFY2(ini.contains(QStringLiteral("ThemeFile=") + path), qPrintable(ini));
    }
    // Nothing is ever said about the choice.
    QVERIFY(TMessageBoxHook::Shown().isEmpty());
}

void TestUserCenter::themeChangeReachesLaterWindows() {
    TShell shell(*FFolder);
    TMainForm &form = *shell.Form;
    const QString blue = FFolder->FilePath(QStringLiteral("themes/xpblue.sui"));
    TFileDialogHook::QueueAnswer(blue);
    // Choosing xpblue through the command, as a user would, before the later windows are opened.
    form.SelectTheme->trigger();
    QCOMPARE(form.styleSheet(), Sheet(blue));

    // The about box opened next, through its command, has the new look.
    QString aboutSheet;
    QVERIFY(RunAboutCommand(form, [&](TAboutForm &about) { aboutSheet = about.styleSheet(); }));
    QCOMPARE(aboutSheet, Sheet(blue));

    // A window without the settings at hand takes the theme in use.
    QCOMPARE(ThemeManager::CurrentSheet(), Sheet(blue));
    QWidget moduleWindow;
    ThemeManager::ApplyCurrentTheme(&moduleWindow);
    QCOMPARE(moduleWindow.styleSheet(), Sheet(blue));

    // The next start uses it.
    form.close();
    // Torn down in TShell's own order, window before settings, so the next start reads the
    // Config.ini that the choice wrote.
    shell.Form.reset();
    shell.Settings.reset();
    TShell next(*FFolder);
    QCOMPARE(next.Form->styleSheet(), Sheet(blue));
}

void TestUserCenter::aboutBoxShowsStoredValues_data() {
    QTest::addColumn<QByteArray>("config"); // null: no Config.ini
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("date");

    // With no Config.ini the version reads "1" and the date is empty.
    QTest::newRow("no Config.ini") << QByteArray() << "1"
                                   << "";
    QTest::newRow("as stored") << QByteArray("[Main]\r\nPubVersion=2.1.0 正式版\r\n"
                                             "AppDate=2008年11月25日\r\n")
                               << "2.1.0 正式版"
                               << "2008年11月25日";
    QTest::newRow("markup stays text")
        << QByteArray("[Main]\r\nPubVersion=<b>3</b>\r\nAppDate=<i>x</i> &amp;\r\n") << "<b>3</b>"
        << "<i>x</i> &amp;";
    QTest::newRow("present but empty") << QByteArray("[Main]\r\nPubVersion=\r\nAppDate=\r\n") << ""
                                       << "";
}

void TestUserCenter::aboutBoxShowsStoredValues() {
    QFETCH(QByteArray, config);
    QFETCH(QString, version);
    QFETCH(QString, date);

    if (!config.isNull()) {
        // Config.ini holds its text in code page 936.
        QStringEncoder toGbk("GB18030");
        FFolder->WriteFile(QStringLiteral("Config.ini"), toGbk(QString::fromUtf8(config)));
    }
    const TGlobalManager settings(FFolder->Path());
    // The labels are read before the box is shown; after showing, both must still be plain text,
    // so the markup row's tags stay visible.
    TAboutForm about(settings);
    QCOMPARE(about.RzLabel3->text(), version);
    QCOMPARE(about.RzLabel4->text(), date);
    about.show();
    QCOMPARE(about.RzLabel3->textFormat(), Qt::PlainText);
    QCOMPARE(about.RzLabel4->textFormat(), Qt::PlainText);
}

void TestUserCenter::aboutBoxLayout() {
    TShell shell(*FFolder);
    TMainForm &form = *shell.Form;
    // A normal window with a fixed geometry gives a known frame to centre against.
    form.showNormal();
    form.setGeometry(100, 100, 900, 600);

    QVERIFY(RunAboutCommand(form, [&](TAboutForm &about) {
        QCOMPARE(about.windowTitle(), QStringLiteral("关于系统"));
        QCOMPARE(about.size(), QSize(422, 343));
        QVERIFY(about.parent() == nullptr);
        QCOMPARE(about.styleSheet(), form.styleSheet());
        // Centred on the main window.
        QVERIFY(qAbs(about.geometry().center().x() - form.frameGeometry().center().x()) <= 2);
        QVERIFY(qAbs(about.geometry().center().y() - form.frameGeometry().center().y()) <= 2);

        // From top to bottom: banner, version and date, the site, the notice.
        QCOMPARE(about.Image1->geometry(), QRect(0, 0, 422, 145));
        QVERIFY(!about.Image1->pixmap().isNull());
        QVERIFY(about.RzLabel3->geometry().top() >= 145);
        QVERIFY(about.RzLabel4->geometry().left() > about.RzLabel3->geometry().right());
        QVERIFY(about.RzURLLabel1->geometry().top() > about.RzLabel3->geometry().bottom());
        QVERIFY(about.Memo1->geometry().top() > about.RzURLLabel1->geometry().bottom());
        QVERIFY(about.Memo1->geometry().bottom() < 343);
        QCOMPARE(about.RzURLLabel1->text(), QString::fromUtf8(Addresses::HomePage));
        // The address is shown whole.
        QVERIFY(about.RzURLLabel1->width() >= about.RzURLLabel1->sizeHint().width());
        QVERIFY(about.RzURLLabel1->font().underline());
        QCOMPARE(about.suiButton1->text(), QStringLiteral("关闭"));
        QVERIFY(about.Memo1->isReadOnly());
        QCOMPARE(about.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(about.Memo1->toPlainText(), TAboutForm::LegalNotice());
        // The notice is longer than its box: the scroll bar is there to be used.
        QVERIFY(about.Memo1->verticalScrollBar()->maximum() > 0);
    }));
    QVERIFY(TMessageBoxHook::Shown().isEmpty());
}

void TestUserCenter::aboutLinkOpensHomePage() {
    const TGlobalManager settings(FFolder->Path());
    TAboutForm about(settings);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // Both a click and the Space key on the focused label open the home page, so two equal entries
    // are expected.
    QTest::mouseClick(about.RzURLLabel1, Qt::LeftButton);
    about.RzURLLabel1->setFocus();
    QTest::keyClick(about.RzURLLabel1, Qt::Key_Space);
    const QUrl home(QString::fromUtf8(Addresses::HomePage));
    QCOMPARE(TWebPageHook::Opened(), (QList<QUrl>{home, home}));
    // Neither closes the box.
    QVERIFY(about.isVisible());
}

void TestUserCenter::webCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("address"); // "help" stands for the shipped page

    QTest::newRow("如何使用") << "ShowHelpDoc"
                              << "help";
    QTest::newRow("logo") << "Image1"
                          << "home";
}

void TestUserCenter::webCommands() {
    QFETCH(QString, command);
    QFETCH(QString, address);

    TShell shell(*FFolder);
    TMainForm &form = *shell.Form;
    // The logo is a label, so it is clicked; the help command is an action, so it is triggered.
    if (command == QLatin1String("Image1")) {
        QTest::mouseClick(form.Image1, Qt::LeftButton);
    } else {
        QVERIFY(form.ShowHelpDoc->isEnabled());
        form.ShowHelpDoc->trigger();
    }
    // The help page is the folder's own help/index.html opened as a local file; the logo opens the
    // home page address.
    const QUrl expected =
        address == QLatin1String("help")
            ? QUrl::fromLocalFile(FFolder->FilePath(QStringLiteral("help/index.html")))
            : QUrl(QString::fromUtf8(Addresses::HomePage));
    QCOMPARE(TWebPageHook::Opened(), QList<QUrl>{expected});
    QVERIFY(TMessageBoxHook::Shown().isEmpty());
}

void TestUserCenter::comprehensionCheckSwitch() {
    {
        // Each block is one start of the program; leaving it destroys the window and settings
        // before the next start reads Config.ini.
        TShell shell(*FFolder);
        QAction *action = shell.Form->ComprehensionCheckAction;
        QVERIFY(shell.Form->PopupMenu3->actions().contains(action));
        QCOMPARE(action->text(), QStringLiteral("阅读后理解测验"));
        QVERIFY(action->isCheckable());
        // On by default.
        QVERIFY(action->isChecked());
        action->trigger();
        QVERIFY(!action->isChecked());
        QVERIFY(!shell.Settings->ComprehensionCheck);
        // Written at once, as every setting is.
        QVERIFY(FFolder->ReadFile(QStringLiteral("Config.ini")).contains("ComprehensionCheck=0"));
    }
    {
        // The next start shows it off; turning it on again is kept as well.
        TShell shell(*FFolder);
        QAction *action = shell.Form->ComprehensionCheckAction;
        QVERIFY(!action->isChecked());
        QVERIFY(!shell.Settings->ComprehensionCheck);
        action->trigger();
        QVERIFY(shell.Settings->ComprehensionCheck);
    }
    // A fresh settings object, with no window, reads back the value the second start turned on.
    TGlobalManager settings(FFolder->Path());
    QVERIFY(settings.ComprehensionCheck);
}

void TestUserCenter::backupAndRestoreFromTheMenu() {
    TShell shell(*FFolder);
    TMainForm &form = *shell.Form;
    const QList<QAction *> menu = form.PopupMenu3->actions();
    QVERIFY(menu.contains(form.BackupLibrary) && menu.contains(form.RestoreLibrary));
    QCOMPARE(form.BackupLibrary->text(), QStringLiteral("备份文章库…"));
    QCOMPARE(form.RestoreLibrary->text(), QStringLiteral("恢复文章库…"));
    TArticle mine = NewLibraryArticle(QStringLiteral("我的书"), QStringLiteral("我的文章"),
                                      QStringLiteral("我"));
    // Saved through the window's service, then the tree is rebuilt so that it lists 我的书.
    form.BlockService()->SaveNewArticle(mine, TLineList::FromLines({QStringLiteral("正文")}));
    form.RefreshTree();

    // The backup: a save dialog on a dated name in the home folder, then a notice.
    const QString copy = FFolder->FilePath(QStringLiteral("我的备份.db"));
    TFileDialogHook::QueueAnswer(copy);
    form.BackupLibrary->trigger();
    QCOMPARE(TFileDialogHook::Requests().size(), 1);
    const TFileDialogHook::TRequest save = TFileDialogHook::Requests().first();
    QCOMPARE(save.Kind, TFileDialogHook::TKind::Save);
    // The save dialog's Directory holds the whole suggested path: the home folder plus a name
    // dated today in ISO form.
    QCOMPARE(
        save.Directory,
        QDir::home().filePath(
            QStringLiteral("明心轩文章库-%1.db").arg(QDate::currentDate().toString(Qt::ISODate))));
    QCOMPARE(TMessageBoxHook::Shown().size(), 1);
    QVERIFY2(TMessageBoxHook::Shown().first().Text.contains(QStringLiteral("文章库已备份到")),
             qPrintable(TMessageBoxHook::Shown().first().Text));
    // The written copy is put through LibraryBackup's candidate check against the live database
    // path.
    LibraryBackup::CheckCandidate(copy, DatabasePath(FFolder->Path()));

    // The restore of another library: a question naming the kept file, then the tree shows
    // the restored articles.
    const QString other =
        MakeBackup(FFolder->FilePath(QStringLiteral("别的备份.db")), QStringLiteral("唐诗"),
                   {QStringLiteral("春晓"), QStringLiteral("静夜思")});
    // Records are cleared, so Requests().first() and Shown() describe the restore alone.
    TMessageBoxHook::ClearShown();
    TFileDialogHook::ClearRecords();
    TFileDialogHook::QueueAnswer(other);
    // Yes to the question that names the file kept aside.
    TMessageBoxHook::QueueAnswer(true);
    form.RestoreLibrary->trigger();
    QCOMPARE(TFileDialogHook::Requests().first().Kind, TFileDialogHook::TKind::Open);
    const auto shown = TMessageBoxHook::Shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).Kind, TMessageBoxHook::TKind::Question);
    QVERIFY2(shown.at(0).Text.contains(QStringLiteral("会保留为 Lumo.db.")),
             qPrintable(shown.at(0).Text));
    QCOMPARE(shown.at(1).Kind, TMessageBoxHook::TKind::Notice);
    QVERIFY2(shown.at(1).Text.contains(QStringLiteral("1 本书，2 篇文章")),
             qPrintable(shown.at(1).Text));
    QCOMPARE(TreeArticles(form),
             (QStringList{QStringLiteral("唐诗/春晓"), QStringLiteral("唐诗/静夜思")}));
    // After a restore the window is back on the library page.
    QCOMPARE(form.RzPageControl1->currentWidget(), form.MyBookPage);
    QCOMPARE(form.LbBlockCount->text(), QStringLiteral("2篇"));
    const QDir db(FFolder->FilePath(QStringLiteral("db")));
    // Exactly one .bak file in db/ after the first restore: the library it replaced.
    QCOMPARE(db.entryList({QStringLiteral("*.bak")}).size(), 1);

    // Back again from the first backup; the library restored before is kept as well.
    TMessageBoxHook::ClearShown();
    TFileDialogHook::QueueAnswer(copy);
    TMessageBoxHook::QueueAnswer(true);
    form.RestoreLibrary->trigger();
    QCOMPARE(TreeArticles(form), QStringList{QStringLiteral("我的书/我的文章")});
    // The second restore adds a second .bak rather than overwriting the first.
    QCOMPARE(db.entryList({QStringLiteral("*.bak")}).size(), 2);
}

void TestUserCenter::restoreRefusesAForeignFileWithoutAQuestion() {
    TShell shell(*FFolder);
    TMainForm &form = *shell.Form;
    TArticle mine = NewLibraryArticle(QStringLiteral("我的书"), QStringLiteral("我的文章"),
                                      QStringLiteral("我"));
    form.BlockService()->SaveNewArticle(mine, TLineList::FromLines({QStringLiteral("正文")}));
    form.RefreshTree();
    // The live database's bytes are read before the attempt, to show that the refused restore
    // leaves them untouched.
    const QByteArray before = FFolder->ReadFile(QStringLiteral("db/Lumo.db"));
    const QString text = FFolder->WriteFile(QStringLiteral("笔记.db"), "不是文章库\n");

    TFileDialogHook::QueueAnswer(text);
    // A yes is queued but never asked for: only the error is shown, so exactly one message is
    // expected.
    TMessageBoxHook::QueueAnswer(true);
    form.RestoreLibrary->trigger();
    const auto shown = TMessageBoxHook::Shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().Kind, TMessageBoxHook::TKind::Error);
    QVERIFY2(shown.first().Text.contains(QStringLiteral("不是本程序的文章库")) &&
                 shown.first().Text.contains(QDir::toNativeSeparators(text)),
             qPrintable(shown.first().Text));
    QCOMPARE(FFolder->ReadFile(QStringLiteral("db/Lumo.db")), before);
    QCOMPARE(TreeArticles(form), QStringList{QStringLiteral("我的书/我的文章")});
}

void TestUserCenter::unsavedEditsAreAskedAboutFirst_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("backup") << "backup";
    QTest::newRow("restore") << "restore";
}

void TestUserCenter::unsavedEditsAreAskedAboutFirst() {
    QFETCH(QString, command);
    TShell shell(*FFolder);
    TMainForm &form = *shell.Form;
    TArticle mine =
        NewLibraryArticle(QStringLiteral("我的书"), QStringLiteral("原题"), QStringLiteral("我"));
    form.BlockService()->SaveNewArticle(mine, TLineList::FromLines({QStringLiteral("正文")}));
    form.RefreshTree();
    // The book is unfolded before its first article can be made current; the title edit then
    // leaves the article unsaved.
    TreeNodes::Unfold(form.RzCheckTree1->topLevelItem(0)->child(0));
    form.RzCheckTree1->setCurrentItem(form.RzCheckTree1->topLevelItem(0)->child(0)->child(0));
    QVERIFY(form.CurrentArticleNode() != nullptr);
    form.EdtTitle->setText(QStringLiteral("改过的题"));

    // 确定 saves the edits before the dialog comes; the dialog is then cancelled.
    TMessageBoxHook::QueueAnswer(true);
    (command == u"backup" ? form.BackupLibrary : form.RestoreLibrary)->trigger();
    QVERIFY(!TMessageBoxHook::Shown().isEmpty());
    QCOMPARE(TMessageBoxHook::Shown().first().Text, Const::Message(Const::SaveEditsQuestion));
    // One dialog request shows that the command went on after the save.
    QCOMPARE(TFileDialogHook::Requests().size(), 1);
    // The stored list, not the tree, proves that the edited title reached the library.
    const std::unique_ptr<TBookList> books = form.BlockService()->GetArticles();
    QCOMPARE(books->At(0)->Articles.At(0)->Title, QStringLiteral("改过的题"));
}

// A main of its own so that TApplication is the application object. QTEST_SET_MAIN_SOURCE_PATH
// lets Qt Test find test data relative to this source file.
int main(int argc, char *argv[]) {
    TApplication app(argc, argv);
    TestUserCenter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_user_center.moc"
