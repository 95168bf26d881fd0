// Starting the program where its files are in trouble: a settings file that is a named pipe,
// and an application folder on a full disk. The window always opens, says what is wrong
// once, and leaves every file as it was.
#include "app/Application.h"
#include "app/GlobalManager.h"
#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "store/BlockServiceImpl.h"
#include "store/DatabaseSetup.h"
#include "support/FullDisk.h"
#include "support/TempAppFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

QDate FixedDay() {
    return QDate(2008, 11, 25);
}

// The program's start on an application folder: the settings, then the window, shown.
class TStart {
public:
    explicit TStart(const QString &appDir)
        : Settings(std::make_unique<TGlobalManager>(appDir)),
          Form(std::make_unique<TMainForm>(*Settings, &FixedDay)) {
        Form->show();
    }
    ~TStart() {
        Form.reset();
        Settings.reset();
    }
    TStart(const TStart &) = delete;
    TStart &operator=(const TStart &) = delete;

    // The articles the tree shows, over all books (each expanded).
    int ArticleNodes() const {
        int count = 0;
        const QTreeWidgetItem *root = Form->RzCheckTree1->topLevelItem(0);
        for (int i = 0; root != nullptr && i < root->childCount(); ++i) {
            TreeNodes::Unfold(root->child(i));
            count += root->child(i)->childCount();
        }
        return count;
    }

    std::unique_ptr<TGlobalManager> Settings;
    std::unique_ptr<TMainForm> Form;
};

QByteArray ReadBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool IsFifo(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

QString Texts(const QList<TMessageBoxShown> &shown) {
    QStringList texts;
    for (const TMessageBoxShown &box : shown) {
        texts << box.Text;
    }
    return texts.join(QStringLiteral(" | "));
}

} // namespace

class TestStartProblems : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void settingsFileIsANamedPipe();
    void startOnAFullDisk();
};

void TestStartProblems::init() {
    TMessageBoxHook::Install();
}

void TestStartProblems::cleanup() {
    TMessageBoxHook::Uninstall();
}

void TestStartProblems::settingsFileIsANamedPipe() {
    TempAppFolder folder;
    QVERIFY(folder.IsValid());
    folder.CopyThemes();
    const QString config = folder.FilePath(QStringLiteral("Config.ini"));
    QCOMPARE(::mkfifo(QFile::encodeName(config).constData(), 0600), 0);
    {
        // Nothing writes to the pipe: a start that waited on it would never get here.
        TStart start(folder.Path());
        QVERIFY(start.Form->isVisible());
        const auto shown = TMessageBoxHook::Shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).Kind, TMessageBoxHook::TKind::Notice);
        QCOMPARE(shown.at(0).Text,
                 QStringLiteral("无法读取设置文件 %1：它是一个命名管道，不是普通文件。"
                                "\n本次运行使用默认设置，设置不会保存到这个文件。")
                     .arg(config));
        QCOMPARE(start.Settings->ThemeFile, folder.FilePath(QStringLiteral("themes/xpsilver.sui")));
        // A change of setting is kept for the run and told no more.
        start.Settings->SetThemeFile(folder.FilePath(QStringLiteral("themes/xpsilver.sui")) +
                                     QStringLiteral("x"));
        QCOMPARE(TMessageBoxHook::Shown().size(), 1);
    }
    // The pipe is still a pipe after the last save at the end.
    QVERIFY(IsFifo(config));
}

void TestStartProblems::startOnAFullDisk() {
    TFullDisk disk(2 * 1024 * 1024);
    if (!disk.IsValid()) {
        QSKIP(qPrintable(disk.SkipReason()));
    }
    const QString appDir = disk.Path();
    const QString databasePath = DatabasePath(appDir);
    {
        // A first run leaves settings and a library of three articles.
        TStart first(appDir);
        CreateDatabaseIfMissing(databasePath);
        TBlockServiceImpl service(databasePath, *first.Settings);
        for (const QString &title :
             {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}) {
            TArticle article = NewLibraryArticle(QStringLiteral("书"), title, QString());
            service.SaveNewArticle(article, TLineList::FromStoredText(QStringLiteral("正文")));
        }
    }
    const QString config = disk.FilePath(QStringLiteral("Config.ini"));
    const QByteArray settings = ReadBytes(config);
    const QByteArray library = ReadBytes(databasePath);
    QVERIFY(!settings.isEmpty());
    // The program moved: the next start stores its new path and so writes the settings at once.
    {
        const qsizetype at = settings.indexOf("AppPath=");
        QVERIFY(at > 0);
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings.left(at) + "AppPath=/opt/old/mxreader" +
                   settings.mid(settings.indexOf('\r', at)));
    }
    const QByteArray settingsBefore = ReadBytes(config);
    TMessageBoxHook::ClearShown();

    disk.Fill();
    {
        TStart start(appDir);
        QVERIFY(start.Form->isVisible());
        const auto shown = TMessageBoxHook::Shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).Kind, TMessageBoxHook::TKind::Notice);
        QVERIFY2(shown.at(0).Text.startsWith(
                     QStringLiteral("设置没有保存：写 %1 失败：磁盘空间不足。").arg(config)),
                 qPrintable(Texts(shown)));
        QCOMPARE(shown.at(1).Kind, TMessageBoxHook::TKind::Error);
        QVERIFY2(shown.at(1).Text.startsWith(
                     QStringLiteral("磁盘空间不足，无法使用文章库 %1（").arg(databasePath)),
                 qPrintable(Texts(shown)));
        QVERIFY2(shown.at(1).Text.contains(QStringLiteral("库中已有的文章没有丢失")),
                 qPrintable(Texts(shown)));
        QCOMPARE(start.ArticleNodes(), 0);
    }
    QCOMPARE(ReadBytes(config), settingsBefore);
    QCOMPARE(ReadBytes(databasePath), library);

    // Once space is freed, the next start shows every article.
    disk.Free();
    TMessageBoxHook::ClearShown();
    TStart again(appDir);
    QVERIFY2(TMessageBoxHook::Shown().isEmpty(), qPrintable(Texts(TMessageBoxHook::Shown())));
    QCOMPARE(again.ArticleNodes(), 3);
}

int main(int argc, char *argv[]) {
    // The program's own application object: its error handler reports what the first show
    // raises, as at a real start.
    TApplication app(argc, argv);
    TestStartProblems test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_start_problems.moc"
