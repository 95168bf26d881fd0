#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

class IBlockService;
class TFileReadAhead;

// One text file of an import run, as its log row shows it.
struct TImportedFile {
    QString Path; // the full path, decoded for showing
    bool Stored = false;
    // Filled when stored:
    QString Title;
    QString Author;
    QString Dir;
    QString Encoding;
    // Filled when failed: why.
    QString Error;
};

// How the run meets its caller (the import window or mxtool). Every hook is optional and is
// called on the caller's thread.
struct TImportHooks {
    // The book name, read again for each file (the window's book box may change meanwhile).
    std::function<QString()> BookName;
    // Tested before each file; true stops the run there.
    std::function<bool()> Canceled;
    // After each text file, stored or failed; position counts every listed file from 1.
    std::function<void(const TImportedFile &file, int position)> FileDone;
    // While a file is being read: bytes read so far and its size.
    std::function<void(qint64 done, qint64 total)> Progress;
    // After each listed file: the window lets pending events through.
    std::function<void()> FileHandled;
};

enum class TImportOutcome {
    PathNotFound,    // no folder at the trimmed path; nothing loaded
    EmptyBookName,   // the trimmed book name is empty; nothing loaded
    ReadOnlyLibrary, // the library cannot be written; nothing loaded
    NoLoader,        // the text-loader module is missing or offers no loader
    EncodingRefused, // the loader cannot read by the chosen encoding; nothing read
    Finished,        // the run got its loader and ended (also after a cancel or an error)
};

struct TImportResult {
    TImportOutcome Outcome = TImportOutcome::Finished;
    QString Detail;   // NoLoader: the technical reason; EncodingRefused: the encoding
    int Position = 0; // position of the last text file handled
    int Imported = 0; // text files stored in this run
    int Failed = 0;   // text files that failed
    bool Canceled = false;
    // An error after the loader was obtained and outside the step of one file (the option
    // calls, the listing): the run ended there, with the loader released and unloaded.
    std::exception_ptr Error;
};

// The batch import of every txt file (any letter case) below a folder into one book, through
// the text-loader module of the program's module folder. The files are read on one thread of
// the run's own, ahead of the storing (TFileReadAhead), while the caller's thread stores
// them through the article service and handles its events; a file that fails is reported
// and the run goes on.
class TTextImportRun {
public:
    TTextImportRun(IBlockService &service, QString moduleDir);

    // The encoding of every file of the next runs: one of ProseFeedEncodings, or empty (the
    // default) to find each file's encoding from its bytes.
    void SetEncoding(const QString &name) { FEncoding = name; }

    // folderText (typed or chosen in a dialog) and the book name are trimmed of blanks; the
    // folder is found by PathBytes. Checks the folder, the book name and that the library
    // can be written, then loads the module for the run and unloads it at the end.
    TImportResult Run(const QString &folderText, const TImportHooks &hooks);
    // The same for a folder given by its bytes (a command line's word), trimmed of blanks.
    TImportResult RunOnFolder(const QByteArray &folder, const TImportHooks &hooks);
    // The same for files and folders chosen one by one (dropped on the library tree): every
    // text file below each folder, each txt file named on its own. A path that is neither a
    // folder nor a regular file (or no path at all) ends the run as PathNotFound.
    TImportResult RunOnPaths(const QStringList &paths, const TImportHooks &hooks);

private:
    // Checks the book name and the library, loads the module and imports the files of the
    // sources (folders and files, found already) in their order.
    TImportResult RunOnSources(const QList<QByteArray> &sources, const TImportHooks &hooks);
    // Reads, stores and describes one text file; false (with file.Error) when it failed.
    bool StoreText(TFileReadAhead &reader, const std::function<QString()> &bookName,
                   const TImportHooks &hooks, TImportedFile &file);

    IBlockService &FService;
    QString FModuleDir;
    QString FEncoding;
};

// The encodings a user may choose for a run, as the window lists them: "自动" first, then
// ProseFeedEncodings.
QStringList ImportEncodingChoices();
// What a user's word for an encoding names: an empty name (found from the bytes) for "自动",
// "auto" or an empty word; the contract's spelling of a name of ProseFeedEncodings (letter
// case ignored); nothing for any other word.
std::optional<QString> ImportEncodingByName(const QString &word);

// The status line of the run: "已处理文件%d个，导入%d个".
QString ImportStatusText(int position, int imported);
