/*
 * Reads and writes the program's settings file through TProfileFile. Construction loads every key
 * once, and a value that is missing or unreadable falls back to its default, so start-up never
 * fails on the file. Each setter compares with the held value and saves only on a change.
 * SaveOrTell turns a failed save into one notice until a save succeeds again. Notices raised
 * before SetNotify, or while it is cleared, wait in FUntold. The destructor prints any that were
 * never delivered to stderr. FFailureTold is shared by Load, SaveOrTell and the destructor, so one
 * failure reaches the user once.
 */
#include "GlobalManager.h"

#include "util/CodePage.h"
#include "util/Errors.h"
#include "util/ProfileFile.h"
#include "util/Tools.h"

#include <QDir>

#include <cstdio>
#include <exception>
#include <utility>

// Used when the stored BlockConfig is empty or cannot be decoded. The matching default for
// FlashConfig follows.
const QString TGlobalManager::DefaultBlockConfig =
    QStringLiteral("<blockConfig layout=\"0\" mode=\"1\" rate=\"0\" highLight=\"1\" fontSize=\"2\" "
                   "bgColor=\"$00D8E9EC\" bgFontColor=\"$00BABABA\" lightFontColor=\"clBlack\" "
                   "fontName=\"宋体\" beepOnRefresh=\"1\"/>");

const QString TGlobalManager::DefaultFlashConfig = QStringLiteral(
    "<flashConfig mode=\"1\" rate=\"0\" extractWordCount=\"5\" lineCount=\"1\" fontSize=\"2\" "
    "fontColor=\"clBlack\" fontName=\"宋体\" bgColor=\"clWhite\" beepOnRefresh=\"1\"/>");

namespace {

const QString MainSection = QStringLiteral("Main");
const QString ArticleSection = QStringLiteral("Article");
const QString ViewSection = QStringLiteral("View");
// The Block section holds both reading configurations, BlockConfig and FlashConfig.
const QString BlockSection = QStringLiteral("Block");
const QString ReadingSection = QStringLiteral("Reading");
const QString TreeSection = QStringLiteral("Tree");

// Up to eight hexadecimal digits, taken as a 32-bit pattern (so "$FFFFFFFF" is -1).
bool ParseHex(QStringView digits, int &value) {
    // Nine or more digits would not fit in 32 bits, and an empty text names no number; both are
    // refused.
    if (digits.isEmpty() || digits.size() > 8) {
        return false;
    }
    uint pattern = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        uint digit = 0;
        if (u >= u'0' && u <= u'9') {
            digit = u - u'0';
        } else if (u >= u'a' && u <= u'f') {
            digit = u - u'a' + 10;
        } else if (u >= u'A' && u <= u'F') {
            digit = u - u'A' + 10;
        } else {
            return false;
        }
        // Worked example: "1F" gives 1*16+15 = 31.
        pattern = pattern * 16 + digit;
    }
    // value is written only on success, so a failed parse leaves the caller's variable untouched.
    value = static_cast<int>(pattern);
    return true;
}

// A whole number as the file holds it: "0x"/"0X" followed by hexadecimal digits, "$"
// followed by hexadecimal digits, or a decimal number; anything else gives the default.
int ReadWholeNumber(const QString &text, int defaultValue) {
    int value = 0;
    bool ok = false;
    // The length test sends a bare "0x" to the decimal branch, where it fails and gives the
    // default; "0x1" gives 1.
    if (text.size() > 2 &&
        (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X")))) {
        ok = ParseHex(QStringView(text).mid(2), value);
    } else if (text.startsWith(u'$')) {
        ok = ParseHex(QStringView(text).mid(1), value);
    } else {
        // An empty text, the case of a missing key, fails here and gives the default.
        value = text.toInt(&ok, 10);
    }
    return ok ? value : defaultValue;
}

// A reading configuration is stored scrambled; one that is empty or does not unscramble
// gives the default, so a damaged file never stops the start.
QString ReadConfig(const TProfileFile &profile, const QString &key, const QString &defaultValue) {
    QString text;
    try {
        // The stored text is unscrambled first and then decoded from code page 936. ScrambleConfig
        // writes in the reverse order.
        text = DecodeCodePage936(UnscrambleText(profile.ReadString(BlockSection, key, {})));
    } catch (const EConvertError &) {
        text.clear();
    }
    return text.isEmpty() ? defaultValue : text;
}

// Encodes to code page 936 and then scrambles, so ReadConfig can read the saved text back.
QString ScrambleConfig(const QString &text) {
    return ScrambleText(EncodeCodePage936(text));
}

} // namespace

// Load runs in the constructor, so the fields hold the file's values or their defaults before any
// caller sees them.
TGlobalManager::TGlobalManager(TAppPlaces places) : FPlaces(std::move(places)) {
    Load();
}

TGlobalManager::TGlobalManager(const QString &appDir)
    : TGlobalManager(TAppPlaces::Portable(appDir)) {}

// A destructor must not throw, so every failure is caught here. A std::exception is printed only
// if no failure has been told already. Any other exception gets a generic line naming the path.
TGlobalManager::~TGlobalManager() {
    try {
        Save();
    } catch (const std::exception &error) {
        if (!FFailureTold) {
            std::fprintf(stderr, "%s\n", error.what());
        }
    } catch (...) {
        std::fprintf(stderr, "写 %s 失败\n", ConfigPath().toLocal8Bit().constData());
    }
    // These are notices raised while no notice was set. For example, a save failure after
    // SetNotify(nullptr) ends up printed here.
    for (const QString &message : std::as_const(FUntold)) {
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    }
}

QString TGlobalManager::ConfigPath() const {
    return FPlaces.ConfigFile();
}

void TGlobalManager::Load() {
    const TProfileFile profile(ConfigPath());
    // A non-empty ReadProblem means the file could not be read. FFailureTold is set so the first
    // save failure, and the destructor's, are not told a second time.
    if (!profile.ReadProblem().isEmpty()) {
        // Its saves fail for the same reason; that is told here, once.
        Tell(QStringLiteral(
                 "无法读取设置文件 %1：%2。\n本次运行使用默认设置，设置不会保存到这个文件。")
                 .arg(ConfigPath(), profile.ReadProblem()));
        FFailureTold = true;
    }
    AppVersion =
        ReadWholeNumber(profile.ReadString(MainSection, QStringLiteral("AppVersion"), {}), 1);
    PubVersion = profile.ReadString(MainSection, QStringLiteral("PubVersion"), QStringLiteral("1"));
    AppPath = profile.ReadString(MainSection, QStringLiteral("AppPath"), QStringLiteral("1"));
    AppDate = profile.ReadString(MainSection, QStringLiteral("AppDate"), {});
    // A part limit below 1 is as unreadable as a text that is no number: it would make every
    // save ask about a negative length and the splitting rule refuse every long text.
    const int partLimit = ReadWholeNumber(
        profile.ReadString(ArticleSection, QStringLiteral("ContentMaxWordCount"), {}), 50000);
    // Examples: "0" or "-3" give 50000, while "0x10" gives 16.
    ContentMaxWordCount = partLimit >= 1 ? partLimit : 50000;
    ThemeFile = profile.ReadString(ViewSection, QStringLiteral("ThemeFile"), {});
    if (ThemeFile.isEmpty()) {
        ThemeFile = FPlaces.DefaultThemeFile();
    }
    BlockConfig = ReadConfig(profile, QStringLiteral("BlockConfig"), DefaultBlockConfig);
    FlashConfig = ReadConfig(profile, QStringLiteral("FlashConfig"), DefaultFlashConfig);
    // Only a 0 turns the check off; a missing or unreadable value keeps the default.
    ComprehensionCheck =
        ReadWholeNumber(
            profile.ReadString(ReadingSection, QStringLiteral("ComprehensionCheck"), {}), 1) != 0;
    // The window takes a number that names no order for the library's own order.
    TreeSortOrder =
        ReadWholeNumber(profile.ReadString(TreeSection, QStringLiteral("SortOrder"), {}), 0);
    const auto columnShown = [&profile](const QString &key) {
        // Only exactly 1 shows a column. A missing key reads as 0 and hides it, and so does "2".
        return ReadWholeNumber(profile.ReadString(TreeSection, key, {}), 0) == 1;
    };
    TreeAuthorColumn = columnShown(QStringLiteral("AuthorColumn"));
    TreeWordCountColumn = columnShown(QStringLiteral("WordCountColumn"));
    TreeTimesReadColumn = columnShown(QStringLiteral("TimesReadColumn"));
    Window = ReadWindowPlacement(profile);
    // Set unconditionally, because FromThemeFile is the enum's only value.
    UIStyle = TUIStyle::FromThemeFile;
}

void TGlobalManager::Save() {
    // An installed program's first save makes its configuration folder.
    QDir().mkpath(FPlaces.ConfigFolder());
    // Every key is set in memory first, so the file is written once.
    TProfileFile profile(ConfigPath());
    profile.WriteString(ViewSection, QStringLiteral("ThemeFile"), ThemeFile);
    profile.WriteString(MainSection, QStringLiteral("PubVersion"), PubVersion);
    profile.WriteString(MainSection, QStringLiteral("AppVersion"), QString::number(AppVersion));
    profile.WriteString(MainSection, QStringLiteral("AppPath"), AppPath);
    profile.WriteString(MainSection, QStringLiteral("AppDate"), AppDate);
    profile.WriteString(BlockSection, QStringLiteral("BlockConfig"), ScrambleConfig(BlockConfig));
    profile.WriteString(BlockSection, QStringLiteral("FlashConfig"), ScrambleConfig(FlashConfig));
    profile.WriteString(ArticleSection, QStringLiteral("ContentMaxWordCount"),
                        QString::number(ContentMaxWordCount));
    profile.WriteString(ReadingSection, QStringLiteral("ComprehensionCheck"),
                        ComprehensionCheck ? QStringLiteral("1") : QStringLiteral("0"));
    profile.WriteString(TreeSection, QStringLiteral("SortOrder"), QString::number(TreeSortOrder));
    const auto flag = [](bool on) {
        return on ? QStringLiteral("1") : QStringLiteral("0");
    };
    profile.WriteString(TreeSection, QStringLiteral("AuthorColumn"), flag(TreeAuthorColumn));
    profile.WriteString(TreeSection, QStringLiteral("WordCountColumn"), flag(TreeWordCountColumn));
    profile.WriteString(TreeSection, QStringLiteral("TimesReadColumn"), flag(TreeTimesReadColumn));
    // With no placement known, no placement keys are written.
    if (Window) {
        WriteWindowPlacement(profile, *Window);
    }
    // The write error from here reaches the caller: SaveOrTell catches EMxError, and the
    // destructor catches everything.
    profile.Save();
}

void TGlobalManager::SetAppPath(const QString &value) {
    StoreChanged(AppPath, value);
}

void TGlobalManager::SetThemeFile(const QString &value) {
    StoreChanged(ThemeFile, value);
}

void TGlobalManager::SetBlockConfig(const QString &value) {
    StoreChanged(BlockConfig, value);
}

void TGlobalManager::SetFlashConfig(const QString &value) {
    StoreChanged(FlashConfig, value);
}

void TGlobalManager::SetComprehensionCheck(bool value) {
    // The comparison keeps an unchanged value from causing a write.
    if (ComprehensionCheck != value) {
        ComprehensionCheck = value;
        SaveOrTell();
    }
}

void TGlobalManager::SetTreeSortOrder(int value) {
    if (TreeSortOrder != value) {
        TreeSortOrder = value;
        SaveOrTell();
    }
}

void TGlobalManager::SetTreeColumns(bool author, bool wordCount, bool timesRead) {
    // A change in any one of the three flags stores all three and causes a single save.
    if (TreeAuthorColumn != author || TreeWordCountColumn != wordCount ||
        TreeTimesReadColumn != timesRead) {
        TreeAuthorColumn = author;
        TreeWordCountColumn = wordCount;
        TreeTimesReadColumn = timesRead;
        SaveOrTell();
    }
}

void TGlobalManager::SetWindowPlacement(const TWindowPlacement &value) {
    // An empty optional compared with a placement counts as different, so the first placement is
    // always saved.
    if (Window != value) {
        Window = value;
        SaveOrTell();
    }
}

void TGlobalManager::StoreChanged(QString &field, const QString &value) {
    if (field != value) {
        field = value;
        SaveOrTell();
    }
}

// Only EMxError is caught here, so any other exception goes on to the setter's caller. Example: on
// a full disk, the first failing setter shows the notice and the next failing one stays silent.
// Once a save succeeds, the flag clears and a later failure is told again.
void TGlobalManager::SaveOrTell() {
    try {
        Save();
        FFailureTold = false;
    } catch (const EMxError &error) {
        if (!FFailureTold) {
            FFailureTold = true;
            Tell(
                QStringLiteral(
                    "设置没有保存：%1。\n本次运行中的设置仍然有效；文件能够写入后，下一次更改设置时"
                    "会再保存。")
                    .arg(error.Message()));
        }
    }
}

void TGlobalManager::Tell(const QString &message) {
    // With no notice set, the message is queued for SetNotify or for the destructor.
    if (FNotify) {
        FNotify(message);
    } else {
        FUntold.append(message);
    }
}

// std::exchange empties the queue before the calls, so each waiting message is handed over once.
// Setting an empty notice makes later messages queue again.
void TGlobalManager::SetNotify(TNotify notify) {
    FNotify = std::move(notify);
    if (FNotify) {
        const QStringList untold = std::exchange(FUntold, {});
        for (const QString &message : untold) {
            FNotify(message);
        }
    }
}
