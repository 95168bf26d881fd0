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

#include <QFile>
#include <QFileInfo>

#include <memory>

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

} // namespace

TTextImportRun::TTextImportRun(IBlockService &service, QString appDir)
    : FService(service), FAppDir(std::move(appDir)) {}

TImportResult TTextImportRun::Run(const QString &folderText, const TImportHooks &hooks) {
    TImportResult result;
    const QString folder = folderText.trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        result.Outcome = TImportOutcome::PathNotFound;
        return result;
    }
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
        module = std::make_unique<TProseFeedModule>(FAppDir);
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
        // Commits of the run skip the disk flush; Finish makes them durable before the run
        // reports its end. A kill loses nothing committed either way.
        TBulkWork bulk(FService);
        IProseFeed &loader = module->Loader();
        loader.SetOptions(-1, 1);
        loader.SetOption(1);
        const QList<QByteArray> files = ListFiles(QFile::encodeName(folder));
        QList<QByteArray> texts;
        for (const QByteArray &path : files) {
            if (LowerFileExt(DecodePath(path)) == QLatin1String("txt")) {
                texts.append(path);
            }
        }
        // Reads the texts in this order, ahead of the stores below.
        TFileReadAhead reader(loader, texts);
        qsizetype nextText = 0;
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (hooks.Canceled && hooks.Canceled()) {
                result.Canceled = true;
                break;
            }
            const QByteArray &path = files.at(i);
            if (nextText < texts.size() && texts.at(nextText) == path) {
                ++nextText;
                TImportedFile file;
                file.Path = DecodePath(path);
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
                    ++result.Imported;
                } catch (...) {
                    file.Error = ErrorText(std::current_exception());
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

QString ImportStatusText(int position, int imported) {
    return QStringLiteral("已处理文件%1个，导入%2个").arg(position).arg(imported);
}
