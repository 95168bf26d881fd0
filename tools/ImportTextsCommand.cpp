// mxtool import-texts FOLDER --book NAME [--app DIR] [--create] [--encoding NAME]: the batch
// text import
// of the window, through the same run and the same text-loader module, one line per text file
// with the encoding it was read in.
#include "tools/ToolCommands.h"

#include "app/Const.h"
#include "textimport/TextImportRun.h"
#include "tools/ToolLibrary.h"
#include "util/Errors.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <exception>
#include <optional>

namespace {

// Returns 2, the status for a wrong command line, which keeps it apart from 1 for a run that
// failed.
int Usage(QTextStream &err) {
    err << "usage: mxtool import-texts FOLDER --book NAME [--app DIR] [--create] "
           "[--encoding NAME]\n";
    return 2;
}

// Lists the names from ImportEncodingChoices with its first entry left out (mid(1)), then offers
// auto, and returns 2 like any other usage error.
int UnknownEncoding(QTextStream &err, const QString &name) {
    err << QStringLiteral("mxtool import-texts: 不认识的编码“%1”，可选：").arg(name)
        << ImportEncodingChoices().mid(1).join(QStringLiteral("、"))
        << QStringLiteral("，或 auto（自动判断）") << '\n';
    return 2;
}

// The folder word as the command line held it: a GBK name is found by its own bytes.
QByteArray FolderBytes(const QStringList &args, qsizetype index) {
    // The raw bytes are used only when their list lines up word for word with args.
    // ToolArgumentBytes is empty when the job was not started from main, and then the decoded word
    // is encoded again as UTF-8.
    const QList<QByteArray> &bytes = ToolArgumentBytes();
    return bytes.size() == args.size() ? bytes.at(index) : args.at(index).toUtf8();
}

} // namespace

// Each word is taken by the first rule it fits. An option with no value after it, a second --app,
// a second folder or any unknown word starting with "--" falls through to Usage. --book and
// --encoding may be repeated, and the last one wins.
int RunImportTexts(const QStringList &args) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QByteArray folder;
    QString book;
    TLibraryChoice library;
    bool haveApp = false;
    QString encoding; // empty: found from each file's bytes
    bool haveBook = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == u"--book" && i + 1 < args.size()) {
            book = args.at(++i);
            haveBook = true;
        } else if (arg == u"--app" && !haveApp && i + 1 < args.size()) {
            library.AppDir = args.at(++i);
            haveApp = true;
        } else if (arg == u"--create") {
            library.Create = true;
        } else if (arg == u"--encoding" && i + 1 < args.size()) {
            // The encoding name is checked as soon as it is read, so an unknown one ends the job
            // with status 2 before any library is opened.
            const std::optional<QString> known = ImportEncodingByName(args.at(++i));
            if (!known) {
                return UnknownEncoding(err, args.at(i));
            }
            encoding = *known;
        } else if (folder.isNull() && !arg.startsWith(u"--")) {
            folder = FolderBytes(args, i);
        } else {
            return Usage(err);
        }
    }
    // An empty DIR after --app would otherwise mean mxtool's own places, so it is refused rather
    // than quietly switching to another library.
    if (folder.isNull() || !haveBook || (haveApp && library.AppDir.isEmpty())) {
        return Usage(err);
    }

    try {
        // Throws when the library does not exist and --create was not given; the catch below turns
        // that into status 1.
        TToolLibrary opened(library);
        TTextImportRun run(opened.Service(), opened.ModuleFolder());
        run.SetEncoding(encoding);

        TImportHooks hooks;
        // Captures book by reference, which is enough because the run ends before this function
        // returns.
        hooks.BookName = [&book] {
            return book;
        };
        hooks.FileDone = [&out](const TImportedFile &file, int) {
            if (file.Stored) {
                out << "stored\t" << file.Encoding << '\t' << file.Title << '\t' << file.Path;
            } else {
                out << "failed\t-\t" << file.Path << '\t' << file.Error;
            }
            // One line at a time: what a line reports as stored is stored, whatever follows.
            out << '\n' << Qt::flush;
        };
        // The folder is passed as raw bytes, so a name that is not UTF-8 is still found on disk.
        const TImportResult result = run.RunOnFolder(folder, hooks);
        // Every outcome except Finished is a refusal printed on stderr with status 1; Finished
        // goes on to the summary.
        switch (result.Outcome) {
        case TImportOutcome::PathNotFound:
            // decodeName turns the raw folder bytes back into a name that can be printed.
            err << Const::Message(Const::PathNotFound) << ' ' << QFile::decodeName(folder) << '\n';
            return 1;
        case TImportOutcome::EmptyBookName:
            err << Const::Message(Const::EmptyBookName) << '\n';
            return 1;
        case TImportOutcome::ReadOnlyLibrary:
            err << Const::Message(Const::ReadOnlyNoImport) << ' '
                << QDir::toNativeSeparators(opened.DatabaseFile()) << '\n';
            return 1;
        case TImportOutcome::NoLoader:
            err << Const::Message(Const::TextLoaderMissing) << '\n' << result.Detail << '\n';
            return 1;
        case TImportOutcome::EncodingRefused:
            err << Const::Message(Const::EncodingRefused, result.Detail) << '\n';
            return 1;
        case TImportOutcome::Finished:
            break;
        }
        // The summary is printed and flushed before any stored error is rethrown, so the counts
        // reach stdout even when the run ended on an exception.
        out << ImportStatusText(result.Position, result.Imported) << QStringLiteral("，失败")
            << result.Failed << QStringLiteral("个") << '\n'
            << Const::Message(Const::BatchImportDone) << '\n'
            << Qt::flush;
        // An exception caught inside the run travels in result.Error; rethrowing it here sends it
        // to the catch below.
        if (result.Error) {
            std::rethrow_exception(result.Error);
        }
        // A finished run with any failed file still exits 1: 10 imported and 1 failed gives 1,
        // while 10 imported and 0 failed gives 0.
        return result.Failed > 0 ? 1 : 0;
    } catch (const std::exception &error) {
        err << "mxtool import-texts: " << QString::fromUtf8(error.what()) << '\n';
        return 1;
    }
}
