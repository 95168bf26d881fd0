/*
 * Decides where each of the program's files lives, either all in one writable application folder
 * or split between XDG user folders and shipped folders found relative to the executable.
 * OfRunningProgram resolves the executable's folder and passes it, with the process environment,
 * to OfProgramFolder, which picks the mode; OfUpdaterFolder first maps the updater's own folder
 * back to the program's folder. Each factory fills the private folder fields once, and the file
 * getters only join names onto those fields with PathInFolder.
 */
#include "util/AppPlaces.h"

#include <QDir>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace {

// Serves both as the executable's file name and as the per-application folder below each XDG base
// folder.
const QString AppName = QStringLiteral("mxreader");

// An XDG variable counts only when it holds an absolute path; otherwise the default below
// the home folder applies.
QString XdgFolder(const QString &value, const QString &home, const QString &fallback) {
    // A relative or empty variable is dropped: XDG_CONFIG_HOME="cfg" with home "/home/u" gives
    // "/home/u/.config/mxreader".
    const QString base =
        !value.isEmpty() && QDir::isAbsolutePath(value) ? value : PathInFolder(home, fallback);
    return PathInFolder(QDir::cleanPath(base), AppName);
}

// The parent of a folder, without resolving links ("/opt/mx/bin" gives "/opt/mx").
QString ParentFolder(const QString &folder) {
    // cleanPath removes ".." textually, so a symbolic link in the folder is not followed and the
    // parent is the one of the path as written.
    return QDir::cleanPath(PathInFolder(folder, QStringLiteral("..")));
}

QString AccountHome() {
    // Used when HOME is unset or relative; with no account entry at all, the root folder is the
    // last resort.
    if (const passwd *account = ::getpwuid(::getuid());
        account != nullptr && account->pw_dir != nullptr) {
        return QFile::decodeName(account->pw_dir);
    }
    return QDir::rootPath();
}

} // namespace

QString PathInFolder(const QString &folder, const QString &relative) {
    // "/" and "themes" give "/themes", and "/opt" gives "/opt/themes", so the root never yields a
    // double slash.
    return folder.endsWith(u'/') ? folder + relative : folder + u'/' + relative;
}

TPlacesEnvironment TPlacesEnvironment::Current() {
    TPlacesEnvironment environment;
    const QString home = qEnvironmentVariable("HOME");
    environment.Home = !home.isEmpty() && QDir::isAbsolutePath(home) ? home : AccountHome();
    environment.ConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    environment.DataHome = qEnvironmentVariable("XDG_DATA_HOME");
    environment.CacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
    return environment;
}

TAppPlaces TAppPlaces::Portable(const QString &appDir) {
    TAppPlaces places;
    places.FMode = TPlacesMode::Portable;
    // Every folder is the same, so user files and shipped files sit side by side.
    places.FProgramFolder = appDir;
    places.FConfigFolder = appDir;
    places.FDataFolder = appDir;
    places.FDownloadFolder = appDir;
    places.FShippedFolder = appDir;
    places.FModuleFolder = appDir;
    places.FUpdaterFolder = appDir;
    return places;
}

bool TAppPlaces::IsFlatFolder(const QString &folder) {
    // The presence of a themes folder alone marks a flat layout; its contents are not checked.
    return QFileInfo(PathInFolder(folder, QStringLiteral("themes"))).isDir();
}

bool TAppPlaces::IsPortableFolder(const QString &folder) {
    // access(W_OK): the folder's permissions as they are for this user, also on a read-only
    // mount.
    return IsFlatFolder(folder) &&
           ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

TAppPlaces TAppPlaces::OfProgramFolder(const QString &programDir,
                                       const TPlacesEnvironment &environment) {
    // Portable needs both the flat layout and write and search access; a flat folder that fails
    // the access test falls through to the installed layout below.
    if (IsPortableFolder(programDir)) {
        return Portable(programDir);
    }
    TAppPlaces places;
    places.FMode = TPlacesMode::Installed;
    places.FProgramFolder = programDir;
    // User files always go to the XDG folders in installed mode, even when the shipped files stay
    // beside the executable.
    places.FConfigFolder =
        XdgFolder(environment.ConfigHome, environment.Home, QStringLiteral(".config"));
    places.FDataFolder =
        XdgFolder(environment.DataHome, environment.Home, QStringLiteral(".local/share"));
    places.FDownloadFolder =
        XdgFolder(environment.CacheHome, environment.Home, QStringLiteral(".cache"));
    if (IsFlatFolder(programDir)) {
        // A read-only copy of an application folder still ships its files beside the program.
        places.FShippedFolder = programDir;
        places.FModuleFolder = programDir;
        places.FUpdaterFolder = programDir;
    } else {
        // For "/opt/mx/bin" the prefix is "/opt/mx", giving "/opt/mx/share/mxreader",
        // "/opt/mx/lib/mxreader" and "/opt/mx/libexec/mxreader".
        const QString prefix = ParentFolder(programDir);
        places.FShippedFolder = PathInFolder(prefix, QStringLiteral("share/mxreader"));
        places.FModuleFolder = PathInFolder(prefix, QStringLiteral("lib/mxreader"));
        places.FUpdaterFolder = PathInFolder(prefix, QStringLiteral("libexec/mxreader"));
    }
    return places;
}

TAppPlaces TAppPlaces::OfUpdaterFolder(const QString &updaterDir,
                                       const TPlacesEnvironment &environment) {
    if (IsFlatFolder(updaterDir)) {
        return OfProgramFolder(updaterDir, environment);
    }
    // Undoes the libexec layout: "/opt/mx/libexec/mxreader" goes up two levels to "/opt/mx", and
    // the program is then looked for in "/opt/mx/bin".
    const QString prefix = ParentFolder(ParentFolder(updaterDir));
    return OfProgramFolder(PathInFolder(prefix, QStringLiteral("bin")), environment);
}

TAppPlaces TAppPlaces::OfRunningProgram() {
    // The canonical path is empty when the link cannot be resolved to an existing file; the raw
    // target of the link is used then.
    QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (self.isEmpty()) {
        self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    }
    return OfProgramFolder(QFileInfo(self).absolutePath(), TPlacesEnvironment::Current());
}

QString TAppPlaces::ProgramFile() const {
    return PathInFolder(FProgramFolder, AppName);
}

QString TAppPlaces::ConfigFile() const {
    return PathInFolder(FConfigFolder, QStringLiteral("Config.ini"));
}

QString TAppPlaces::DatabaseFile() const {
    return PathInFolder(FDataFolder, QStringLiteral("db/Lumo.db"));
}

QString TAppPlaces::UserThemeFolder() const {
    return PathInFolder(FDataFolder, QStringLiteral("themes"));
}

QString TAppPlaces::ShippedThemeFolder() const {
    return PathInFolder(FShippedFolder, QStringLiteral("themes"));
}

QString TAppPlaces::DefaultThemeFile() const {
    return PathInFolder(ShippedThemeFolder(), QStringLiteral("xpsilver.sui"));
}

QString TAppPlaces::HelpFolder() const {
    return PathInFolder(FShippedFolder, QStringLiteral("help"));
}

QString TAppPlaces::UpdaterFile() const {
    return PathInFolder(FUpdaterFolder, QStringLiteral("AutoPatch"));
}

QString TAppPlaces::ThemeChoiceFolder() const {
    const QString own = UserThemeFolder();
    // In portable mode the user's and shipped theme folders are the same path, so the shipped
    // folder is returned directly; otherwise the user's folder wins only when it holds at least
    // one .sui file.
    if (own != ShippedThemeFolder() &&
        !QDir(own).entryList({QStringLiteral("*.sui")}, QDir::Files).isEmpty()) {
        return own;
    }
    return ShippedThemeFolder();
}
