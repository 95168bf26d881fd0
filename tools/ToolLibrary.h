#pragma once

#include "app/GlobalManager.h"
#include "store/BlockServiceImpl.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>

// The library of an application folder as the program opens it: its settings and the
// article service on db/Lumo.db (created empty when missing, as the program does at start).
class TToolLibrary {
public:
    // Missing: a missing library is created empty (Create), or left missing for a job that
    // brings its own (Leave).
    enum class TMissing { Create, Leave };
    explicit TToolLibrary(const QString &appDir, TMissing missing = TMissing::Create);

    IBlockService &Service() { return *FService; }
    QString AppDir() const { return FSettings.AppDir(); }
    QString DatabasePath() const;

private:
    TGlobalManager FSettings;
    std::unique_ptr<TBlockServiceImpl> FService;
};

// The application folder of a job whose --app is left out: the folder of the program as the
// build lays it out (mxtool's own folder when mxreader lies there, else ../dist or dist/
// holding it), or mxtool's own folder.
QString DefaultAppDir();

// Takes "NAME VALUE" out of the arguments; every occurrence, in order.
QStringList TakeOption(QStringList &args, const QString &name);

// The job's output streams, in UTF-8.
QTextStream &ToolOut();
QTextStream &ToolErr();

// Prints a failure the way the windows show it (message, then the details) on stderr.
void PrintFailure(const std::exception &error);
