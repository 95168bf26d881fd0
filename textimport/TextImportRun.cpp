#include "textimport/TextImportRun.h"

#include "app/Const.h"
#include "store/BlockModal.h"
#include "store/IBlockService.h"
#include "store/LineList.h"
#include "textimport/FileReadAhead.h"
#include "textimport/ProseFeedModule.h"
#include "textimport/TextImportErrors.h"
#include "util/TextDecoding.h"
#include "util/Tools.h"

#include <QScopeGuard>

#include <memory>

#include <sys/stat.h>

namespace {

QString ErrorText(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

const QString AutoEncodingChoice = QStringLiteral("自动");

bool IsFolder(const QByteArray &path) {
    struct stat status {};
    return !path.isEmpty() && ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// What the run does with a listed file.
enum class TListed {
    Other,       // not a text file: passed over without a row
    Text,        // read and stored
    LinkOutside, // a text file's link to somewhere outside the folder: a failed row
};

bool IsTextFileName(const QByteArray &path) {
    return LowerFileExt(DecodePath(path)) == QLatin1String("txt");
}

TListed KindOf(const QByteArray &path, const QByteArray &folder) {
    if (!IsTextFileName(path)) {
        return TListed::Other;
    }
    return LinkLeadsOutside(path, folder) ? TListed::LinkOutside : TListed::Text;
}

bool IsRegularFile(const QByteArray &path) {
    struct stat status {};
    return !path.isEmpty() && ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// The files of the run in their order: every file below each folder (a text file's link
// that leads out of its folder marked), each file named on its own as it is.
void ListSources(const QList<QByteArray> &sources, QList<QByteArray> &files,
                 QList<TListed> &kinds) {
    for (const QByteArray &source : sources) {
        if (!IsFolder(source)) {
            // Chosen by the user one by one: a link is taken where it leads.
            files.append(source);
            kinds.append(IsTextFileName(source) ? TListed::Text : TListed::Other);
            continue;
        }
        for (const QByteArray &path : ListFiles(source)) {
            files.append(path);
            kinds.append(KindOf(path, source));
        }
    }
}

// Hands the chosen encoding to a loader that offers the extension for it. False when the
// loader does not (a module written before the extension) or does not know the name.
bool ChooseEncoding(IProseFeed &loader, const QString &name) {
    void *found = nullptr;
    if (!loader.QueryInterface(ProseFeedEncodingInterfaceName, &found) || found == nullptr) {
        return false;
    }
    auto *encoding = static_cast<IProseFeedEncoding *>(found);
    // The reference is the loader's: it goes back before anything else can fail.
    const auto release = qScopeGuard([encoding] { encoding->Release(); });
    return encoding->SetEncoding(name);
}

} // namespace

TTextImportRun::TTextImportRun(IBlockService &service, QString moduleDir)
    : FService(service), FModuleDir(std::move(moduleDir)) {}

TImportResult TTextImportRun::Run(const QString &folderText, const TImportHooks &hooks) {
    return RunOnFolder(PathBytes(folderText.trimmed()), hooks);
}

TImportResult TTextImportRun::RunOnFolder(const QByteArray &folderBytes,
                                          const TImportHooks &hooks) {
    const QByteArray folder = folderBytes.trimmed();
    if (!IsFolder(folder)) {
        TImportResult result;
        result.Outcome = TImportOutcome::PathNotFound;
        return result;
    }
    return RunOnSources({folder}, hooks);
}

TImportResult TTextImportRun::RunOnPaths(const QStringList &paths, const TImportHooks &hooks) {
    QList<QByteArray> sources;
    for (const QString &path : paths) {
        const QByteArray bytes = PathBytes(path);
        if (!IsFolder(bytes) && !IsRegularFile(bytes)) {
            TImportResult result;
            result.Outcome = TImportOutcome::PathNotFound;
            return result;
        }
        sources.append(bytes);
    }
    if (sources.isEmpty()) {
        TImportResult result;
        result.Outcome = TImportOutcome::PathNotFound;
        return result;
    }
    return RunOnSources(sources, hooks);
}

TImportResult TTextImportRun::RunOnSources(const QList<QByteArray> &sources,
                                           const TImportHooks &hooks) {
    TImportResult result;
    const auto bookName = [&hooks] {
        return hooks.BookName ? hooks.BookName().trimmed() : QString();
    };
    if (bookName().isEmpty()) {
        result.Outcome = TImportOutcome::EmptyBookName;
        return result;
    }
    if (FService.IsReadOnly()) {
        result.Outcome = TImportOutcome::ReadOnlyLibrary;
        return result;
    }

    std::unique_ptr<TProseFeedModule> module;
    try {
        module = std::make_unique<TProseFeedModule>(FModuleDir);
    } catch (const ENoTextLoader &error) {
        result.Outcome = TImportOutcome::NoLoader;
        result.Detail = error.Message();
        return result;
    } catch (const std::exception &error) {
        result.Outcome = TImportOutcome::NoLoader;
        result.Detail = QString::fromUtf8(error.what());
        return result;
    }

    // From here on the run ends with the loader released and the module unloaded.
    result.Outcome = TImportOutcome::Finished;
    try {
        IProseFeed &loader = module->Loader();
        loader.SetOptions(-1, 1);
        loader.SetOption(1);
        if (!FEncoding.isEmpty() && !ChooseEncoding(loader, FEncoding)) {
            result.Outcome = TImportOutcome::EncodingRefused;
            result.Detail = FEncoding;
            return result;
        }
        // Commits of the run skip the disk flush; Finish makes them durable before the run
        // reports its end. A kill loses nothing committed either way.
        TBulkWork bulk(FService);
        QList<QByteArray> files;
        QList<TListed> kinds;
        ListSources(sources, files, kinds);
        QList<QByteArray> texts;
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (kinds.at(i) == TListed::Text) {
                texts.append(files.at(i));
            }
        }
        // Reads the texts in this order, ahead of the stores below.
        TFileReadAhead reader(loader, texts);
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (hooks.Canceled && hooks.Canceled()) {
                result.Canceled = true;
                break;
            }
            if (kinds.at(i) != TListed::Other) {
                TImportedFile file;
                file.Path = DecodePath(files.at(i));
                if (kinds.at(i) == TListed::LinkOutside) {
                    // Never read: a stranger's folder must not bring in the user's own files.
                    file.Error = Const::Message(Const::LinkLeadsOutside);
                    ++result.Failed;
                } else if (StoreText(reader, bookName, hooks, file)) {
                    ++result.Imported;
                } else {
                    ++result.Failed;
                }
                result.Position = static_cast<int>(i + 1);
                if (hooks.FileDone) {
                    hooks.FileDone(file, result.Position);
                }
            }
            if (hooks.FileHandled) {
                hooks.FileHandled();
            }
        }
        bulk.Finish();
    } catch (const std::exception &error) {
        // The exception object may belong to the module, which goes before the caller sees
        // it: only its message is kept.
        result.Error = std::make_exception_ptr(EMxError(QString::fromUtf8(error.what())));
    }
    return result;
}

bool TTextImportRun::StoreText(TFileReadAhead &reader, const std::function<QString()> &bookName,
                               const TImportHooks &hooks, TImportedFile &file) {
    try {
        const TReadText read = reader.Take(hooks.Progress);
        const TArticleDTO *loaded = read.Article.get();
        if (loaded == nullptr) {
            throw EMxError(QStringLiteral("文本导入模块没有返回文章"));
        }
        const QString dir = bookName();
        if (dir.isEmpty()) {
            throw EMxError(Const::Message(Const::EmptyBookName));
        }
        TArticle article = NewLibraryArticle(dir, loaded->Title, loaded->Author);
        article.WordCount = read.WordCount;
        FService.SaveLongArticle(article, TLineList::FromLines(loaded->Lines));
        file.Stored = true;
        file.Title = article.Title;
        file.Author = article.Author;
        file.Dir = article.Dir;
        file.Encoding = read.Encoding;
        return true;
    } catch (...) {
        file.Error = ErrorText(std::current_exception());
        return false;
    }
}

QStringList ImportEncodingChoices() {
    QStringList choices{AutoEncodingChoice};
    for (const char *name : ProseFeedEncodings) {
        choices << QString::fromLatin1(name);
    }
    return choices;
}

std::optional<QString> ImportEncodingByName(const QString &word) {
    const QString name = word.trimmed();
    if (name.isEmpty() || name == AutoEncodingChoice ||
        name.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
        return QString();
    }
    for (const char *known : ProseFeedEncodings) {
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) {
            return QString::fromLatin1(known);
        }
    }
    return std::nullopt;
}

QString ImportStatusText(int position, int imported) {
    return QStringLiteral("已处理文件%1个，导入%2个").arg(position).arg(imported);
}
