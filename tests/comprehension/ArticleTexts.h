#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

// Real Chinese text for the comprehension check, none of it written here.
namespace ArticleTexts {

// A Chinese man page of manpages-zh as plain lines: roff requests left out, font changes and
// escaped hyphens undone.
inline QStringList ManPage(const QString &page) {
    QProcess gzip;
    gzip.start(
        QStringLiteral("gzip"),
        {QStringLiteral("-dc"), QStringLiteral("/usr/share/man/zh_CN/man1/%1.1.gz").arg(page)});
    gzip.waitForFinished();
    static const QRegularExpression font(QStringLiteral(R"(\\f[BIRP])"));
    QStringList lines;
    for (QString line : QString::fromUtf8(gzip.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(u'.') || line.startsWith(u'\'')) {
            continue;
        }
        line.remove(font);
        line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
        lines << line;
    }
    return lines;
}

// The Chinese translations of a zh_CN message catalogue (msgunfmt of gettext), one a line.
inline QStringList Catalogue(const QString &domain) {
    QProcess msgunfmt;
    msgunfmt.start(QStringLiteral("msgunfmt"),
                   {QStringLiteral("--no-wrap"),
                    QStringLiteral("/usr/share/locale/zh_CN/LC_MESSAGES/%1.mo").arg(domain)});
    msgunfmt.waitForFinished();
    static const QRegularExpression translation(QStringLiteral(R"re(^msgstr(\[\d+\])? "(.+)"$)re"));
    QStringList lines;
    for (const QString &line : QString::fromUtf8(msgunfmt.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch match = translation.match(line);
        if (match.hasMatch() && !match.captured(2).startsWith(QLatin1String("Project-Id"))) {
            QString text = match.captured(2);
            text.replace(QStringLiteral("\\n"), QStringLiteral(" "));
            text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
            lines << text.trimmed();
        }
    }
    return lines;
}

} // namespace ArticleTexts
