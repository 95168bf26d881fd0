/*
 * Exercises TGlobalManager, which loads Config.ini from an application folder or from the places
 * of an installed tree and writes it back as CRLF text. Each test builds a fresh temporary folder,
 * sometimes writes a hand-made file first, constructs the manager, then checks the loaded fields,
 * the setters and the exact bytes saved. The setters used here save the whole file as soon as a
 * value changes, and destroying the manager saves once more. Section Block values are stored
 * scrambled behind a random leading byte, so MaskScrambled hides them before byte comparisons.
 * File failures reach the callback given to SetNotify once per run of failures.
 */
#include "app/GlobalManager.h"
#include "support/FullDisk.h"
#include "support/TempAppFolder.h"
#include "util/Errors.h"
#include "util/Tools.h"

#include <QMap>
#include <QStringDecoder>
#include <QtTest>

#include <optional>

#include <sys/stat.h>

namespace {

// The sections a save writes after the theme's, each key at its default.
const QByteArray DefaultSectionsAfterTheme = "[Article]\r\n"
                                             "ContentMaxWordCount=50000\r\n"
                                             "[Reading]\r\n"
                                             "ComprehensionCheck=1\r\n"
                                             "[Tree]\r\n"
                                             "SortOrder=0\r\n"
                                             "AuthorColumn=0\r\n"
                                             "WordCountColumn=0\r\n"
                                             "TimesReadColumn=0\r\n";

// The two default elements as GBK bytes ("宋体" is CB CE CC E5).
const QByteArray DefaultBlockBytes(
    "<blockConfig layout=\"0\" mode=\"1\" rate=\"0\" highLight=\"1\" fontSize=\"2\" "
    "bgColor=\"$00D8E9EC\" bgFontColor=\"$00BABABA\" lightFontColor=\"clBlack\" "
    "fontName=\"\xCB\xCE\xCC\xE5\" beepOnRefresh=\"1\"/>");
// Uses the same GBK font name as the block element, so both defaults need a GBK-capable decoder to
// compare as text.
const QByteArray DefaultFlashBytes(
    "<flashConfig mode=\"1\" rate=\"0\" extractWordCount=\"5\" lineCount=\"1\" fontSize=\"2\" "
    "fontColor=\"clBlack\" fontName=\"\xCB\xCE\xCC\xE5\" bgColor=\"clWhite\" "
    "beepOnRefresh=\"1\"/>");

// GB18030 is a superset of GBK, so every GBK byte sequence in these tests decodes to the same text
// through it.
QString FromGbk(const QByteArray &bytes) {
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

// Fixes the leading value that ScrambleText would otherwise draw, so a test can write a scrambled
// value with known bytes into a hand-made file.
QByteArray Scrambled(const QByteArray &bytes, int leading) {
    return ScrambleText(bytes, [leading] { return leading; }).toLatin1();
}

// The scrambled values of section Block carry a random leading byte: they are replaced by
// "<scrambled>" so the rest of the file can be compared byte for byte, and their bytes
// are collected by key.
QByteArray MaskScrambled(const QByteArray &file, QMap<QByteArray, QByteArray> &configs) {
    // Splitting on '\n' leaves the '\r' on each line, which is why the replacement line below adds
    // it back before the join restores CRLF endings.
    QList<QByteArray> lines = file.split('\n');
    QByteArray section;
    for (QByteArray &line : lines) {
        if (line.startsWith('[')) {
            // Trimming drops the trailing '\r', so a header compares equal to "[Block]".
            section = line.trimmed();
        }
        // Keys are compared exactly, with no trimming, so only the unspaced "BlockConfig=" and
        // "FlashConfig=" forms the manager writes are masked.
        const qsizetype equals = line.indexOf('=');
        const QByteArray key = line.left(equals);
        if (section == "[Block]" && (key == "BlockConfig" || key == "FlashConfig")) {
            // The value is trimmed of '\r' before unscrambling, and the result is kept so the test
            // can compare the real element bytes apart from the masked file.
            configs[key] = UnscrambleText(QString::fromLatin1(line.mid(equals + 1).trimmed()));
            line = key + "=<scrambled>\r";
        }
    }
    return lines.join('\n');
}

// This is the plain-folder layout; an installed tree puts themes under share instead, as
// InstalledSettingsLiveInTheConfigFolder expects.
QString DefaultThemeFile(const QString &appDir) {
    return appDir + QStringLiteral("/themes/xpsilver.sui");
}

QString DefaultThemeFile(const TempAppFolder &folder) {
    return DefaultThemeFile(folder.Path());
}

} // namespace

// Each slot is a test case; a slot ending in _data fills a table whose rows run the slot of the
// same name once each.
class TestGlobalManager : public QObject {
    Q_OBJECT

private slots:
    void DefaultsWithoutAFile();
    void WritesAFileFromNothing();
    void InstalledSettingsLiveInTheConfigFolder();
    void HandEditedFileSurvivesASave();
    void WholeNumbers_data();
    void WholeNumbers();
    void EmptyValues();
    void BadScrambledConfigGivesDefault_data();
    void BadScrambledConfigGivesDefault();
    void SameValueWritesNothing_data();
    void SameValueWritesNothing();
    void ChangedValuesComeBack();
    void ComprehensionCheckSetting_data();
    void ComprehensionCheckSetting();
    void ComprehensionCheckTurnedOffComesBack();
    void FileProblemsAreToldOnce_data();
    void FileProblemsAreToldOnce();
    void SavingAgainAfterSpaceIsFreed();
    void ChineseTextKeepsItsBytes();
};

// The manager is built in an inner block so its destructor, which saves, runs before the final
// check that the file exists.
void TestGlobalManager::DefaultsWithoutAFile() {
    TempAppFolder folder;
    QVERIFY(folder.IsValid());
    {
        TGlobalManager settings(folder.Path());
        // AppVersion defaults to the number 1 while PubVersion and AppPath default to the text
        // "1".
        QCOMPARE(settings.AppVersion, 1);
        QCOMPARE(settings.PubVersion, QStringLiteral("1"));
        QCOMPARE(settings.AppPath, QStringLiteral("1"));
        QCOMPARE(settings.AppDate, QString());
        QCOMPARE(settings.ContentMaxWordCount, 50000);
        QVERIFY(settings.ComprehensionCheck);
        QCOMPARE(settings.ThemeFile, DefaultThemeFile(folder));
        QCOMPARE(settings.BlockConfig, FromGbk(DefaultBlockBytes));
        QCOMPARE(settings.FlashConfig, FromGbk(DefaultFlashBytes));
        // The class constants and the decoded GBK bytes must agree, tying the defaults to the
        // bytes a save writes.
        QCOMPARE(settings.BlockConfig, TGlobalManager::DefaultBlockConfig);
        QCOMPARE(settings.FlashConfig, TGlobalManager::DefaultFlashConfig);
        QVERIFY(settings.UIStyle == TUIStyle::FromThemeFile);
        // With a plain application folder the configuration file sits directly in it.
        QCOMPARE(settings.ConfigPath(), folder.FilePath(QStringLiteral("Config.ini")));
        // Loading writes nothing.
        QVERIFY(!folder.Exists(QStringLiteral("Config.ini")));
    }
    // The end of the run writes every key.
    QVERIFY(folder.Exists(QStringLiteral("Config.ini")));
}

// One setter with a new value writes every key, ordered View, Main, Block, then the sections after
// the theme's.
void TestGlobalManager::WritesAFileFromNothing() {
    TempAppFolder folder;
    QVERIFY(folder.IsValid());
    TGlobalManager settings(folder.Path());
    // The file is read while the manager is still alive, so this checks the save made by the
    // setter itself, not by the destructor.
    settings.SetAppPath(QStringLiteral("/opt/mxreader/mxreader"));

    QMap<QByteArray, QByteArray> configs;
    // Masking is needed because the leading byte of each scrambled value differs from run to run.
    const QByteArray masked = MaskScrambled(folder.ReadFile(QStringLiteral("Config.ini")), configs);
    const QByteArray expected = "[View]\r\n"
                                "ThemeFile=" +
                                DefaultThemeFile(folder).toUtf8() +
                                "\r\n"
                                "[Main]\r\n"
                                "PubVersion=1\r\n"
                                "AppVersion=1\r\n"
                                "AppPath=/opt/mxreader/mxreader\r\n"
                                "AppDate=\r\n"
                                "[Block]\r\n"
                                "BlockConfig=<scrambled>\r\n"
                                "FlashConfig=<scrambled>\r\n" +
                                DefaultSectionsAfterTheme;
    QCOMPARE(masked, expected);
    // The unscrambled values are the GBK bytes, so elements are encoded to GBK before scrambling.
    QCOMPARE(configs.value("BlockConfig"), DefaultBlockBytes);
    QCOMPARE(configs.value("FlashConfig"), DefaultFlashBytes);
}

// Builds an installed layout from a program folder and a home folder, then checks where the
// configuration and the theme are looked up.
void TestGlobalManager::InstalledSettingsLiveInTheConfigFolder() {
    // An installed program: the executable in a tree of its own, the user's home elsewhere.
    TempAppFolder tree;
    const QString program = tree.FilePath(QStringLiteral("usr/bin"));
    QVERIFY(QDir().mkpath(program));
    // Only the home folder is given; the other three environment fields stay empty, and the
    // configuration path then falls under home/.config.
    const TAppPlaces places = TAppPlaces::OfProgramFolder(
        program, TPlacesEnvironment{tree.FilePath(QStringLiteral("home")), {}, {}, {}});
    const QString config = tree.FilePath(QStringLiteral("home/.config/mxreader/Config.ini"));
    {
        TGlobalManager settings(places);
        QCOMPARE(settings.ConfigPath(), config);
        QCOMPARE(settings.ThemeFile,
                 tree.FilePath(QStringLiteral("usr/share/mxreader/themes/xpsilver.sui")));
        // Loading makes no folder.
        QVERIFY(!tree.Exists(QStringLiteral("home")));
        // The first save makes the configuration folder.
        settings.SetAppPath(program + QStringLiteral("/mxreader"));
        // The save creates every missing folder down to the file, home included.
        QVERIFY(QFileInfo::exists(config));
    }
    // A second manager reading the same places proves the saved file is the one later loaded.
    TGlobalManager again(places);
    QCOMPARE(again.AppPath, program + QStringLiteral("/mxreader"));
    // Nothing may be written beside the executable in an installed tree.
    QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A save keeps every line it does not own: comments, blank lines, unknown keys and sections, and
// keys in sections it does not read.
void TestGlobalManager::HandEditedFileSurvivesASave() {
    TempAppFolder folder;
    QVERIFY(folder.IsValid());
    const QByteArray customBlock("<blockConfig layout=\"1\" fontName=\"\xBF\xAC\xCC\xE5\"/>");
    // Placed in section Flash, where FlashConfig is not read, so the loaded FlashConfig stays the
    // default.
    const QByteArray flashElsewhere = Scrambled("<flashConfig mode=\"2\"/>", 0x33);
    // A comment in GBK ("明心轩阅读器"), blank lines, unknown keys and sections, and a
    // FlashConfig in a section that is not read.
    const QByteArray head = "; \xC3\xF7\xD0\xC4\xD0\xF9\xD4\xC4\xB6\xC1\xC6\xF7 settings\r\n"
                            "[Main]\r\n"
                            "AppVersion=7\r\n"
                            "; the published version\r\n"
                            "PubVersion=2.0\r\n"
                            "Extra=keep me\r\n";
    // Starts with a blank line that must stay after the keys the save adds to section Main.
    const QByteArray middle = "\r\n"
                              "[Flash]\r\n"
                              "FlashConfig=" +
                              flashElsewhere +
                              "\r\n"
                              "[Block]\r\n";
    const QByteArray tail = "[Foreign]\r\n"
                            "x = 1\r\n"
                            "[View]\r\n";
    // BlockConfig is the only key in section Block, so the save must add FlashConfig right after
    // it.
    folder.WriteFile(QStringLiteral("Config.ini"),
                     head + middle + "BlockConfig=" + Scrambled(customBlock, 0x5A) + "\r\n" + tail +
                         "ThemeFile=/old/theme.sui\r\n");

    TGlobalManager settings(folder.Path());
    QCOMPARE(settings.AppVersion, 7);
    QCOMPARE(settings.PubVersion, QStringLiteral("2.0"));
    // ThemeFile is read from section View even though that section comes last in the file.
    QCOMPARE(settings.ThemeFile, QStringLiteral("/old/theme.sui"));
    // The GBK font name in the custom element must decode to the Chinese text compared here.
    QCOMPARE(settings.BlockConfig, QStringLiteral("<blockConfig layout=\"1\" fontName=\"楷体\"/>"));
    QCOMPARE(settings.FlashConfig, TGlobalManager::DefaultFlashConfig);

    // Changing the theme triggers a full save of the hand-edited file.
    settings.SetThemeFile(QStringLiteral("/new/theme.sui"));
    QMap<QByteArray, QByteArray> configs;
    const QByteArray masked = MaskScrambled(folder.ReadFile(QStringLiteral("Config.ini")), configs);
    // Missing keys are inserted after the last existing key of their section (AppPath and AppDate
    // after Extra, ahead of the blank line; FlashConfig after BlockConfig), ThemeFile is replaced
    // in place, and the three absent sections are appended at the end.
    const QByteArray expected = head + "AppPath=1\r\nAppDate=\r\n" + middle +
                                "BlockConfig=<scrambled>\r\nFlashConfig=<scrambled>\r\n" + tail +
                                "ThemeFile=/new/theme.sui\r\n" + DefaultSectionsAfterTheme;
    QCOMPARE(masked, expected);
    QCOMPARE(configs.value("BlockConfig"), customBlock);
    // The Block FlashConfig gets the default, since the scrambled copy in section Flash was never
    // read.
    QCOMPARE(configs.value("FlashConfig"), DefaultFlashBytes);
}

// Accepted forms are 0x or 0X hex, $ hex, signed decimal and surrounding blanks; anything left
// over or out of range is refused.
void TestGlobalManager::WholeNumbers_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("number");
    QTest::newRow("0x100") << QByteArray("0x100") << true << 256;
    QTest::newRow("0X1f") << QByteArray("0X1f") << true << 31;
    QTest::newRow("$10") << QByteArray("$10") << true << 16;
    // Eight hex digits are taken as a 32-bit pattern, so all bits set gives -1 rather than
    // overflowing.
    QTest::newRow("$FFFFFFFF is a 32-bit pattern") << QByteArray("$FFFFFFFF") << true << -1;
    QTest::newRow("decimal") << QByteArray("1234") << true << 1234;
    QTest::newRow("negative decimal") << QByteArray("-12") << true << -12;
    QTest::newRow("zero") << QByteArray("0") << true << 0;
    QTest::newRow("minus one") << QByteArray("-1") << true << -1;
    QTest::newRow("blanks around") << QByteArray("  77 ") << true << 77;
    QTest::newRow("abc") << QByteArray("abc") << false << 0;
    QTest::newRow("empty") << QByteArray("") << false << 0;
    QTest::newRow("0x alone") << QByteArray("0x") << false << 0;
    QTest::newRow("$ alone") << QByteArray("$") << false << 0;
    QTest::newRow("0x with a bad digit") << QByteArray("0x1G") << false << 0;
    QTest::newRow("0x with a sign") << QByteArray("0x-1") << false << 0;
    // Nine digits are refused rather than cut to 32 bits.
    QTest::newRow("$ with nine digits") << QByteArray("$123456789") << false << 0;
    QTest::newRow("trailing letters") << QByteArray("12abc") << false << 0;
    // A decimal outside the int range is refused rather than wrapped.
    QTest::newRow("too large") << QByteArray("99999999999") << false << 0;
}

// The same text feeds both keys; a refused text gives AppVersion 1 and ContentMaxWordCount 50000,
// and "-12" gives AppVersion -12 but ContentMaxWordCount 50000.
void TestGlobalManager::WholeNumbers() {
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, number);
    TempAppFolder folder;
    QVERIFY(folder.IsValid());
    folder.WriteFile(QStringLiteral("Config.ini"),
                     "[Main]\r\nAppVersion=" + text +
                         "\r\n[Article]\r\nContentMaxWordCount=" + text + "\r\n");
    TGlobalManager settings(folder.Path());
    QCOMPARE(settings.AppVersion, valid ? number : 1);
    // A part limit below 1 would make every save ask about a negative length: the default.
    QCOMPARE(settings.ContentMaxWordCount, valid && number >= 1 ? number : 50000);
}

// Empty ThemeFile and Block values fall back to their defaults, but empty PubVersion, AppPath and
// AppDate stay empty instead of becoming "1".
void TestGlobalManager::EmptyValues() {
    TempAppFolder folder;
    QVERIFY(folder.IsValid());
    folder.WriteFile(QStringLiteral("Config.ini"), "[View]\r\nThemeFile=\r\n"
                                                   "[Main]\r\nPubVersion=\r\nAppPath=\r\n"
                                                   "AppDate=\r\n"
                                                   "[Block]\r\nBlockConfig=\r\nFlashConfig=\r\n");
    TGlobalManager settings(folder.Path());
    QCOMPARE(settings.ThemeFile, DefaultThemeFile(folder));
    QCOMPARE(settings.PubVersion, QString());
    QCOMPARE(settings.AppPath, QString());
    QCOMPARE(settings.AppDate, QString());
    QCOMPARE(settings.BlockConfig, TGlobalManager::DefaultBlockConfig);
    QCOMPARE(settings.FlashConfig, TGlobalManager::DefaultFlashConfig);
}

// Each row is stored in both Block keys; any malformed scrambled text must yield both defaults.
void TestGlobalManager::BadScrambledConfigGivesDefault_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("not hexadecimal") << QByteArray("<blockConfig/>");
    QTest::newRow("bad later pair") << QByteArray("0012ZZ34");
    QTest::newRow("one digit") << QByteArray("A");
    // One pair holds only the leading value and leaves an empty element, which also gives the
    // default.
    QTest::newRow("leading value only") << QByteArray("AB");
}

void TestGlobalManager::BadScrambledConfigGivesDefault() {
    QFETCH(QByteArray, stored);
    TempAppFolder folder;
    QVERIFY(folder.IsValid());
    folder.WriteFile(QStringLiteral("Config.ini"),
                     "[Block]\r\nBlockConfig=" + stored + "\r\nFlashConfig=" + stored + "\r\n");
    TGlobalManager settings(folder.Path());
    QCOMPARE(settings.BlockConfig, TGlobalManager::DefaultBlockConfig);
    QCOMPARE(settings.FlashConfig, TGlobalManager::DefaultFlashConfig);
}

// Two rows for each of the five setters: no file at all, and a short file missing most keys.
void TestGlobalManager::SameValueWritesNothing_data() {
    QTest::addColumn<QString>("setter");
    QTest::addColumn<QByteArray>("file"); // empty: no file at all
    for (const char *setter :
         {"AppPath", "ThemeFile", "BlockConfig", "FlashConfig", "ComprehensionCheck"}) {
        QTest::addRow("%s, no file", setter) << QString::fromLatin1(setter) << QByteArray();
        QTest::addRow("%s, short file", setter)
            << QString::fromLatin1(setter) << QByteArray("[Main]\r\nAppVersion=3\r\n");
    }
}

// Each setter receives the value the manager already holds, so no save may happen.
void TestGlobalManager::SameValueWritesNothing() {
    QFETCH(QString, setter);
    QFETCH(QByteArray, file);
    TempAppFolder folder;
    QVERIFY(folder.IsValid());
    const QString config = QStringLiteral("Config.ini");
    // An empty row means no file is written, so a save would be seen as the file appearing.
    if (!file.isEmpty()) {
        folder.WriteFile(config, file);
    }
    TGlobalManager settings(folder.Path());
    if (setter == QLatin1String("AppPath")) {
        // A separate copy is passed, so the setter's parameter is not the member it compares with.
        settings.SetAppPath(QString(settings.AppPath));
    } else if (setter == QLatin1String("ThemeFile")) {
        settings.SetThemeFile(QString(settings.ThemeFile));
    } else if (setter == QLatin1String("BlockConfig")) {
        settings.SetBlockConfig(QString(settings.BlockConfig));
    } else if (setter == QLatin1String("ComprehensionCheck")) {
        settings.SetComprehensionCheck(settings.ComprehensionCheck);
    } else {
        settings.SetFlashConfig(QString(settings.FlashConfig));
    }
    // A save would have added the missing keys.
    QCOMPARE(folder.Exists(config), !file.isEmpty());
    // The short file must remain byte for byte as written, without the keys a save would add.
    QCOMPARE(folder.ReadFile(config), file);
}

void TestGlobalManager::ChangedValuesComeBack() {
    TempAppFolder folder;
    QVERIFY(folder.IsValid());
    const QString block = QStringLiteral("<blockConfig layout=\"2\" fontName=\"微软雅黑\"/>");
    const QString flash = QStringLiteral("<flashConfig mode=\"3\" fontName=\"楷体\"/>");
    // Includes a character outside the Basic Multilingual Plane, so the path must survive saving
    // and loading as more than GBK text.
    const QString theme = QStringLiteral("/主题/😀 theme.sui");
    {
        TGlobalManager settings(folder.Path());
        settings.SetBlockConfig(block);
        settings.SetFlashConfig(flash);
        settings.SetThemeFile(theme);
        // The inner block ends here, so the destructor's save also runs before the file is
        // reloaded.
        settings.SetAppPath(QStringLiteral("/usr/lib/mxreader/mxreader"));
    }
    TGlobalManager settings(folder.Path());
    QCOMPARE(settings.BlockConfig, block);
    QCOMPARE(settings.FlashConfig, flash);
    QCOMPARE(settings.ThemeFile, theme);
    QCOMPARE(settings.AppPath, QStringLiteral("/usr/lib/mxreader/mxreader"));
}

// Only a valid number equal to zero in section Reading turns the check off; a missing, empty or
// unreadable value, or the key in another section, leaves it on.
void TestGlobalManager::ComprehensionCheckSetting_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("on");
    QTest::newRow("no key: on") << QByteArray("[Main]\r\nAppVersion=3\r\n") << true;
    QTest::newRow("1") << QByteArray("[Reading]\r\nComprehensionCheck=1\r\n") << true;
    QTest::newRow("0: off") << QByteArray("[Reading]\r\nComprehensionCheck=0\r\n") << false;
    QTest::newRow("$0: off") << QByteArray("[Reading]\r\nComprehensionCheck=$0\r\n") << false;
    QTest::newRow("empty: on") << QByteArray("[Reading]\r\nComprehensionCheck=\r\n") << true;
    QTest::newRow("not a number: on")
        << QByteArray("[Reading]\r\nComprehensionCheck=off\r\n") << true;
    QTest::newRow("in another section: on")
        << QByteArray("[Main]\r\nComprehensionCheck=0\r\n") << true;
}

void TestGlobalManager::ComprehensionCheckSetting() {
    QFETCH(QByteArray, file);
    QFETCH(bool, on);
    TempAppFolder folder;
    QVERIFY(folder.IsValid());
    folder.WriteFile(QStringLiteral("Config.ini"), file);
    TGlobalManager settings(folder.Path());
    QCOMPARE(settings.ComprehensionCheck, on);
}

// Checks the off state is written at once, survives a reload, and that turning it on again is
// saved too.
void TestGlobalManager::ComprehensionCheckTurnedOffComesBack() {
    TempAppFolder folder;
    QVERIFY(folder.IsValid());
    {
        TGlobalManager settings(folder.Path());
        settings.SetComprehensionCheck(false);
        // Written at once, as every setting is.
        QVERIFY(folder.ReadFile(QStringLiteral("Config.ini"))
                    .contains("[Reading]\r\nComprehensionCheck=0\r\n"));
    }
    {
        TGlobalManager settings(folder.Path());
        QVERIFY(!settings.ComprehensionCheck);
        settings.SetComprehensionCheck(true);
    }
    TGlobalManager settings(folder.Path());
    QVERIFY(settings.ComprehensionCheck);
}

// Each row gives the setup, the reason text expected in the notice, and whether the failure
// already shows when loading.
void TestGlobalManager::FileProblemsAreToldOnce_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("atLoad"); // the file could not even be read
    // All stop root as well, unlike a read-only folder.
    QTest::newRow("Config.ini is a folder") << "folder"
                                            << "它是一个文件夹，不是普通文件" << true;
    QTest::newRow("Config.ini is a named pipe") << "fifo"
                                                << "它是一个命名管道，不是普通文件" << true;
    QTest::newRow("application folder below a regular file")
        << "below a file"
        << "路径中的某一部分不是文件夹" << false;
    QTest::newRow("full disk") << "full disk"
                               << "磁盘空间不足" << false;
}

// Sets up one broken place per row, counts notices through SetNotify, and checks that failed saves
// replace nothing.
void TestGlobalManager::FileProblemsAreToldOnce() {
    QFETCH(QString, place);
    QFETCH(QString, reason);
    QFETCH(bool, atLoad);
    TempAppFolder folder;
    QVERIFY(folder.IsValid());
    // Only the full-disk row creates a TFullDisk; elsewhere the optional stays empty.
    std::optional<TFullDisk> disk;
    QString appDir = folder.Path();
    const QByteArray old = "[View]\r\nThemeFile=/themes/dark.sui\r\n";
    if (place == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(folder.FilePath(QStringLiteral("Config.ini"))));
    } else if (place == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(folder.FilePath(QStringLiteral("Config.ini"))), 0600),
                 0);
    } else if (place == QLatin1String("below a file")) {
        // The application folder is asked for below a regular file, so neither reading nor writing
        // can reach Config.ini.
        appDir = folder.WriteFile(QStringLiteral("blocker"), "a file") + QStringLiteral("/app");
    } else {
        // The full-disk row first writes an old file, so a failed save can be shown to leave it
        // untouched.
        disk.emplace();
        if (!disk->IsValid()) {
            QSKIP(qPrintable(disk->SkipReason()));
        }
        appDir = disk->Path();
        QFile file(disk->FilePath(QStringLiteral("Config.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
    }
    // The expected notices name this full path.
    const QString configPath = QDir(appDir).filePath(QStringLiteral("Config.ini"));

    QStringList told;
    {
        TGlobalManager settings(appDir);
        settings.SetNotify([&told](const QString &message) { told << message; });
        // The load notice is expected in told although the callback is set only after the
        // constructor ran.
        if (atLoad) {
            // Reading neither hung on the pipe nor stopped: the defaults, and one notice.
            QCOMPARE(settings.ThemeFile, DefaultThemeFile(appDir));
            QCOMPARE(told,
                     QStringList{QStringLiteral("无法读取设置文件 %1：%2。\n本次运行使用默认设置，"
                                                "设置不会保存到这个文件。")
                                     .arg(configPath, reason)});
        } else {
            QVERIFY(told.isEmpty());
        }
        if (disk) {
            // The disk is filled only after loading, so only the saves below fail.
            disk->Fill();
        }
        // A long configuration, so that the file no longer fits on the full disk.
        const QString block =
            QStringLiteral("<blockConfig fontName=\"%1\"/>").arg(QString(40000, u'x'));
        // Three changes mean three failing saves, yet exactly one notice must arrive.
        settings.SetThemeFile(QStringLiteral("/new/theme.sui"));
        settings.SetBlockConfig(block);
        settings.SetFlashConfig(QStringLiteral("<flashConfig mode=\"2\"/>"));
        // No setter raised; the values stay for this run, and the user heard of it once.
        QCOMPARE(settings.ThemeFile, QStringLiteral("/new/theme.sui"));
        QCOMPARE(settings.BlockConfig, block);
        QCOMPARE(told.size(), 1);
        if (!atLoad) {
            QCOMPARE(
                told.first(),
                QStringLiteral("设置没有保存：写 %1 失败：%2。\n本次运行中的设置仍然有效；文件能"
                               "够写入后，下一次更改设置时会再保存。")
                    .arg(configPath, reason));
        }
    }
    // Nothing under the name was replaced, not even by the last save at the end.
    if (place == QLatin1String("folder")) {
        // The folder in the file's place is still a folder.
        QVERIFY(QFileInfo(configPath).isDir());
    } else if (place == QLatin1String("fifo")) {
        struct stat status {};
        // lstat does not follow the name, so this sees the pipe itself.
        QCOMPARE(::lstat(QFile::encodeName(configPath).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    } else if (disk) {
        QFile file(configPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The old contents are intact, so a failed save neither truncated nor replaced the file.
        QCOMPARE(file.readAll(), old);
    }
    // The destructor's save failed too but added no second notice.
    QCOMPARE(told.size(), 1);
}

// Follows a failure, a recovery and a new failure on the same manager, counting notices across
// them.
void TestGlobalManager::SavingAgainAfterSpaceIsFreed() {
    TFullDisk disk;
    if (!disk.IsValid()) {
        QSKIP(qPrintable(disk.SkipReason()));
    }
    QStringList told;
    TGlobalManager settings(disk.Path());
    settings.SetNotify([&told](const QString &message) { told << message; });
    settings.SetThemeFile(QStringLiteral("/one.sui"));
    QVERIFY(told.isEmpty());
    const QString big = QStringLiteral("<blockConfig fontName=\"%1\"/>");

    disk.Fill();
    // Two failing saves in a row give one notice; the second value is kept in memory.
    settings.SetBlockConfig(big.arg(QString(40000, u'a')));
    settings.SetBlockConfig(big.arg(QString(40000, u'b')));
    QCOMPARE(told.size(), 1);

    // The next change after space is freed is saved whole, with what was kept in memory.
    disk.Free();
    // This save succeeds and writes the whole file, including the BlockConfig held only in memory,
    // with no new notice.
    settings.SetThemeFile(QStringLiteral("/two.sui"));
    QCOMPARE(told.size(), 1);
    {
        // Reads the file back while the first manager is still alive.
        const TGlobalManager reread(disk.Path());
        QCOMPARE(reread.ThemeFile, QStringLiteral("/two.sui"));
        QCOMPARE(reread.BlockConfig, big.arg(QString(40000, u'b')));
    }
    // A new failure after a success is told again.
    disk.Fill();
    // A success in between resets the notice, so this failure is told again.
    settings.SetBlockConfig(big.arg(QString(40000, u'c')));
    QCOMPARE(told.size(), 2);
    // The second notice carries the full-disk reason text.
    QVERIFY2(told.last().contains(QStringLiteral("磁盘空间不足")), qPrintable(told.last()));
}

// GBK text in section Main must decode on load and be written back as the very same bytes.
void TestGlobalManager::ChineseTextKeepsItsBytes() {
    TempAppFolder folder;
    QVERIFY(folder.IsValid());
    // PubVersion "二〇〇八版" and AppDate "2008年5月" in GBK.
    const QByteArray main = "[Main]\r\n"
                            "PubVersion=\xB6\xFE\xA9\x96\xA9\x96\xB0\xCB\xB0\xE6\r\n"
                            "AppDate=2008\xC4\xEA"
                            "5\xD4\xC2\r\n";
    folder.WriteFile(QStringLiteral("Config.ini"), main);
    TGlobalManager settings(folder.Path());
    QCOMPARE(settings.PubVersion, QStringLiteral("二〇〇八版"));
    QCOMPARE(settings.AppDate, QStringLiteral("2008年5月"));
    // Save writes the file even though no value changed, unlike a setter given its current value.
    settings.Save();
    const QByteArray saved = folder.ReadFile(QStringLiteral("Config.ini"));
    QVERIFY2(saved.contains("[Main]\r\nPubVersion=\xB6\xFE\xA9\x96\xA9\x96\xB0\xCB\xB0\xE6\r\n"),
             saved.constData());
    QVERIFY2(saved.contains("AppDate=2008\xC4\xEA"
                            "5\xD4\xC2\r\n"),
             saved.constData());
}

// Builds a main that runs the test class without a GUI application; the moc include supplies the
// Q_OBJECT code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestGlobalManager)
#include "test_globalmanager.moc"
