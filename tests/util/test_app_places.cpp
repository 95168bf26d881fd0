// Where the program's files live: portable beside a writable application folder, installed
// in the XDG folders otherwise, with the shipped files found relative to the executable.
#include "support/ReadOnlyPlace.h"
#include "support/TempAppFolder.h"
#include "util/AppPlaces.h"

#include <QDir>
#include <QtTest>

#include <optional>

namespace {

// "~" stands for the home folder, "@" for the temporary tree, "" for unset.
QString Expand(QString text, const QString &home, const QString &tree) {
    // Only the first character is replaced, so "~/.config/mxreader" with home "/home/u" becomes
    // "/home/u/.config/mxreader". A later "~" or "@" is left alone, and an empty string comes back
    // empty.
    if (text.startsWith(u'~')) {
        text.replace(0, 1, home);
    } else if (text.startsWith(u'@')) {
        text.replace(0, 1, tree);
    }
    return text;
}

} // namespace

// Each _data slot fills a table that QtTest runs its matching slot over, once per row. Expected
// paths use Expand's "~" and "@" markers because the temporary tree's path is only known while the
// row runs.
class TestAppPlaces : public QObject {
    Q_OBJECT

private slots:
    void programFolders_data();
    void programFolders();
    void xdgVariables_data();
    void xdgVariables();
    void updaterFindsItsProgram_data();
    void updaterFindsItsProgram();
    void themeDialogOpensWhereThemesAre();
};

// Two facts pick the layout: whether themes/ sits beside the executable ("flat") and whether the
// program folder can be written. The other columns are the places expected for that layout.
void TestAppPlaces::programFolders_data() {
    QTest::addColumn<QString>("programDir"); // inside the tree
    QTest::addColumn<bool>("flat");          // themes/ beside the executable
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("themes");
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("modules");
    QTest::addColumn<QString>("updater");

    // This is the only row expected to come out not installed. It is both flat and writable, so
    // the config folder is the program folder itself and the database sits in its db/ subfolder.
    QTest::newRow("application folder, writable") << "dist" << true << true << false << "@/dist"
                                                  << "@/dist/db/Lumo.db"
                                                  << "@/dist/themes"
                                                  << "@/dist/help"
                                                  << "@/dist"
                                                  << "@/dist/AutoPatch";
    // Flat but not writable: config and database move to the XDG defaults under home. Themes,
    // help, modules and the updater are still expected beside the executable.
    QTest::newRow("application folder, read-only")
        << "dist" << true << false << true << "~/.config/mxreader"
        << "~/.local/share/mxreader/db/Lumo.db"
        << "@/dist/themes"
        << "@/dist/help"
        << "@/dist"
        << "@/dist/AutoPatch";
    // With no themes/ beside it, a program in usr/bin is expected to find its shipped files from
    // the parent folder. Themes and help are under share/mxreader, modules under lib/mxreader and
    // the updater under libexec/mxreader.
    QTest::newRow("installed tree, read-only")
        << "usr/bin" << false << false << true << "~/.config/mxreader"
        << "~/.local/share/mxreader/db/Lumo.db"
        << "@/usr/share/mxreader/themes"
        << "@/usr/share/mxreader/help"
        << "@/usr/lib/mxreader"
        << "@/usr/libexec/mxreader/AutoPatch";
    // A user's own prefix can be written, but without themes/ beside the program it is
    // still an installed tree.
    QTest::newRow("installed tree, writable")
        << "opt/mx/bin" << false << true << true << "~/.config/mxreader"
        << "~/.local/share/mxreader/db/Lumo.db"
        << "@/opt/mx/share/mxreader/themes"
        << "@/opt/mx/share/mxreader/help"
        << "@/opt/mx/lib/mxreader"
        << "@/opt/mx/libexec/mxreader/AutoPatch";
}

void TestAppPlaces::programFolders() {
    QFETCH(QString, programDir);
    QFETCH(bool, flat);
    QFETCH(bool, writable);
    QFETCH(bool, installed);
    QFETCH(QString, config);
    QFETCH(QString, database);
    QFETCH(QString, themes);
    QFETCH(QString, help);
    QFETCH(QString, modules);
    QFETCH(QString, updater);
    // A fresh temporary tree for every row, so rows never see each other's folders.
    TempAppFolder tree;
    const QString program = tree.FilePath(programDir);
    QVERIFY(QDir().mkpath(program));
    // The themes/ folder is the marker that makes this row's layout flat.
    if (flat) {
        QVERIFY(QDir().mkpath(program + QStringLiteral("/themes")));
    }
    // The fields are home, then the XDG config, data and cache values. All three XDG values are
    // left empty here, so only the defaults under "/home/u" can appear. That folder is never
    // created, because the expected paths are only compared as strings.
    const TPlacesEnvironment environment{QStringLiteral("/home/u"), {}, {}, {}};

    // The read-only place is made only for rows that are not writable. Holding it in an optional
    // lets it be dropped right after OfProgramFolder has made its decision.
    std::optional<TReadOnlyPlace> readOnly;
    if (!writable) {
        readOnly.emplace(tree.Path(), QStringList{program});
        // When the read-only place cannot be set up, the row is skipped rather than failed.
        if (!readOnly->IsValid()) {
            QSKIP("cannot take an unprivileged user");
        }
    }
    const TAppPlaces places = TAppPlaces::OfProgramFolder(program, environment);
    // The read-only state only has to last while OfProgramFolder looks at the folder. The
    // comparisons below run after it has ended.
    readOnly.reset();

    const auto expanded = [&](const QString &text) {
        return Expand(text, environment.Home, tree.Path());
    };
    QCOMPARE(places.IsInstalled(), installed);
    QCOMPARE(places.ProgramFolder(), program);
    QCOMPARE(places.ConfigFolder(), expanded(config));
    QCOMPARE(places.ConfigFile(), expanded(config) + QStringLiteral("/Config.ini"));
    QCOMPARE(places.DatabaseFile(), expanded(database));
    QCOMPARE(places.ShippedThemeFolder(), expanded(themes));
    QCOMPARE(places.DefaultThemeFile(), expanded(themes) + QStringLiteral("/xpsilver.sui"));
    QCOMPARE(places.HelpFolder(), expanded(help));
    QCOMPARE(places.ModuleFolder(), expanded(modules));
    QCOMPARE(places.UpdaterFile(), expanded(updater));
    // The user theme folder has no column because it follows from the layout alone. Installed rows
    // expect the data folder's themes under "/home/u". Portable rows expect the program's own
    // themes/ folder, the same folder as the shipped themes.
    QCOMPARE(places.UserThemeFolder(), installed
                                           ? QStringLiteral("/home/u/.local/share/mxreader/themes")
                                           : program + QStringLiteral("/themes"));
}

// The last column is compared with DownloadFolder, which is expected to follow the XDG cache
// value.
void TestAppPlaces::xdgVariables_data() {
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QString>("cacheHome");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("download");

    QTest::newRow("unset") << ""
                           << ""
                           << ""
                           << "~/.config/mxreader"
                           << "~/.local/share/mxreader"
                           << "~/.cache/mxreader";
    // The trailing slash of "/x/data/" must be dropped: the expected folder is "/x/data/mxreader",
    // not "/x/data//mxreader".
    QTest::newRow("set") << "/x/conf"
                         << "/x/data/"
                         << "/x/cache"
                         << "/x/conf/mxreader"
                         << "/x/data/mxreader"
                         << "/x/cache/mxreader";
    // The XDG rules: a relative path is invalid and is ignored.
    QTest::newRow("relative") << "conf"
                              << "./data"
                              << "../cache"
                              << "~/.config/mxreader"
                              << "~/.local/share/mxreader"
                              << "~/.cache/mxreader";
    // Each variable is judged on its own. A set data home changes only the data folder, and the
    // other two fall back to their defaults.
    QTest::newRow("some set") << ""
                              << "/x/data"
                              << ""
                              << "~/.config/mxreader"
                              << "/x/data/mxreader"
                              << "~/.cache/mxreader";
}

// Every expected path here is under home or absolute, so Expand is given an empty tree.
void TestAppPlaces::xdgVariables() {
    QFETCH(QString, configHome);
    QFETCH(QString, dataHome);
    QFETCH(QString, cacheHome);
    QFETCH(QString, config);
    QFETCH(QString, data);
    QFETCH(QString, download);
    TempAppFolder tree;
    const QString program = tree.FilePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(program));
    const QString home = QStringLiteral("/home/u");
    const TAppPlaces places = TAppPlaces::OfProgramFolder(
        program, TPlacesEnvironment{home, configHome, dataHome, cacheHome});

    // bin has no themes/ beside it, so the layout is installed even though the temporary tree can
    // be written. That makes the XDG values apply.
    QVERIFY(places.IsInstalled());
    QCOMPARE(places.ConfigFolder(), Expand(config, home, {}));
    QCOMPARE(places.DataFolder(), Expand(data, home, {}));
    // The database and the user's themes are both expected inside whatever data folder the XDG
    // rules chose.
    QCOMPARE(places.DatabaseFile(), Expand(data, home, {}) + QStringLiteral("/db/Lumo.db"));
    QCOMPARE(places.UserThemeFolder(), Expand(data, home, {}) + QStringLiteral("/themes"));
    QCOMPARE(places.DownloadFolder(), Expand(download, home, {}));
}

// From the updater's own folder, the program and its config must be found. In a flat folder both
// sit beside the updater. From usr/libexec/mxreader, the program is expected two levels up, in
// usr/bin, and the config under home.
void TestAppPlaces::updaterFindsItsProgram_data() {
    QTest::addColumn<QString>("updaterDir");
    QTest::addColumn<bool>("flat");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("config");
    QTest::newRow("application folder") << "dist" << true << "@/dist/mxreader"
                                        << "@/dist/Config.ini";
    QTest::newRow("installed tree") << "usr/libexec/mxreader" << false << "@/usr/bin/mxreader"
                                    << "~/.config/mxreader/Config.ini";
}

void TestAppPlaces::updaterFindsItsProgram() {
    QFETCH(QString, updaterDir);
    QFETCH(bool, flat);
    QFETCH(QString, program);
    QFETCH(QString, config);
    TempAppFolder tree;
    const QString folder = tree.FilePath(updaterDir);
    // mkpath makes every missing parent, so one call creates the updater folder and, for flat
    // rows, its themes/ subfolder too.
    QVERIFY(QDir().mkpath(folder + (flat ? QStringLiteral("/themes") : QString())));
    const QString home = QStringLiteral("/home/u");
    const TAppPlaces places =
        TAppPlaces::OfUpdaterFolder(folder, TPlacesEnvironment{home, {}, {}, {}});
    QCOMPARE(places.ProgramFile(), Expand(program, home, tree.Path()));
    QCOMPARE(places.ConfigFile(), Expand(config, home, tree.Path()));
    // In both layouts the updater file is AutoPatch in the folder it was given.
    QCOMPARE(places.UpdaterFile(), folder + QStringLiteral("/AutoPatch"));
}

// Home is placed inside the tree so the test can write a user theme where the user theme folder is
// expected to be.
void TestAppPlaces::themeDialogOpensWhereThemesAre() {
    TempAppFolder tree;
    const QString program = tree.FilePath(QStringLiteral("usr/bin"));
    QVERIFY(QDir().mkpath(program));
    const TAppPlaces places = TAppPlaces::OfProgramFolder(
        program, TPlacesEnvironment{tree.FilePath(QStringLiteral("home")), {}, {}, {}});
    // No themes of the user's own yet: the shipped ones.
    QCOMPARE(places.ThemeChoiceFolder(),
             tree.FilePath(QStringLiteral("usr/share/mxreader/themes")));
    // The same places object is asked again after this write and gives a different answer. So
    // ThemeChoiceFolder must look at the disk at each call, not only when the object was built.
    tree.WriteFile(QStringLiteral("home/.local/share/mxreader/themes/own.sui"),
                   "/* sui-theme 1 */");
    QCOMPARE(places.ThemeChoiceFolder(), places.UserThemeFolder());
}

QTEST_GUILESS_MAIN(TestAppPlaces)
#include "test_app_places.moc"
