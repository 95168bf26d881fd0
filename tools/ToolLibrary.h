#pragma once

#include "app/GlobalManager.h"
#include "store/BlockServiceImpl.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <exception>
#include <memory>
#include <optional>

// Which library a job works on: the application folder named with `--app DIR`, or without it
// the library of mxtool's own places (an installed mxtool: the user's installed library, the
// one the program opens). A library that does not exist is refused unless `--create` asks
// for a new, empty one, so a mistyped folder never becomes an empty library.
struct TLibraryChoice {
    QString AppDir; // empty: mxtool's own places
    bool Create = false;
    // A job that brings its own library (restore) neither refuses a missing one nor makes it.
    bool LeaveMissing = false;
};

// Takes `--app DIR` (and `--create` for a job that may make a library) out of the arguments.
// Raises EMxError when --app comes more than once.
TLibraryChoice TakeLibraryChoice(QStringList &args, bool mayCreate);

// The library and the one file of a job that names a single file (backup, restore): takes
// `--app DIR` out of the arguments and leaves the file as the only one. On a wrong command line
// prints what is wrong (the usage line for a wrong count) and gives nothing: status 2.
std::optional<TLibraryChoice> TakeLibraryAndFile(QStringList &args, const char *usage);

// The library as the program opens it: its settings and the article service on its
// db/Lumo.db. Raises EMxError naming the file when the library does not exist and the choice
// does not create it; nothing is written then.
class TToolLibrary {
public:
    explicit TToolLibrary(const TLibraryChoice &choice);

    IBlockService &Service() { return *FService; }
    QString DatabaseFile() const { return FSettings.Places().DatabaseFile(); }
    // The text loader's folder: the chosen application folder when it holds the module,
    // otherwise mxtool's own module folder.
    QString ModuleFolder() const;

private:
    TGlobalManager FSettings;
    std::unique_ptr<TBlockServiceImpl> FService;
};

// Takes "NAME VALUE" out of the arguments; every occurrence, in order.
QStringList TakeOption(QStringList &args, const QString &name);

// The job's output streams, in UTF-8.
QTextStream &ToolOut();
QTextStream &ToolErr();

// Prints a failure the way the windows show it (message, then the details) on stderr. A
// message that does not name the file it is about gets the file in front ("FILE: message");
// the store's errors (EDatabaseError) name the library themselves.
void PrintFailure(const std::exception &error, const QString &aboutFile = QString());
