#include "store/DatabaseSetup.h"

#include "search/TextFold.h"
#include "store/SqliteFailure.h"
#include "util/AppPlaces.h"
#include "util/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <atomic>

namespace {

// The whole schema of the library, in one place.
// ID grows with every new row and never reuses the key of a deleted one (AUTOINCREMENT),
// so the largest ID is always the newest article. DIR compares without regard to the case of
// Latin letters, as the book list does, so a book is the same book to every statement.
// The indexes serve the two listings (edition and type) and the replace rule's lookup of an
// article by title, type and book.
const QStringList &SchemaStatements() {
    static const QStringList statements{
        QStringLiteral("CREATE TABLE EARTICLE ("
                       "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "LANG TEXT, "
                       "EDITION_NAME TEXT, "
                       "GRADE INTEGER, "
                       "TYPE INTEGER, "
                       "TITLE TEXT, "
                       "AUTHOR TEXT, "
                       "DIR TEXT COLLATE NOCASE, "
                       "WORD_COUNT INTEGER, "
                       "USE_RATE INTEGER, "
                       "[TEXT] TEXT)"),
        QStringLiteral("CREATE INDEX EARTICLE_EDITION_TYPE ON EARTICLE (EDITION_NAME, TYPE)"),
        QStringLiteral("CREATE INDEX EARTICLE_TITLE_TYPE_DIR ON EARTICLE (TITLE, TYPE, DIR)"),
        // Stored in the file, so every later connection writes through the WAL as well.
        QStringLiteral("PRAGMA journal_mode=WAL"),
    };
    static const QStringList all = statements + UpgradeStatements();
    return all;
}

// The schema followed by the search index of the (empty) library, marked as built with the
// fold of this program.
QStringList NewLibraryStatements() {
    QStringList statements = SchemaStatements();
    statements += SearchIndexStatements();
    statements += QStringLiteral("INSERT INTO SEARCH_META (NAME, VALUE) VALUES ('fold', '%1')")
                      .arg(QString::fromLatin1(TTextFold::Instance().Fingerprint()));
    return statements;
}

// Removes a database file together with the journal files SQLite may have left beside it.
void RemoveDatabaseFiles(const QString &filePath) {
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        QFile::remove(filePath + QLatin1String(suffix));
    }
}

QString CreationFailed(const QString &databasePath, const QString &reason) {
    return QStringLiteral("无法创建数据库文件 %1：%2")
        .arg(QDir::toNativeSeparators(databasePath), reason);
}

// The database's message, said to be a full disk where it is one.
QString FailureReason(const QSqlDatabase &db, const QSqlError &error) {
    return IsDiskFull(db, error) ? QStringLiteral("磁盘空间不足（%1）").arg(error.text())
                                 : error.text();
}

// Builds the schema in a new file; returns the database's message on failure, else "".
QString BuildDatabase(const QString &filePath) {
    static std::atomic<int> counter{0};
    const QString connectionName = QStringLiteral("mx-setup-%1").arg(++counter);
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(filePath);
        if (!db.open()) {
            failure = FailureReason(db, db.lastError());
        } else {
            QSqlQuery query(db);
            for (const QString &statement : NewLibraryStatements()) {
                if (!query.exec(statement)) {
                    failure = FailureReason(db, query.lastError());
                    break;
                }
            }
            query = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    return failure;
}

} // namespace

const QStringList &UpgradeStatements() {
    // The training record: one row for each visit of an article in a reading. The row keeps
    // the title and book, so it outlives the article; STARTED is milliseconds since the
    // epoch (UTC), so periods compare as numbers.
    static const QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS READING_RECORD ("
                       "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "STARTED INTEGER NOT NULL, "
                       "METHOD INTEGER NOT NULL, "
                       "ARTICLE_ID INTEGER, "
                       "TITLE TEXT, "
                       "BOOK TEXT, "
                       "CHARACTERS INTEGER NOT NULL, "
                       "ACTIVE_MS INTEGER NOT NULL, "
                       "PACE_SET INTEGER, "
                       "READ_TO_END INTEGER NOT NULL, "
                       "STOP_OFFSET INTEGER, "
                       "COMPREHENSION INTEGER)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS READING_RECORD_STARTED "
                       "ON READING_RECORD (STARTED)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS READING_RECORD_ARTICLE "
                       "ON READING_RECORD (ARTICLE_ID, STARTED)"),
    };
    return statements;
}

const QStringList &SearchIndexStatements() {
    // The full-text index of the articles' folded title, author and text (see
    // search/GramIndex.h): contentless and without positions, so it holds only which
    // articles (rowid = ID) have each word. SEARCH_META names the fold it was built with.
    static const QStringList statements{
        QStringLiteral("CREATE VIRTUAL TABLE SEARCH_INDEX USING fts5("
                       "GRAMS, content='', detail=none, columnsize=0, tokenize='ascii')"),
        QStringLiteral("CREATE TABLE SEARCH_META (NAME TEXT PRIMARY KEY, VALUE TEXT)"),
        // A change of an article by any writer but this program's store (which marks its
        // transactions 'writer' and keeps the index itself) takes the fold's name away: the
        // index is then built again before the next search.
        QStringLiteral("CREATE TRIGGER SEARCH_STALE_INSERT AFTER INSERT ON EARTICLE WHEN NOT "
                       "EXISTS (SELECT 1 FROM SEARCH_META WHERE NAME='writer') BEGIN "
                       "DELETE FROM SEARCH_META WHERE NAME='fold'; END"),
        QStringLiteral("CREATE TRIGGER SEARCH_STALE_DELETE AFTER DELETE ON EARTICLE WHEN NOT "
                       "EXISTS (SELECT 1 FROM SEARCH_META WHERE NAME='writer') BEGIN "
                       "DELETE FROM SEARCH_META WHERE NAME='fold'; END"),
        QStringLiteral("CREATE TRIGGER SEARCH_STALE_UPDATE AFTER UPDATE OF TITLE, AUTHOR, [TEXT] "
                       "ON EARTICLE WHEN NOT EXISTS (SELECT 1 FROM SEARCH_META WHERE "
                       "NAME='writer') BEGIN DELETE FROM SEARCH_META WHERE NAME='fold'; END"),
    };
    return statements;
}

const QList<TLibraryTable> &LibraryTables() {
    static const QList<TLibraryTable> tables{
        {QStringLiteral("EARTICLE"),
         {QStringLiteral("ID"), QStringLiteral("LANG"), QStringLiteral("EDITION_NAME"),
          QStringLiteral("GRADE"), QStringLiteral("TYPE"), QStringLiteral("TITLE"),
          QStringLiteral("AUTHOR"), QStringLiteral("DIR"), QStringLiteral("WORD_COUNT"),
          QStringLiteral("USE_RATE"), QStringLiteral("TEXT")},
         true},
        {QStringLiteral("READING_RECORD"),
         {QStringLiteral("ID"), QStringLiteral("STARTED"), QStringLiteral("METHOD"),
          QStringLiteral("ARTICLE_ID"), QStringLiteral("TITLE"), QStringLiteral("BOOK"),
          QStringLiteral("CHARACTERS"), QStringLiteral("ACTIVE_MS"), QStringLiteral("PACE_SET"),
          QStringLiteral("READ_TO_END"), QStringLiteral("STOP_OFFSET"),
          QStringLiteral("COMPREHENSION")},
         false},
        {QStringLiteral("SEARCH_INDEX"), {QStringLiteral("GRAMS")}, false},
        {QStringLiteral("SEARCH_META"), {QStringLiteral("NAME"), QStringLiteral("VALUE")}, false},
    };
    return tables;
}

QString DatabasePath(const QString &appDir) {
    return TAppPlaces::Portable(appDir).DatabaseFile();
}

void CreateDatabaseIfMissing(const QString &databasePath) {
    const QFileInfo target(databasePath);
    // A file of 0 bytes (a failed copy, a full disk) holds no library and counts as missing.
    // Any other file is left as it is, also where its folder cannot be written.
    if (target.exists() && target.size() > 0) {
        return;
    }
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder)) {
        throw EDatabaseError(CreationFailed(
            databasePath,
            QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder))));
    }

    // The schema is built under a temporary name and moved into place in one step, so an
    // interrupted creation never leaves a file without its table at the library's path.
    const QString building = databasePath + QStringLiteral(".creating");
    RemoveDatabaseFiles(building);
    const QString failure = BuildDatabase(building);
    if (!failure.isEmpty()) {
        RemoveDatabaseFiles(building);
        throw EDatabaseError(CreationFailed(databasePath, failure));
    }
    // Journal files left beside the missing library by a crash would be replayed into the
    // new file (and corrupt it, or bring back the rows of the deleted one): they go first.
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        QFile::remove(databasePath + QLatin1String(suffix));
    }
    if (QFileInfo(databasePath).exists() && QFileInfo(databasePath).size() == 0) {
        QFile::remove(databasePath);
    }
    if (!QFile::rename(building, databasePath)) {
        RemoveDatabaseFiles(building);
        // Another start may have created the library in the meantime; that one is kept.
        if (!QFileInfo::exists(databasePath)) {
            throw EDatabaseError(CreationFailed(
                databasePath,
                QStringLiteral("无法重命名 %1").arg(QDir::toNativeSeparators(building))));
        }
    }
}
