/*
 * Helpers for the store benchmarks: a wall-clock timer around a callable, a file copy that first
 * clears a target's WAL and shared-memory files, and a Qt SQL connection under one fixed name. A
 * shell pipeline is also provided that gathers Chinese text from local manual pages and message
 * catalogues. Two readers and writers of /proc/self are included for memory figures.
 * TPlainConnection registers its connection in the constructor and removes it in the destructor.
 * Database and Exec look it up by the fixed name in between, so only one instance can be in use at
 * a time.
 */
#include "bench/BenchSupport.h"

#include "store/DatabaseSetup.h"
#include "util/Errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// With one name, a second TPlainConnection would replace the first one's registration in Qt's
// connection list.
const QString PlainConnectionName = QStringLiteral("mx-bench-plain");

} // namespace

double Seconds(const std::function<void()> &work) {
    QElapsedTimer timer;
    timer.start();
    work();
    // nsecsElapsed is converted to seconds, so 1500000 ns gives 0.0015.
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

QString RealChineseProse() {
    QProcess shell;
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("for f in /usr/share/man/zh_CN/man*/*.gz; do zcat \"$f\"; done "
                                "| grep -v '^\\.' ; for f in /usr/share/locale/zh_TW/LC_MESSAGES/"
                                "*.mo; do msgunfmt \"$f\" 2>/dev/null | sed -n 's/^msgstr \"\\(.*"
                                "\\)\"$/\\1/p'; done")});
    // waitForFinished(-1) waits with no time limit. If sh or the files are absent, the output is
    // just empty.
    shell.waitForFinished(-1);
    return QString::fromUtf8(shell.readAllStandardOutput());
}

QString CopyLibrary(const QString &from, const QString &folder) {
    const QString to = DatabasePath(folder);
    QDir().mkpath(QFileInfo(to).absolutePath());
    // Leftover -wal and -shm files next to the target are removed as well. Otherwise SQLite could
    // apply an old journal to the freshly copied file. The main file must also be gone, because
    // QFile::copy does not overwrite.
    for (const char *suffix : {"", "-wal", "-shm"}) {
        QFile::remove(to + QLatin1String(suffix));
    }
    if (!QFile::copy(from, to)) {
        throw EMxError(QStringLiteral("cannot copy %1 to %2").arg(from, to));
    }
    return to;
}

TPlainConnection::TPlainConnection(const QString &path) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), PlainConnectionName);
    db.setDatabaseName(path);
    if (!db.open()) {
        throw EDatabaseError(db.lastError().text());
    }
}

TPlainConnection::~TPlainConnection() {
    {
        QSqlDatabase db = QSqlDatabase::database(PlainConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(PlainConnectionName);
}

QSqlDatabase TPlainConnection::Database() const {
    // Passing false as the second argument means the lookup does not reopen a closed connection.
    return QSqlDatabase::database(PlainConnectionName, false);
}

void TPlainConnection::Exec(const QString &sql) const {
    QSqlQuery query(Database());
    if (!query.exec(sql)) {
        throw EDatabaseError(query.lastError().text());
    }
}

void UseOffscreenPlatformByDefault() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

long StatusKb(const char *key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            // The figure is the first word after the colon, for example "VmRSS:   12345 kB" gives
            // 12345. Matching is by prefix, so the first line starting with the key wins.
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

bool ResetPeak() {
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    // This is true only when the file opens and the single byte is written. Writing "5" to
    // clear_refs is Linux's way to reset the peak resident size.
    return reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
}
