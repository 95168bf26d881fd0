#pragma once

#include <QString>

// The message table: every message the program shows of its own, by key.
namespace Const {

enum MessageKey : int {
    ReadmeDownloadLine = 65024,
    Exporting = 65040,
    Compressing = 65041,
    Importing = 65042,
    Decompressing = 65043,
    BadFileFormat = 65044,
    DamagedFile = 65045,
    Saved = 65046,
    BatchImportDone = 65047,
    WordCountNotice = 65052,
    TooLongQuestion = 65053,
    BatchImportHint = 65054,
    PleaseWait = 65055,
    ChooseBook = 65063,
    ChooseArticles = 65064,
    DeleteQuestion = 65065,
    EmptyBookTip = 65066,
    ChooseFolder = 65067,
    PathNotFound = 65068,
    EmptyBookName = 65069,
    ExportDone = 65070,
    ImportDone = 65071,
    SaveEditsQuestion = 65072,
    TextLoaderMissing = 65090,
    ReadOnlyNoImport = 65091,
    ReadOnlyLibraryImport = 65080,
    ReadOnlyLibrary = 65092,
    EncodingRefused = 65097,
    LinkLeadsOutside = 65098,
    PackageStoreFailed = 65100,
    PackageRecordTooLong = 65101,
    PackageNotAFile = 65102,
    ExportOutsideCodePage = 65103,
    ExportControlsDropped = 65104,
    ResumeOneQuestion = 65110,
    ResumeSeveralQuestion = 65111,
    ResumeArticleLine = 65112,
    ResumeGoOn = 65113,
    ResumeFromStart = 65114,
    RecordNotStored = 65115,
    ReadCountLine = 65116,
    LastPaceLine = 65117,
    HistoryExported = 65130,
    HistoryExportFailed = 65131,
    HistorySinceInvalid = 65132,
    HistoryNoRecords = 65133,
    HistoryReadOnly = 65134,
    ToolLibraryMissing = 65260,
    ToolNothingToExport = 65261,
    ToolNoSuchBook = 65262,
    ToolTwoLibraries = 65263,
    BackupDone = 65280,
    BackupFailed = 65281,
    BackupIntoLibrary = 65282,
    RestoreQuestion = 65284,
    RestoreDone = 65285,
    RestoreRefused = 65286,
    RestoreLibraryInUse = 65287,
    RestoreSameFile = 65288,
    RestoreNotAFile = 65289,
    RestoreReadFailed = 65290,
    RestoreReadOnly = 65291,
    BackupDefaultName = 65292,
    LibraryFileFilter = 65293,
    RestoreKept = 65294,
    ReadingTextNotRead = 65240,
};

// The text of a message; an unknown key gives an empty text.
QString Message(int key);

// The text of a message with its %d replaced by a decimal number.
QString Message(int key, int number);

// The text of a message with its %s replaced by a text.
QString Message(int key, const QString &text);

} // namespace Const
