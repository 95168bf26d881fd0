/*
 * Runs one reading through a reader module that is loaded for that reading only. MethodOfTag picks
 * the module name and the settings field and setter. Run loads the library, resolves its entry
 * points, hands over the log and the texts, and runs the service with the stored configuration. It
 * then writes back the configuration the module returns. Any module error is turned into the
 * host's own EReaderModuleError and thrown only after the module is unloaded, and a scope guard
 * frees memory on every path out.
 */
#include "app/ReadingLaunch.h"

#include "app/FreedMemory.h"
#include "app/GlobalManager.h"
#include "app/ReadingTexts.h"
#include "reading/ArticleSource.h"
#include "reading/ReadingLog.h"
#include "store/BlockModal.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QScopeGuard>
#include <QVariant>

#include <exception>
#include <memory>

namespace ReadingLaunch {

namespace {

// Indexed by the reading button's tag: each entry pairs a module base name and interface name with
// the settings field it reads and the setter that stores it.
const TMethod Methods[] = {
    {"LinePacer", "ILinePacerService", &TGlobalManager::BlockConfig,
     &TGlobalManager::SetBlockConfig},
    {"StepPacer", "IStepPacerService", &TGlobalManager::FlashConfig,
     &TGlobalManager::SetFlashConfig},
};

// A text of the host's own: the module's text may point at the module's constant data,
// which goes with the module.
QString OwnCopy(const QString &text) {
    // Constructs a new QString from the characters, so the result owns a copy of the data.
    return QString(text.constData(), text.size());
}

struct TReleaser {
    // The deleter calls Release instead of delete, handing the reference back to the module.
    void operator()(IReaderService *service) const { service->Release(); }
};
using TServiceReference = std::unique_ptr<IReaderService, TReleaser>;

// The hints go back on once the module has been loaded, however the reading ended.
class THintsBack {
public:
    explicit THintsBack(QApplication *application) : FApplication(application) {}
    ~THintsBack() { SwitchHintsOn(FApplication); }
    THintsBack(const THintsBack &) = delete;
    THintsBack &operator=(const THintsBack &) = delete;

private:
    QApplication *FApplication;
};

} // namespace

const TMethod &MethodOfTag(int tag) {
    // Any tag outside the table raises an error before anything is indexed.
    if (tag < 0 || tag >= static_cast<int>(std::size(Methods))) {
        throw EMxError(QStringLiteral("没有编号为 %1 的阅读方式").arg(tag));
    }
    return Methods[tag];
}

QList<TArticle *> ArticlesOfReading(TArticle &selected, const QList<TArticle *> &checked) {
    // The selected article goes first, and any checked entry with the same address is skipped.
    QList<TArticle *> records{&selected};
    for (TArticle *article : checked) {
        if (article != &selected) {
            records.append(article);
        }
    }
    return records;
}

QString ModuleBasePath(const QString &moduleDir, const TMethod &method) {
    // Only the base name is given; QLibrary adds the platform's file prefix and suffix when it
    // loads.
    return QDir(moduleDir).absoluteFilePath(QString::fromLatin1(method.ModuleBaseName));
}

TOutcome Run(const QString &moduleDir, const TMethod &method, TReadingTexts &texts,
             TGlobalManager &settings, QApplication *application, QScreen *screen,
             const TReadingLogSource &logSource) {
    // Whatever the reading held (texts, the module's pages) is free by the end of this scope.
    const auto releaseFreed = qScopeGuard([] { ReleaseFreedMemory(); });
    QLibrary module(ModuleBasePath(moduleDir, method));
    // Returns before any hints guard or entry-point call; only the memory release runs.
    if (!module.load()) {
        return TOutcome::NoModule;
    }
    QString config;
    std::exception_ptr failure;
    {
        // Created only after a successful load and destroyed at the end of this block, after
        // unload, so every later return or throw switches the hints back on.
        const THintsBack hintsBack(application);
        const auto getInstance =
            reinterpret_cast<TGetReaderInstance>(module.resolve(ReaderEntryPointName));
        if (getInstance == nullptr) {
            module.unload();
            return TOutcome::NoEntryPoint;
        }
        const auto attachLog =
            reinterpret_cast<TAttachReadingLog>(module.resolve(ReadingLogEntryPointName));
        // Both extension entry points are optional and come back null when the module does not
        // export them.
        const auto attachSource =
            reinterpret_cast<TAttachArticleSource>(module.resolve(ArticleSourceEntryPointName));
        TArticleDTOList articles;
        try {
            // A module with the source extension gets titles only; otherwise every article's lines
            // are read now, before the module is first called.
            articles = attachSource != nullptr ? texts.Titles() : texts.WithLines();
        } catch (...) {
            // The module is unloaded before the library's error is passed on unchanged.
            module.unload();
            throw; // the library's own error, before the module's first call
        }
        try {
            // The log is attached only when the module has the entry point, a source was given and
            // that source returns a log.
            if (attachLog != nullptr && logSource) {
                if (IReadingLog *log = logSource()) {
                    attachLog(log);
                }
            }
            if (attachSource != nullptr) {
                attachSource(&texts);
            }
            // The service reference is released when this try block ends, which comes before the
            // unload below.
            const TServiceReference service(getInstance(application, screen));
            if (!service) {
                throw EReaderModuleError(QStringLiteral("阅读模块没有给出阅读服务"));
            }
            service->RunReading(articles, settings.*method.Config, 1, 1);
            // The configuration is copied into host memory while the module is still loaded.
            config = OwnCopy(service->GetConfig());
        } catch (const EMxError &error) {
            // Each catch builds the host's error from a copied message but keeps it to throw after
            // the unload, so no module code or data is touched later.
            failure = std::make_exception_ptr(EReaderModuleError(error.Message()));
        } catch (const std::exception &error) {
            failure = std::make_exception_ptr(EReaderModuleError(QString::fromUtf8(error.what())));
        } catch (...) {
            failure = std::make_exception_ptr(EReaderModuleError(QStringLiteral("阅读模块出错")));
        }
        // The reference is released by now; nothing of the module's is held any more.
        module.unload();
    }
    // On failure, nothing is stored.
    if (failure) {
        std::rethrow_exception(failure);
    }
    (settings.*method.StoreConfig)(config);
    return TOutcome::Read;
}

void SwitchHintsOn(QApplication *application) {
    if (application != nullptr) {
        application->setProperty(ReaderHintsProperty, true);
    }
}

bool HintsOn(const QApplication *application) {
    // The hints count as on when the property is true or was never set.
    return application->property(ReaderHintsProperty).toBool() ||
           !application->property(ReaderHintsProperty).isValid();
}

} // namespace ReadingLaunch
