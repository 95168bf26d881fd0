// mx_bench_package_reading: the package reader on large documents.
//   make CASE MB OUT.eap   writes a package of about MB megabytes inflated: CASE is
//                          "section" (one article of Chinese text in one CDATA section),
//                          "ascii" (one article of ASCII text) or "whitespace" (one short
//                          article after MB of whitespace between elements).
//   read FILE.eap          reads it as eap-list does (nothing stored) and prints the time,
//                          against inflating it plus `xmllint --huge --noout` on the same
//                          document bytes (libxml2-utils).
//   import FILE.eap        imports it into an empty library and prints the time and the peak
//                          memory of the import (VmHWM) above what the process held before.
// Run each in a process of its own, so that one figure does not carry the other's memory.
#include "bench/BenchSupport.h"

#include "app/GlobalManager.h"
#include "packages/PackageJobs.h"
#include "packages/PackageProgress.h"
#include "packages/PackageReader.h"
#include "store/BlockServiceImpl.h"
#include "store/DatabaseSetup.h"
#include "util/CodePage.h"
#include "util/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstdio>

namespace {

// Every generated document starts with this prolog and opens the root element, which only the last
// write in Make closes.
constexpr char Head[] = "<?xml version=\"1.0\" encoding=\"GB2312\"?><EARTICLE.DB>";
// The record is left open inside the CDATA section of Text, so every byte written after it becomes
// the one article's text until RecordTail closes that section.
constexpr char RecordHead[] =
    "<Record><Id><![CDATA[1]]></Id><Language><![CDATA[zh]]></Language><Edition_Name><![CDATA["
    "PS.A.0]]></Edition_Name><Grade><![CDATA[3]]></Grade><Type><![CDATA[3]]></Type><Title><!["
    "CDATA[big]]></Title><Author><![CDATA[]]></Author><Dir><![CDATA[bench]]></Dir><Text><![CDATA[";
// Closes the open Text section, fills the remaining fields of the record, and closes the record.
constexpr char RecordTail[] = "]]></Text><Word_Count><![CDATA[1]]></Word_Count><Use_Rate><![CDATA["
                              "0]]></Use_Rate></Record>";

// Streams the document through deflate into the file, piece by piece.
class TPackageFile {
public:
    // Both the file and the deflate stream must be ready before any Write, and a failure of either
    // throws EMxError. deflateInit at level 6 produces a zlib stream with the zlib header and
    // trailer, not a gzip file.
    explicit TPackageFile(const QString &path) : FFile(path) {
        if (!FFile.open(QIODevice::WriteOnly) || deflateInit(&FStream, 6) != Z_OK) {
            throw EMxError(QStringLiteral("cannot write ") + path);
        }
    }
    // Deflate does not always take all input in one call. The loop hands it a fresh 64 KB output
    // buffer each time and keeps going while that buffer comes back full. A buffer with room left
    // means the input was consumed and, under Z_FINISH, that the stream is complete.
    void Write(const QByteArray &bytes, int flush = Z_NO_FLUSH) {
        FStream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
        FStream.avail_in = static_cast<uInt>(bytes.size());
        // The 64 KB buffer lives on the stack, so every call to Write uses that much stack.
        char out[1 << 16];
        do {
            FStream.next_out = reinterpret_cast<Bytef *>(out);
            FStream.avail_out = sizeof out;
            deflate(&FStream, flush);
            FFile.write(out, static_cast<qint64>(sizeof out - FStream.avail_out));
        } while (FStream.avail_out == 0);
    }
    // An empty input with Z_FINISH flushes what deflate still holds and writes the trailer. It
    // must be the last call, because deflateEnd releases the stream and the file is closed after
    // it.
    void Finish() {
        Write(QByteArray(), Z_FINISH);
        deflateEnd(&FStream);
        FFile.close();
    }

private:
    QFile FFile;
    z_stream FStream{};
};

// The target counts decimal megabytes of inflated body, and pieces are written whole until that
// count is reached. For example, whitespace with MB 10 gives a target of 10,000,000 and a piece of
// 1,048,576 bytes, so 10 pieces (10,485,760 bytes) are written. MB 0, or a non-numeric MB read as
// 0, writes no piece at all.
int Make(const QString &kind, qint64 megabytes, const QString &path) {
    const qint64 target = megabytes * 1'000'000;
    TPackageFile file(path);
    file.Write(Head);
    QByteArray piece;
    if (kind == QStringLiteral("whitespace")) {
        // The whitespace piece is 1 MiB of spaces with a newline at offsets 0, 80, 160 and so on.
        // That gives 13,108 newlines per piece, so no line runs longer than 80 bytes.
        piece = QByteArray(1 << 20, ' ');
        for (int i = 0; i < piece.size(); i += 80) {
            piece[i] = '\n';
        }
    } else {
        const QString line = kind == QStringLiteral("ascii")
                                 ? QStringLiteral("A line of plain text, some seventy characters "
                                                  "long, for the benchmark.\r\n")
                                 : QStringLiteral("这一行是很长的文章里的一行，共有二十来个字，"
                                                  "用来量读文章包的时间。\r\n");
        // The line is repeated until the text holds at least 524,288 UTF-16 units, so the last
        // repetition can overshoot by less than one line.
        QString text;
        while (text.size() < (1 << 19)) {
            text += line;
        }
        // In code page 936 the ASCII line stays one byte per character and Han characters take two
        // bytes. The "section" piece is therefore about twice as many bytes as the "ascii" piece
        // for the same character count.
        piece = EncodeCodePage936(text);
        // In the text cases the record opens before the repeated pieces, so all of them form a
        // single CDATA text.
        file.Write(RecordHead);
    }
    for (qint64 written = 0; written < target; written += piece.size()) {
        file.Write(piece);
    }
    // In the whitespace case the megabytes of whitespace sit between the root and the record, and
    // the record then carries a one-character text.
    if (kind == QStringLiteral("whitespace")) {
        file.Write(QByteArray(RecordHead) + "x");
    }
    // The close of the CDATA section, the record and the root come last for every case.
    file.Write(QByteArray(RecordTail) + "</EARTICLE.DB>");
    file.Finish();
    std::printf("wrote %s (%.1f MB compressed)\n", qPrintable(path),
                static_cast<double>(QFileInfo(path).size()) / 1e6);
    return 0;
}

// The whole package is inflated into memory with the reader's own inflate, so the yardstick parses
// the same document bytes that ReadPackage sees.
QByteArray InflateFile(const QString &path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    TSilentProgress silent;
    return PackageReader::Inflate(file, silent);
}

// Nothing is stored: the callback only adds the length of each article's first line. This gives a
// count to print and keeps the read from being a no-op.
int Read(const QString &path) {
    qint64 characters = 0;
    TSilentProgress silent;
    const double readSeconds = Seconds([&] {
        PackageJobs::ReadPackage(
            path,
            [&](TArticle &, const TLineList &lines) {
                // value(0) yields an empty string for an article with no lines, which adds 0.
                characters += lines.Lines().value(0).size();
            },
            silent);
    });
    QTemporaryDir work;
    const QString documentPath = work.filePath(QStringLiteral("document.xml"));
    // The inflate timing includes writing the document to disk, since xmllint needs a file.
    const double inflateSeconds = Seconds([&] {
        QFile out(documentPath);
        out.open(QIODevice::WriteOnly);
        out.write(InflateFile(path));
    });
    // QProcess::execute blocks until xmllint exits, so its whole parse falls inside the timing.
    const double xmllintSeconds = Seconds([&] {
        QProcess::execute(QStringLiteral("xmllint"),
                          {QStringLiteral("--huge"), QStringLiteral("--noout"), documentPath});
    });
    // The ratio divides the read time by the sum of the other two timings. For example, a read of
    // 3.0 s against an inflate of 0.5 s plus xmllint at 1.5 s prints 1.50x, within the stated 2x
    // goal.
    const double yardstick = inflateSeconds + xmllintSeconds;
    std::printf("read %.2f s (%lld characters), inflate %.2f s + xmllint --huge --noout %.2f s = "
                "%.2f s: %.2fx (goal <= 2x)\n",
                readSeconds, static_cast<long long>(characters), inflateSeconds, xmllintSeconds,
                yardstick, readSeconds / yardstick);
    return 0;
}

// The import goes into a fresh database in a temporary folder, so no earlier library adds to the
// time or the memory.
int Import(const QString &path) {
    QTemporaryDir work;
    const QString folder = work.path();
    CreateDatabaseIfMissing(DatabasePath(folder));
    TGlobalManager settings(folder);
    TBlockServiceImpl service(DatabasePath(folder), settings);
    // The peak is reset and the resident size read before the import object is built, so the
    // import's own allocations count toward the figure. For example, 40,960 kB before and a VmHWM
    // of 307,200 kB prints 260 MB above 40 MB before. If the reset fails, the output flags that
    // the peak may be an older high.
    const bool reset = ResetPeak();
    const long before = StatusKb("VmRSS");
    QString message = QStringLiteral("stored");
    PackageJobs::TPackageImport import(service, path);
    const double seconds = Seconds([&] {
        // A failing import is caught inside the timed work, so the time, the stored count and the
        // peak are still printed, with the first 80 characters of the error instead of "stored".
        try {
            TSilentProgress silent;
            import.Run(silent);
        } catch (const std::exception &error) {
            message = QString::fromUtf8(error.what());
        }
    });
    const long peak = StatusKb("VmHWM");
    std::printf("import %.2f s, %d stored (%s); peak %.0f MB above %.0f MB before%s\n", seconds,
                import.StoredCount(), qPrintable(message.left(80)),
                static_cast<double>(peak - before) / 1024.0, static_cast<double>(before) / 1024.0,
                reset ? "" : " (peak not reset)");
    return 0;
}

} // namespace

// The command is chosen by its exact argument count and first word, and anything else prints the
// usage and exits with 2. Exceptions from any command exit with 1 after printing their message.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() == 4 && args.at(0) == QStringLiteral("make")) {
            return Make(args.at(1), args.at(2).toLongLong(), args.at(3));
        }
        if (args.size() == 2 && args.at(0) == QStringLiteral("read")) {
            return Read(args.at(1));
        }
        if (args.size() == 2 && args.at(0) == QStringLiteral("import")) {
            return Import(args.at(1));
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "mx_bench_package_reading: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: mx_bench_package_reading make section|ascii|whitespace MB OUT.eap"
                         " | read FILE.eap | import FILE.eap\n");
    return 2;
}
