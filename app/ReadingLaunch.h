#pragma once

#include "reading/ReaderService.h"
#include "util/Errors.h"

#include <QList>
#include <QString>

#include <functional>

class IReadingLog;
class QApplication;
class QScreen;
class TArticle;
class TGlobalManager;
class TReadingTexts;

// The reading launch: hands the open article and the ticked ones to a reader module, loaded
// from the program's module folder for this one reading, and stores the configuration that the
// module hands back.
namespace ReadingLaunch {

// One reading method: the module file, its service and the setting it reads and writes.
struct TMethod {
    const char *ModuleBaseName; // "LinePacer": the file is libLinePacer.so
    const char *InterfaceName;
    QString TGlobalManager::*Config;
    void (TGlobalManager::*StoreConfig)(const QString &value);
};

// The method of a reading button's tag: 0 line reading, 1 follow reading. Another tag
// raises EMxError.
const TMethod &MethodOfTag(int tag);

// The records of one reading's articles, in reading order: the selected one first, then the
// checked ones in their order, the selected one left out (compared by identity).
QList<TArticle *> ArticlesOfReading(TArticle &selected, const QList<TArticle *> &checked);

// The absolute base path that finds the method's module in the module folder.
QString ModuleBasePath(const QString &moduleDir, const TMethod &method);

enum class TOutcome {
    NoModule,     // the file is missing or does not load: nothing happened at all
    NoEntryPoint, // the file has no GetInstance: unloaded, hints on, nothing stored
    Read          // the reading ran and its configuration is stored
};

// The host's reading log for a module that offers the reading-log extension; called once,
// after the module is loaded and before GetInstance. Null attaches nothing: the module then
// reads as a module without the extension.
using TReadingLogSource = std::function<IReadingLog *()>;

// Loads the module, runs the reading of the texts' articles, stores the configuration the
// module hands back and unloads the module; the hints are on afterwards once the module was
// loaded. A module that exports AttachArticleSource gets the texts as its source and a list of
// titles and authors; a module without it gets every article's lines in the list, read from
// the library before its GetInstance (the library's error then passes as it is, the module
// unloaded). A module that exports AttachReadingLog gets the log of `logSource` before
// GetInstance. A module with neither sees only the calls of the contract. An error of the
// module releases the reference, unloads the module, stores nothing and is raised again as
// EReaderModuleError, made by the host so that it outlives the module's code. What the reading
// held goes back to the system at the end.
TOutcome Run(const QString &moduleDir, const TMethod &method, TReadingTexts &texts,
             TGlobalManager &settings, QApplication *application, QScreen *screen,
             const TReadingLogSource &logSource = {});

// The application's hints (tool-tips): a module may switch them off while it reads.
void SwitchHintsOn(QApplication *application);
bool HintsOn(const QApplication *application);

} // namespace ReadingLaunch

// An error raised by a reader module, carried in the host's own type.
class EReaderModuleError : public EMxError {
public:
    using EMxError::EMxError;
};
