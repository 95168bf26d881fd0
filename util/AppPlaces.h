#pragma once

#include <QString>

// Where each of the program's files lives. The program lives in one of two ways:
//
// - Portable: the executable's folder can be written and holds the program's files (its
//   themes/ folder, as build/dist does). Everything is in that folder: Config.ini, db/Lumo.db,
//   themes/, help/, the modules and AutoPatch.
// - Installed: any other case. The user's files follow the XDG base directories:
//   Config.ini in $XDG_CONFIG_HOME/mxreader/, the library in $XDG_DATA_HOME/mxreader/db/ and
//   the user's own themes in $XDG_DATA_HOME/mxreader/themes/. The shipped files are found
//   relative to the executable, never by a configured prefix, so an installed tree can be
//   moved: <bin>/../lib/mxreader (modules), <bin>/../libexec/mxreader (AutoPatch),
//   <bin>/../share/mxreader (themes/, help/). A flat folder that cannot be written (a
//   read-only copy of build/dist) keeps its shipped files beside the executable.
//
// The mode is found once, from the executable's folder; every caller asks this one place.

enum class TPlacesMode { Portable, Installed };

// The environment the user's folders of an installed program come from. An XDG variable
// that is empty or not an absolute path is ignored, as the XDG base directory rules say.
struct TPlacesEnvironment {
    QString Home;
    QString ConfigHome; // XDG_CONFIG_HOME as set
    QString DataHome;   // XDG_DATA_HOME as set
    QString CacheHome;  // XDG_CACHE_HOME as set

    // The process's environment; HOME when absolute, else the account's home folder.
    static TPlacesEnvironment Current();
};

class TAppPlaces {
public:
    // Everything in one application folder, whatever it holds (mxtool --app, the tests).
    static TAppPlaces Portable(const QString &appDir);
    // The places of a program whose executable lies in `programDir`.
    static TAppPlaces OfProgramFolder(const QString &programDir,
                                      const TPlacesEnvironment &environment);
    // The places of the program that AutoPatch in `updaterDir` updates: the same folder when
    // it is a flat application folder, otherwise <updaterDir>/../../bin.
    static TAppPlaces OfUpdaterFolder(const QString &updaterDir,
                                      const TPlacesEnvironment &environment);
    // The places of the running executable, in the process's environment.
    static TAppPlaces OfRunningProgram();

    // True when the folder holds the program's files beside the executable (themes/).
    static bool IsFlatFolder(const QString &folder);
    // True when the folder is a portable application folder: flat and writable.
    static bool IsPortableFolder(const QString &folder);

    TPlacesMode Mode() const { return FMode; }
    bool IsInstalled() const { return FMode == TPlacesMode::Installed; }

    // The folder of the program's executable and the executable itself.
    QString ProgramFolder() const { return FProgramFolder; }
    QString ProgramFile() const;

    // The user's files.
    QString ConfigFolder() const { return FConfigFolder; }
    QString ConfigFile() const;
    QString DataFolder() const { return FDataFolder; }
    QString DatabaseFile() const;
    QString UserThemeFolder() const;
    // Where the update check keeps its downloaded list for the moment it reads it.
    QString DownloadFolder() const { return FDownloadFolder; }

    // The shipped files.
    QString ShippedFolder() const { return FShippedFolder; } // holds themes/ and help/
    QString ShippedThemeFolder() const;
    QString DefaultThemeFile() const;
    QString HelpFolder() const;
    QString ModuleFolder() const { return FModuleFolder; }
    QString UpdaterFile() const;

    // The folder the theme dialog opens in: the user's own themes when there are any,
    // otherwise the shipped ones.
    QString ThemeChoiceFolder() const;

private:
    TPlacesMode FMode = TPlacesMode::Portable;
    QString FProgramFolder;
    QString FConfigFolder;
    QString FDataFolder;
    QString FDownloadFolder;
    QString FShippedFolder;
    QString FModuleFolder;
    QString FUpdaterFolder;
};

// The folder joined with a relative path by a single "/", also when it is the root.
QString PathInFolder(const QString &folder, const QString &relative);
