/*
 * Turns command-line words into a TLibraryChoice, opens that library the way the program does, and
 * gives the jobs shared helpers for options, output streams and failure messages. TToolLibrary's
 * constructor first works out the places and refuses a missing library. It then builds the
 * settings, makes the database file if allowed, and only then opens the article service on it.
 * TakeLibraryChoice and TakeOption edit the argument list in place, so the words left over are the
 * job's own.
 */
#include "tools/ToolLibrary.h"

#include "app/Const.h"
#include "packages/PackageErrors.h"
#include "store/DatabaseSetup.h"
#include "textimport/ProseFeed.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The places of the chosen library, before anything is opened.
TAppPlaces PlacesOf(const TLibraryChoice &choice) {
    // An empty AppDir picks the running program's places; otherwise the folder is made absolute,
    // so a relative DIR is read from the current directory.
    return choice.AppDir.isEmpty()
               ? TAppPlaces::OfRunningProgram()
               : TAppPlaces::Portable(QFileInfo(choice.AppDir).absoluteFilePath());
}

// A file of 0 bytes holds no library either: the program would make a new one there.
bool LibraryExists(const QString &databaseFile) {
    const QFileInfo file(databaseFile);
    return file.exists() && file.size() > 0;
}

// Checked before the settings are made, which would write Config.ini into the folder.
TAppPlaces RefuseMissing(const TLibraryChoice &choice) {
    TAppPlaces places = PlacesOf(choice);
    // Either Create or LeaveMissing skips the check; only the plain choice demands an existing
    // database file that is not empty.
    if (!choice.Create && !choice.LeaveMissing && !LibraryExists(places.DatabaseFile())) {
        throw EMxError(Const::Message(Const::ToolLibraryMissing)
                           .arg(QDir::toNativeSeparators(places.DatabaseFile())));
    }
    return places;
}

} // namespace

TLibraryChoice TakeLibraryChoice(QStringList &args, bool mayCreate) {
    TLibraryChoice choice;
    const QStringList appDirs = TakeOption(args, QStringLiteral("--app"));
    if (appDirs.size() > 1) {
        throw EMxError(Const::Message(Const::ToolTwoLibraries).arg(appDirs.size()));
    }
    choice.AppDir = appDirs.value(0);
    // With mayCreate false the && stops before removeAll, so --create stays in args. A single-file
    // job then sees an extra word and prints its usage.
    choice.Create = mayCreate && args.removeAll(QStringLiteral("--create")) > 0;
    return choice;
}

std::optional<TLibraryChoice> TakeLibraryAndFile(QStringList &args, const char *usage) {
    TLibraryChoice choice;
    try {
        // A repeated --app is printed here instead of thrown, so the caller only gets nullopt and
        // returns 2.
        choice = TakeLibraryChoice(args, false);
    } catch (const std::exception &error) {
        PrintFailure(error);
        return std::nullopt;
    }
    if (args.size() != 1) {
        ToolErr() << usage << '\n';
        ToolErr().flush();
        return std::nullopt;
    }
    return choice;
}

// RefuseMissing runs in the member initializer, before TGlobalManager is built, so a refused
// library leaves the folder untouched.
TToolLibrary::TToolLibrary(const TLibraryChoice &choice) : FSettings(RefuseMissing(choice)) {
    // A settings file that cannot be read or written is told on stderr, and the job goes on.
    FSettings.SetNotify([](const QString &message) { ToolErr() << message << '\n' << Qt::flush; });
    const QString databasePath = FSettings.Places().DatabaseFile();
    if (!choice.LeaveMissing) {
        // With LeaveMissing no file is made here, and the service is opened on the path as it
        // stands.
        CreateDatabaseIfMissing(databasePath);
    }
    FService = std::make_unique<TBlockServiceImpl>(databasePath, FSettings);
}

QString TToolLibrary::ModuleFolder() const {
    const TAppPlaces &places = FSettings.Places();
    const QString module = PathInFolder(
        places.ModuleFolder(), QStringLiteral("lib%1.so").arg(QLatin1String(ProseFeedModuleName)));
    // Only a portable folder falls back: when it lacks the module, mxtool's own module folder is
    // used. Installed places return their own folder even without the module.
    if (places.Mode() == TPlacesMode::Portable && !QFileInfo::exists(module)) {
        return TAppPlaces::OfRunningProgram().ModuleFolder();
    }
    return places.ModuleFolder();
}

QStringList TakeOption(QStringList &args, const QString &name) {
    QStringList values;
    // i moves on only when nothing was removed, because remove(i, 2) shifts the next word into i.
    // For example, ["a","--app","x","--app","y"] gives ["x","y"] and leaves ["a"]; a trailing name
    // with no value stays in args.
    for (qsizetype i = 0; i < args.size();) {
        if (args.at(i) == name && i + 1 < args.size()) {
            values << args.at(i + 1);
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    return values;
}

QTextStream &ToolOut() {
    // One static stream per channel is shared by all jobs, so text written from different helpers
    // keeps its order in one buffer.
    static QTextStream out(stdout);
    return out;
}

QTextStream &ToolErr() {
    static QTextStream err(stderr);
    return err;
}

void PrintFailure(const std::exception &error, const QString &aboutFile) {
    // stdout is flushed first, so what the job has already printed comes before the error text.
    ToolOut().flush();
    QString message = QString::fromUtf8(error.what());
    // The store's errors name the library themselves.
    const bool namesItsFile = dynamic_cast<const EDatabaseError *>(&error) != nullptr ||
                              message.contains(aboutFile) ||
                              message.contains(QDir::toNativeSeparators(aboutFile));
    // An empty aboutFile never adds a prefix. For example, file "a.eap" with message "bad header"
    // becomes "a.eap: bad header".
    if (!aboutFile.isEmpty() && !namesItsFile) {
        message = aboutFile + QStringLiteral(": ") + message;
    }
    ToolErr() << message << '\n';
    // A package error's details go on their own indented line, and only when there are some.
    if (const auto *package = dynamic_cast<const EPackageError *>(&error)) {
        if (!package->Details().isEmpty()) {
            ToolErr() << "  " << package->Details() << '\n';
        }
    }
    ToolErr().flush();
}
