#include "tools/ToolLibrary.h"

#include "packages/PackageErrors.h"
#include "store/DatabaseSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TToolLibrary::TToolLibrary(const QString &appDir, TMissing missing) : FSettings(appDir) {
    // A settings file that cannot be read or written is told on stderr, and the job goes on.
    FSettings.SetNotify([](const QString &message) { ToolErr() << message << '\n' << Qt::flush; });
    if (missing == TMissing::Create) {
        CreateDatabaseIfMissing(DatabasePath());
    }
    FService = std::make_unique<TBlockServiceImpl>(DatabasePath(), FSettings);
}

QString TToolLibrary::DatabasePath() const {
    return ::DatabasePath(FSettings.AppDir());
}

QString DefaultAppDir() {
    const QDir own(QCoreApplication::applicationDirPath());
    for (const QString &folder : {own.path(), own.filePath(QStringLiteral("../dist")),
                                  own.filePath(QStringLiteral("dist"))}) {
        if (QFileInfo(QDir(folder).filePath(QStringLiteral("mxreader"))).isFile()) {
            return QDir::cleanPath(folder);
        }
    }
    return own.path();
}

QStringList TakeOption(QStringList &args, const QString &name) {
    QStringList values;
    for (qsizetype i = 0; i < args.size();) {
        if (args.at(i) == name && i + 1 < args.size()) {
            values << args.at(i + 1);
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    return values;
}

QTextStream &ToolOut() {
    static QTextStream out(stdout);
    return out;
}

QTextStream &ToolErr() {
    static QTextStream err(stderr);
    return err;
}

void PrintFailure(const std::exception &error) {
    ToolOut().flush();
    ToolErr() << QString::fromUtf8(error.what()) << '\n';
    if (const auto *package = dynamic_cast<const EPackageError *>(&error)) {
        if (!package->Details().isEmpty()) {
            ToolErr() << "  " << package->Details() << '\n';
        }
    }
    ToolErr().flush();
}
