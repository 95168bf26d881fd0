#pragma once

#include "app/WindowSettings.h"
#include "util/AppPlaces.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The style handed to every window's theme; the only style there is.
enum class TUIStyle : unsigned char { FromThemeFile };

// The application's settings, kept in Config.ini in the configuration folder of the program's
// places (the application folder of a portable program). One instance, created first in main
// and destroyed last; every change through a setter is written at once.
//
// The file never stops the program: one that cannot be read (a named pipe, no permission)
// gives the defaults and is never written over; a save that fails (a full disk) leaves the
// old file whole and the settings in memory. Either is told to the user once, through the
// notice set with SetNotify, until a later save succeeds.
class TGlobalManager {
public:
    using TNotify = std::function<void(const QString &message)>;

    // Loads Config.ini from the places' configuration folder; writes nothing.
    explicit TGlobalManager(TAppPlaces places);
    // The settings of a portable application folder.
    explicit TGlobalManager(const QString &appDir);
    // Writes Config.ini once more; a failure not told before goes to stderr, never thrown.
    ~TGlobalManager();

    TGlobalManager(const TGlobalManager &) = delete;
    TGlobalManager &operator=(const TGlobalManager &) = delete;

    QString PubVersion;
    int AppVersion = 1;
    TUIStyle UIStyle = TUIStyle::FromThemeFile;
    QString ThemeFile;
    QString AppPath;
    QString BlockConfig;
    QString FlashConfig;
    QString AppDate;
    int ContentMaxWordCount = 50000; // read as 50000 when the file holds a value below 1
    // The comprehension check offered after an article read to its end; on unless turned off.
    bool ComprehensionCheck = true;
    // How the library tree lists the articles of each book (TTreeSortOrder's number; 0, the
    // library's own order, for anything else) and which article columns it shows beside the
    // titles (none unless turned on).
    int TreeSortOrder = 0;
    bool TreeAuthorColumn = false;
    bool TreeWordCountColumn = false;
    bool TreeTimesReadColumn = false;
    // Where the main window stood when it last closed; nothing before the first close (the
    // window then opens maximized, as at the first start).
    std::optional<TWindowPlacement> Window;

    // Each setter stores a value that differs from the held one and then saves; the same
    // value writes nothing. A failed save raises nothing: the new value stays in memory and
    // the failure is told through the notice.
    void SetAppPath(const QString &value);
    void SetThemeFile(const QString &value);
    void SetBlockConfig(const QString &value);
    void SetFlashConfig(const QString &value);
    void SetComprehensionCheck(bool value);
    void SetTreeSortOrder(int value);
    void SetTreeColumns(bool author, bool wordCount, bool timesRead);
    void SetWindowPlacement(const TWindowPlacement &value);

    void Load();
    // Writes every key; raises EWriteError("写 <path> 失败：<reason>") when the file cannot be
    // written.
    void Save();

    // Where the settings tell the user about their file (the window: a notice box; mxtool:
    // stderr). Messages from before the call, such as a file that could not be read at the
    // start, are handed over at once.
    void SetNotify(TNotify notify);

    // Where every file of the program lives; the one answer for every caller.
    const TAppPlaces &Places() const { return FPlaces; }
    QString ConfigPath() const;

    static const QString DefaultBlockConfig;
    static const QString DefaultFlashConfig;

private:
    // Stores a value that differs from the field's and saves; the same value writes nothing.
    void StoreChanged(QString &field, const QString &value);
    // Saves; a failure is told once, until a save succeeds again.
    void SaveOrTell();
    void Tell(const QString &message);

    TAppPlaces FPlaces;
    TNotify FNotify;
    QStringList FUntold; // messages waiting for a notice to be set
    bool FFailureTold = false;
};
