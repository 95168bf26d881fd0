// The program started from an installed tree by a normal user with a fresh home: no box comes
// up, and the settings and an empty library land in the user's XDG folders. The program runs
// as a process of its own (as the unprivileged user "nobody" when the test runs as root), from
// a copy of the build's files laid out as `cmake --install` lays them out, with bin/ read-only.
#include "support/TempAppFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <grp.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

const QFileDevice::Permissions ReadOnlyFolder = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther;

bool CopyInto(const QString &from, const QString &folder) {
    QDir().mkpath(folder);
    const QString to = folder + u'/' + QFileInfo(from).fileName();
    return QFile::copy(from, to);
}

bool CopyFolder(const QString &from, const QString &to) {
    const auto names = QDir(from).entryList(QDir::Files);
    for (const QString &name : names) {
        if (!CopyInto(from + u'/' + name, to)) {
            return false;
        }
    }
    return !names.isEmpty();
}

// Every folder of the tree can be entered by everybody: QTemporaryDir makes its folder 0700.
void OpenFolders(const QString &root) {
    QFile::setPermissions(root, ReadOnlyFolder | QFileDevice::WriteOwner);
    QDirIterator walk(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        QFile::setPermissions(walk.next(), ReadOnlyFolder | QFileDevice::WriteOwner);
    }
}

// A folder the program's user owns (root hands it over to "nobody").
bool UsersFolder(const QString &path) {
    if (!QDir().mkpath(path)) {
        return false;
    }
    QFile::setPermissions(path, ReadOnlyFolder | QFileDevice::WriteOwner);
    return ::geteuid() != 0 || ::chown(QFile::encodeName(path).constData(), Nobody, NoGroup) == 0;
}

QStringList BoxLines(const QString &err) {
    QStringList lines;
    for (const QString &line : err.split(u'\n')) {
        if (line.startsWith(QStringLiteral("mxreader: "))) {
            lines << line;
        }
    }
    return lines;
}

struct TRun {
    bool Ended = false; // on its own, within the time
    int ExitCode = -1;
    QString Err;
};

} // namespace

class TestInstalledStart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstStartOfANormalUser_data();
    void firstStartOfANormalUser();

private:
    // The program from the tree, as the program's user, in a fresh home. Ends when the program
    // ends, or at its first box (whose line is on stderr), which waits for an answer nobody
    // gives.
    TRun Start(const QProcessEnvironment &environment) const;

    TempAppFolder FTree;
    QString FProgram;
};

void TestInstalledStart::initTestCase() {
    const QString dist = qEnvironmentVariable("MX_DIST_DIR");
    QVERIFY(FTree.IsValid());
    const QString root = FTree.Path();
    QVERIFY(CopyInto(dist + QStringLiteral("/mxreader"), root + QStringLiteral("/bin")));
    for (const char *module : {"libLinePacer.so", "libStepPacer.so", "libProseFeed.so"}) {
        QVERIFY(
            CopyInto(dist + u'/' + QLatin1String(module), root + QStringLiteral("/lib/mxreader")));
    }
    QVERIFY(
        CopyInto(dist + QStringLiteral("/AutoPatch"), root + QStringLiteral("/libexec/mxreader")));
    QVERIFY(CopyFolder(dist + QStringLiteral("/themes"),
                       root + QStringLiteral("/share/mxreader/themes")));
    QVERIFY(
        CopyFolder(dist + QStringLiteral("/help"), root + QStringLiteral("/share/mxreader/help")));
    OpenFolders(root);
    FProgram = root + QStringLiteral("/bin/mxreader");
    QFile::setPermissions(root + QStringLiteral("/bin"), ReadOnlyFolder);
}

void TestInstalledStart::cleanupTestCase() {
    // The tree goes with the test; its owner may remove the program again.
    QFile::setPermissions(FTree.Path() + QStringLiteral("/bin"),
                          ReadOnlyFolder | QFileDevice::WriteOwner);
}

TRun TestInstalledStart::Start(const QProcessEnvironment &environment) const {
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(environment.value(QStringLiteral("HOME")));
    if (::geteuid() == 0) {
        program.setChildProcessModifier([] {
            // Only async-signal-safe calls between fork and exec.
            if (::setgroups(0, nullptr) != 0 || ::setgid(NoGroup) != 0 || ::setuid(Nobody) != 0) {
                ::_exit(126);
            }
        });
    }
    program.start(FProgram, {});
    TRun run;
    QByteArray err;
    const QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired()) {
        if (program.waitForFinished(100)) {
            run.Ended = true;
            break;
        }
        err += program.readAllStandardError();
        if (err.contains("\nmxreader: ") || err.startsWith("mxreader: ")) {
            break;
        }
    }
    if (!run.Ended) {
        program.kill();
        program.waitForFinished();
    } else {
        run.ExitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }
    err += program.readAllStandardError();
    run.Err = QString::fromUtf8(err);
    return run;
}

void TestInstalledStart::firstStartOfANormalUser_data() {
    QTest::addColumn<QString>("configHome"); // relative to the home folder; empty: unset
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QString>("config");  // where Config.ini is to land, in the home folder
    QTest::addColumn<QString>("library"); // and the library
    QTest::newRow("default folders") << ""
                                     << ""
                                     << ".config/mxreader/Config.ini"
                                     << ".local/share/mxreader/db/Lumo.db";
    QTest::newRow("XDG folders") << "conf"
                                 << "data"
                                 << "conf/mxreader/Config.ini"
                                 << "data/mxreader/db/Lumo.db";
    // A check of the check: where the library cannot be made, the box's line is on stderr.
    QTest::newRow("library cannot be made") << ""
                                            << "blocked"
                                            << ".config/mxreader/Config.ini"
                                            << "";
}

void TestInstalledStart::firstStartOfANormalUser() {
    QFETCH(QString, configHome);
    QFETCH(QString, dataHome);
    QFETCH(QString, config);
    QFETCH(QString, library);
    TempAppFolder homes;
    const QString home = homes.FilePath(QStringLiteral("home"));
    OpenFolders(homes.Path());
    QVERIFY(UsersFolder(home));
    QVERIFY(UsersFolder(homes.FilePath(QStringLiteral("run"))));
    QFile::setPermissions(homes.FilePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (dataHome == u"blocked") {
        // A file where the data folder should be made: no folder can be made below it.
        QFile blocker(home + QStringLiteral("/blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(::geteuid() != 0 ||
                ::chown(QFile::encodeName(blocker.fileName()).constData(), Nobody, NoGroup) == 0);
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        environment.remove(QLatin1String(name));
    }
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), homes.FilePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("MX_QUIT_AFTER_SHOW"), QStringLiteral("1"));
    // A sanitized build's leak check cannot follow a program that changed its user.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":detect_leaks=0"));
    if (!configHome.isEmpty()) {
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + u'/' + configHome);
    }
    if (!dataHome.isEmpty()) {
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + u'/' + dataHome);
    }

    const TRun run = Start(environment);
    if (library.isEmpty()) {
        QVERIFY2(!run.Ended, qPrintable(run.Err));
        QCOMPARE(BoxLines(run.Err).size(), 1);
        QVERIFY2(
            BoxLines(run.Err).first().startsWith(QStringLiteral("mxreader: 信息: 文章库无法建立")),
            qPrintable(run.Err));
        return;
    }
    QVERIFY2(run.Ended, qPrintable(run.Err));
    QCOMPARE(BoxLines(run.Err), QStringList());
    QCOMPARE(run.ExitCode, 0);

    QVERIFY2(QFileInfo(home + u'/' + library).size() > 0, qPrintable(run.Err));
    QFile settings(home + u'/' + config);
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    const QString root = FTree.Path();
    QVERIFY2(text.contains("AppPath=" + FProgram.toUtf8() + "\r\n"), text.constData());
    QVERIFY2(
        text.contains("ThemeFile=" + root.toUtf8() + "/share/mxreader/themes/xpsilver.sui\r\n"),
        text.constData());
    QVERIFY(QFileInfo::exists(home + QStringLiteral("/") +
                              (dataHome.isEmpty() ? QStringLiteral(".local/share") : dataHome) +
                              QStringLiteral("/mxreader/themes")));
    // Nothing was written beside the program.
    QCOMPARE(QDir(root + QStringLiteral("/bin")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("mxreader")});
}

QTEST_GUILESS_MAIN(TestInstalledStart)
#include "test_installed_start.moc"
