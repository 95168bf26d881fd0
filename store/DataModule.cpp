#include "store/DataModule.h"

#include "store/DatabaseSetup.h"

#include "store/SqliteFailure.h"
#include "store/SqliteHandle.h"
#include "util/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each data module has a connection of its own, so several may live in one process.
QString NewConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("mx-store-%1").arg(++counter);
}

QString Native(const QString &path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

bool Writable(const QString &path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// A library that exists but whose file or folder cannot be written. A missing file is not
// read-only: it fails at the open with the database's own message.
bool LiesReadOnly(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return false;
    }
    return !Writable(info.absoluteFilePath()) || !Writable(info.absolutePath());
}

// The SQLite file name that opens an existing file and never creates one: a missing file
// fails with the database's own "unable to open" error. A read-only library is opened
// immutable: SQLite then needs no -shm file beside a WAL-mode file (which a read-only folder
// cannot take) and creates no file at all.
QString OpenExistingUri(const QString &path, bool readOnly) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded) +
           (readOnly ? QStringLiteral("?mode=ro&immutable=1") : QStringLiteral("?mode=rw"));
}

// SQLite's primary result codes that say what is wrong with a file.
constexpr int SqliteCorrupt = 11;
constexpr int SqliteNotADatabase = 26;

} // namespace

TDm::TDm(const QString &databasePath, THandlePolicy policy, TAccess access)
    : FDatabasePath(databasePath), FConnectionName(NewConnectionName()), FPolicy(policy),
      FAccess(access) {
    FConnection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
    FConnection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
}

TDm::~TDm() {
    Close();
    // A clean end leaves Lumo.db alone: the WAL is emptied into it (and SQLite removes the
    // -wal and -shm files when the last handle closes).
    try {
        Checkpoint();
    } catch (...) {
        // The last commit is on the disk already; closing the file checkpoints once more.
    }
    CloseHandle();
    FConnection = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnectionName);
}

void TDm::Open() {
    if (FConnected) {
        return;
    }
    if (FHandleOpen && !HandleStillValid()) {
        CloseHandle();
    }
    if (!FHandleOpen) {
        OpenHandle();
    }
    FConnected = true;
}

void TDm::Close() noexcept {
    if (!FConnected) {
        return;
    }
    // A statement left open would keep a read snapshot and hold back the WAL checkpoint.
    FStatement->finish();
    FFieldIndexes.clear();
    if (FInTransaction) {
        Rollback();
    }
    FConnected = false;
    if (FPolicy == THandlePolicy::CloseHandle) {
        CloseHandle();
    }
}

void TDm::CloseAfterFailure() noexcept {
    Close();
    CloseHandle();
}

void TDm::ReleaseFile() {
    Close();
    try {
        Checkpoint();
    } catch (...) {
        CloseHandle();
        throw;
    }
    CloseHandle();
}

sqlite3 *TDm::NativeHandle() const {
    return FHandleOpen ? SqliteHandleOf(FConnection) : nullptr;
}

bool TDm::HandleStillValid() const {
    struct stat info {};
    if (::stat(QFile::encodeName(FDatabasePath).constData(), &info) != 0) {
        return false;
    }
    return TFileIdentity{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)} ==
           FHandleFile;
}

void TDm::OpenHandle() {
    // The identity is taken before opening: a file swapped in between then looks changed at
    // the next operation and is opened afresh, never the other way round.
    struct stat info {};
    FHandleFile =
        ::stat(QFile::encodeName(FDatabasePath).constData(), &info) == 0
            ? TFileIdentity{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)}
            : TFileIdentity{};
    FReadOnly = FAccess == TAccess::ReadOnly || LiesReadOnly(FDatabasePath);
    FConnection.setDatabaseName(OpenExistingUri(FDatabasePath, FReadOnly));
    if (!FConnection.open()) {
        const QSqlError error = FConnection.lastError();
        const bool diskFull = IsDiskFull(FConnection, error);
        FConnection.close();
        throw EDatabaseError(
            diskFull
                ? DiskFullMessage(FDatabasePath, error.text())
                : QStringLiteral("无法打开文章库 %1：%2").arg(Native(FDatabasePath), error.text()));
    }
    FHandleOpen = true;
    FQuery = QSqlQuery(FConnection);
    FQuery.setForwardOnly(true); // rows are walked once; Qt then keeps no copy of them
    try {
        // Nothing is written before the file is known to be a library: a foreign file is
        // left exactly as it was.
        CheckIsLibrary();
        if (!FReadOnly) {
            // WAL keeps the file consistent after a crash at any point; the synchronous
            // setting decides whether a commit is on the disk when it returns.
            RunPlain(QStringLiteral("PRAGMA journal_mode=WAL"));
            ApplySynchronous();
            AddMissingTables();
        }
    } catch (...) {
        CloseHandle();
        throw;
    }
}

void TDm::CheckIsLibrary() {
    const auto notALibrary = [&](const QString &what) {
        return EDatabaseError(QStringLiteral("文件 %1 不是本程序的文章库：%2。文件未作任何改动。")
                                  .arg(Native(FDatabasePath), what));
    };
    if (QFileInfo(FDatabasePath).size() == 0) {
        throw notALibrary(QStringLiteral("文件是空的（0 字节）"));
    }
    FFieldIndexes.clear();
    // The first read tells a file that is no database, or that cannot be read now.
    const auto read = [&](const QString &sql) {
        if (FQuery.exec(sql)) {
            return;
        }
        const QSqlError error = FQuery.lastError();
        const int code = error.nativeErrorCode().toInt() & 0xff;
        // A WAL library on a full disk fails here, at its first read: its -shm file cannot
        // grow. Nothing was written; the rows are all there once space is free.
        if (IsDiskFull(FConnection, error)) {
            throw EDatabaseError(DiskFullMessage(FDatabasePath, error.text()));
        }
        if (code == SqliteNotADatabase) {
            throw notALibrary(QStringLiteral("它不是 SQLite 数据库文件"));
        }
        if (code == SqliteCorrupt) {
            throw EDatabaseError(
                QStringLiteral("文章库 %1 已损坏：%2").arg(Native(FDatabasePath), error.text()));
        }
        throw EDatabaseError(
            QStringLiteral("无法读取文章库 %1：%2").arg(Native(FDatabasePath), error.text()));
    };
    read(QStringLiteral("SELECT upper(name), type FROM sqlite_master WHERE type IN "
                        "('table', 'view')"));
    QHash<QString, QString> kinds; // table or view, by name
    while (FQuery.next()) {
        kinds.insert(FQuery.value(0).toString(), FQuery.value(1).toString());
    }
    FQuery.finish();
    read(QStringLiteral("PRAGMA user_version"));
    const int layout = FQuery.next() ? FQuery.value(0).toInt() : 0;
    FQuery.finish();
    if (layout > LibraryLayoutVersion) {
        throw notALibrary(
            QStringLiteral("它是更新版本的程序建立的文章库（文件格式 %1），本程序不能使用")
                .arg(layout));
    }
    for (const TLibraryTable &table : LibraryTables()) {
        const auto kind = kinds.constFind(table.Name);
        if (kind == kinds.constEnd()) {
            if (table.Required) {
                throw notALibrary(QStringLiteral("其中没有 %1 表").arg(table.Name));
            }
            continue;
        }
        if (*kind != u"table") {
            throw notALibrary(QStringLiteral("其中的 %1 不是表").arg(table.Name));
        }
        read(QStringLiteral("SELECT upper(name) FROM pragma_table_info('%1')").arg(table.Name));
        QSet<QString> present;
        while (FQuery.next()) {
            present.insert(FQuery.value(0).toString());
        }
        FQuery.finish();
        QStringList missing;
        for (const QString &column : table.Columns) {
            if (!present.contains(column)) {
                missing.append(column);
            }
        }
        if (!missing.isEmpty()) {
            throw notALibrary(QStringLiteral("%1 表缺少列 ").arg(table.Name) +
                              missing.join(QStringLiteral("、")));
        }
    }
}

void TDm::CheckWhole() {
    FStatement->finish();
    FFieldIndexes.clear();
    FStatement = &FQuery;
    // quick_check reads every page of the file: a copy cut short or damaged is found before
    // it takes anyone's place.
    if (!FQuery.exec(QStringLiteral("PRAGMA quick_check"))) {
        const QSqlError error = FQuery.lastError();
        throw EDatabaseError(
            QStringLiteral("文章库 %1 已损坏：%2").arg(Native(FDatabasePath), error.text()));
    }
    QStringList problems;
    while (FQuery.next() && problems.size() < 3) {
        problems.append(FQuery.value(0).toString());
    }
    FQuery.finish();
    if (problems != QStringList{QStringLiteral("ok")}) {
        throw EDatabaseError(QStringLiteral("文章库 %1 已损坏：%2")
                                 .arg(Native(FDatabasePath), problems.join(QStringLiteral("；"))));
    }
}

void TDm::AddMissingTables() {
    // Each statement leaves a table that is there as it is; a library that can only be read
    // goes without them, and its readers ask whether they are there.
    for (const QString &statement : UpgradeStatements()) {
        RunPlain(statement);
    }
}

void TDm::ApplySynchronous() {
    // FULL: a user's commit is on the disk when it returns. NORMAL: bulk work leaves the
    // flushing to the checkpoint at its end, which syncs the WAL and then the library file.
    RunPlain(FBulk ? QStringLiteral("PRAGMA synchronous=NORMAL")
                   : QStringLiteral("PRAGMA synchronous=FULL"));
}

bool TDm::ReadOnly() const {
    return FHandleOpen ? FReadOnly : FAccess == TAccess::ReadOnly || LiesReadOnly(FDatabasePath);
}

void TDm::SetBulk(bool bulk) {
    FBulk = bulk;
    if (FHandleOpen && !FReadOnly && !FInTransaction) {
        ApplySynchronous();
    }
}

void TDm::Checkpoint() {
    if (!FHandleOpen || FReadOnly) {
        return;
    }
    // A statement left open would keep a read snapshot and hold the checkpoint back.
    FStatement->finish();
    // TRUNCATE copies every commit into the library file, syncs it and empties the WAL, so
    // that a copy of Lumo.db is a whole backup and a stale WAL has nothing to replay. A
    // reader in another program can hold it back; the commits then stay safe in the WAL.
    RunPlain(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

void TDm::CheckpointAfterCommand() noexcept {
    if (FBulk) {
        return;
    }
    try {
        Checkpoint();
    } catch (...) {
        // The command's commit is on the disk (synchronous=FULL); the next one checkpoints.
    }
}

int TDm::SynchronousSetting() const {
    if (!FHandleOpen) {
        return -1;
    }
    QSqlQuery query(FConnection);
    return query.exec(QStringLiteral("PRAGMA synchronous")) && query.next() ? query.value(0).toInt()
                                                                            : -1;
}

void TDm::CloseHandle() noexcept {
    FStatement = &FQuery;
    FPrepared.clear();
    FQuery = QSqlQuery();
    FFieldIndexes.clear();
    if (FHandleOpen) {
        FConnection.close();
    }
    FHandleOpen = false;
    FInTransaction = false;
}

void TDm::RunPlain(const QString &sql) {
    FFieldIndexes.clear();
    FStatement->finish(); // a kept statement must not stay in the middle of its rows
    FStatement = &FQuery;
    if (!FQuery.exec(sql)) {
        RaiseQueryError();
    }
    FQuery.finish();
}

void TDm::RaiseQueryError() const {
    RaiseError(FStatement->lastError());
}

void TDm::RaiseError(const QSqlError &error) const {
    if (IsDiskFull(FConnection, error)) {
        throw EDatabaseError(DiskFullMessage(FDatabasePath, error.text()));
    }
    throw EDatabaseError(error.text());
}

void TDm::SetSql(const QString &sql) {
    FFieldIndexes.clear();
    FStatement->finish();
    if (const auto kept = FPrepared.find(sql); kept != FPrepared.end()) {
        FStatement = kept->second.get();
        return;
    }
    // Statements built around a list of values (a deletion's ids) are not worth keeping.
    constexpr std::size_t MaxPrepared = 32;
    constexpr qsizetype MaxPreparedLength = 1000;
    if (FPrepared.size() >= MaxPrepared || sql.size() > MaxPreparedLength) {
        FStatement = &FQuery;
        if (!FQuery.prepare(sql)) {
            RaiseQueryError();
        }
        return;
    }
    auto statement = std::make_unique<QSqlQuery>(FConnection);
    statement->setForwardOnly(true);
    if (!statement->prepare(sql)) {
        RaiseError(statement->lastError());
    }
    FStatement = FPrepared.emplace(sql, std::move(statement)).first->second.get();
}

void TDm::BindText(const QString &name, const QString &value) {
    // A null QString would be stored as NULL; the column holds an empty text instead.
    FStatement->bindValue(name, value.isNull() ? QString(QLatin1String("")) : value);
}

void TDm::BindInteger(const QString &name, int value) {
    FStatement->bindValue(name, value);
}

void TDm::BindValue(const QString &name, const QVariant &value) {
    FStatement->bindValue(name, value);
}

void TDm::ExecSql() {
    if (!FStatement->exec()) {
        RaiseQueryError();
    }
}

void TDm::OpenQuery() {
    ExecSql();
    const QSqlRecord columns = FStatement->record();
    for (int i = 0; i < columns.count(); ++i) {
        FFieldIndexes.insert(columns.fieldName(i), i);
    }
}

bool TDm::Next() {
    if (FStatement->next()) {
        return true;
    }
    if (FStatement->lastError().isValid()) {
        RaiseQueryError();
    }
    return false;
}

QVariant TDm::Field(const QString &name) const {
    const int index = FFieldIndexes.value(name, -1);
    if (index < 0) {
        throw EDatabaseError(QStringLiteral("no such column in the result: %1").arg(name));
    }
    return FStatement->value(index);
}

int TDm::FieldAsInteger(const QString &name) const {
    return Field(name).toInt();
}

QString TDm::FieldAsString(const QString &name) const {
    return Field(name).toString();
}

void TDm::CloseQuery() {
    FStatement->finish();
    FFieldIndexes.clear();
}

void TDm::BeginTransaction() {
    RunPlain(QStringLiteral("BEGIN IMMEDIATE"));
    FInTransaction = true;
}

void TDm::Commit() {
    RunPlain(QStringLiteral("COMMIT"));
    FInTransaction = false;
}

void TDm::Rollback() noexcept {
    if (!FInTransaction) {
        return;
    }
    try {
        RunPlain(QStringLiteral("ROLLBACK"));
        FInTransaction = false;
    } catch (...) {
        // Closing the file rolls the transaction back for certain.
        CloseHandle();
    }
}
