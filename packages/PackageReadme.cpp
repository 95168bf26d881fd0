/*
 * Writes the readme beside a package: the caller's article lines, then a line holding only a
 * carriage return, 34 asterisks and a fixed closing line, each line encoded in code page 936 and
 * ended with CRLF, replacing the file's contents.
 */
#include "packages/PackageReadme.h"

#include "app/Const.h"
#include "util/CodePage.h"
#include "util/FileReplacement.h"

namespace PackageReadme {

QString PathFor(const QString &packagePath) {
    return packagePath + QStringLiteral("说明.txt");
}

QByteArray Bytes(const QStringList &articleLines) {
    QStringList lines = articleLines;
    lines << QStringLiteral("\r") << QString(34, QLatin1Char('*'))
          << Const::Message(Const::ReadmeDownloadLine);
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += EncodeCodePage936(line);
        bytes += "\r\n";
    }
    return bytes;
}

void Write(const QString &packagePath, const QStringList &articleLines) {
    ReplaceFileContents(PathFor(packagePath), Bytes(articleLines));
}

} // namespace PackageReadme
