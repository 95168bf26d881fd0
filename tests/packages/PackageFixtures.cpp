/*
 * Builds package files for the tests by hand and runs the command-line tool. RecordXml writes one
 * record's elements in code page 936, each value inside CDATA. Document wraps a body in the
 * declaration and the root element, and Zlib compresses the result into the bytes of a package
 * file. Inflated undoes Zlib so a test can check what an export wrote. AllArticles flattens a book
 * list into article pointers, and RunTool runs mxtool and collects its exit code, output and
 * errors.
 */
#include "PackageFixtures.h"

#include "util/CodePage.h"

#include <QProcess>

#include <zlib.h>

namespace PackageFixtures {

namespace {

// Writes nothing when the name equals record.Missing, so a test can drop any one of the eleven
// elements. An empty Missing matches no name. The value is encoded but not escaped, so a test that
// needs "]]>" inside a value splits the section itself.
void Append(QByteArray &xml, const TRecord &record, const char *name, const QString &value) {
    if (record.Missing == QLatin1String(name)) {
        return;
    }
    xml += '<';
    xml += name;
    xml += "><![CDATA[";
    xml += EncodeCodePage936(value);
    xml += "]]></";
    xml += name;
    xml += '>';
}

} // namespace

QByteArray RecordXml(const TRecord &record) {
    QByteArray xml = "<Record>";
    Append(xml, record, "Id", record.Id);
    Append(xml, record, "Language", record.Language);
    Append(xml, record, "Edition_Name", record.EditionName);
    Append(xml, record, "Grade", record.Grade);
    Append(xml, record, "Type", record.Type);
    Append(xml, record, "Title", record.Title);
    Append(xml, record, "Author", record.Author);
    Append(xml, record, "Dir", record.Dir);
    Append(xml, record, "Text", record.Text);
    Append(xml, record, "Word_Count", record.WordCount);
    Append(xml, record, "Use_Rate", record.UseRate);
    xml += "</Record>";
    return xml;
}

QByteArray Document(const QByteArray &body) {
    return "<?xml version=\"1.0\" encoding=\"GB2312\"?><EARTICLE.DB>" + body + "</EARTICLE.DB>";
}

QByteArray Zlib(const QByteArray &bytes, int level) {
    // compressBound gives the largest output compress2 can produce for this input, so one call
    // fits in out. Afterwards size holds the real length, and out is shrunk to it.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size,
              reinterpret_cast<const Bytef *>(bytes.constData()), static_cast<uLong>(bytes.size()),
              level);
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// Inflates the whole input in one pass. The result holds everything decompressed before the stream
// ended or inflate stopped.
QByteArray Inflated(const QByteArray &zlibBytes) {
    z_stream stream{};
    inflateInit(&stream);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zlibBytes.constData()));
    stream.avail_in = static_cast<uInt>(zlibBytes.size());
    QByteArray out;
    char buffer[65536];
    int result = Z_OK;
    // Loops while inflate returns Z_OK and drains up to 64 KiB each turn. It stops at Z_STREAM_END
    // or at any other code and keeps the output so far. Bytes after the end of the stream are
    // never read.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    return out;
}

QList<TArticle *> AllArticles(const TBookList &books) {
    QList<TArticle *> articles;
    for (const auto &book : books) {
        for (const auto &entry : book.Item->Articles) {
            // The pointers stay owned by books, so the list is valid only while books lives.
            articles << entry.Item.get();
        }
    }
    return articles;
}

TToolRun RunTool(const QStringList &args) {
    QProcess tool;
    tool.start(QStringLiteral(MX_TOOL_PATH), args);
    TToolRun run;
    // Waits at most 60 seconds. A tool still running is killed, and the result keeps ExitCode -1
    // and no output lines.
    if (!tool.waitForFinished(60000)) {
        tool.kill();
        tool.waitForFinished();
        run.Err = QStringLiteral("mxtool did not finish");
        return run;
    }
    // A crash gives -1 instead of an exit code. Standard output is split on LF, and empty lines
    // are dropped.
    run.ExitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.Out = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.Err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

} // namespace PackageFixtures
