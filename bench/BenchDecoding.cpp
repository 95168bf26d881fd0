// mx_bench_decoding CORPUS_DIR [--show N]: reads every file of a corpus made by
// make_decoding_corpus.py as the text import does and compares the text with what was saved.
// Prints the files read wrongly by encoding and length, the ones holding U+FFFD although
// their own encoding decodes them cleanly, and the time taken.
#include "util/Errors.h"
#include "util/TextDecoding.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <map>
#include <utility>

namespace {

// Reads the whole file into memory, or throws EMxError naming the path. Only the inner try around
// ReadTextFile catches per file, so a missing index.tsv or saved text ends the whole run through
// the outer catch with status 1.
QByteArray ReadAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EMxError(QStringLiteral("cannot read %1").arg(path));
    }
    return file.readAll();
}

// One tally per (encoding, length bucket), one per encoding and one overall. Each file bumps Files
// in all three, and at most one of Wrong and Mapping.
struct TTally {
    int Files = 0;
    int Wrong = 0;
    int Replacement = 0; // wrong, with U+FFFD in the text
    int Mapping = 0;     // the right encoding, a character mapped otherwise than Python does
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Encoding detection over a text corpus."));
    parser.addHelpOption();
    const QCommandLineOption show(QStringLiteral("show"),
                                  QStringLiteral("Wrong readings to print (default 20)."),
                                  QStringLiteral("N"), QStringLiteral("20"));
    parser.addOption(show);
    parser.addPositionalArgument(QStringLiteral("corpus"), QStringLiteral("The corpus folder."));
    parser.process(app);
    // Exactly one positional argument, the corpus folder, is accepted. showHelp(2) prints the help
    // and exits with status 2.
    if (parser.positionalArguments().size() != 1) {
        parser.showHelp(2);
    }
    const QDir corpus(parser.positionalArguments().first());
    // Counted down as wrong files are printed. A value that is not a number gives 0 from toInt, so
    // nothing is printed.
    int toShow = parser.value(show).toInt();
    try {
        // One row per corpus file. A trailing newline leaves an empty last row, which the field
        // check below skips.
        const QList<QByteArray> rows =
            ReadAll(corpus.filePath(QStringLiteral("index.tsv"))).split('\n');
        std::map<std::pair<QString, QString>, TTally> tallies;
        std::map<QString, TTally> byEncoding;
        TTally all;
        QElapsedTimer timer;
        qint64 nanoseconds = 0;
        for (const QByteArray &row : rows) {
            const QList<QByteArray> fields = row.split('\t');
            // Field 0 is the file to read, 1 the saved UTF-8 text, 2 its encoding and 3 its length
            // bucket. Rows with fewer than five tab-separated fields are skipped.
            if (fields.size() < 5) {
                continue;
            }
            const QString encoding = QString::fromUtf8(fields[2]);
            const QString bucket = QString::fromUtf8(fields[3]);
            // The saved text is split into lines so it can be compared line by line with the Lines
            // that ReadTextFile returns.
            TLineSplitter splitter;
            splitter.Feed(
                QString::fromUtf8(ReadAll(corpus.filePath(QString::fromUtf8(fields[1])))));
            const QStringList expected = splitter.Finish();
            QStringList lines;
            QString found;
            // Restarted for each file, so the sum covers only ReadTextFile and not the reading of
            // the saved text.
            timer.start();
            try {
                const TDecodedText text =
                    ReadTextFile(QFile::encodeName(corpus.filePath(QString::fromUtf8(fields[0]))));
                lines = text.Lines;
                found = text.Encoding;
            } catch (const EMxError &error) {
                // On failure the error message stands where the encoding name would be, so the
                // printout reads "read as <message>" and lines stay empty.
                found = error.Message();
            }
            nanoseconds += timer.nsecsElapsed();
            // Big5 has characters that converters map to different code points (∕ U+2215 or
            // U+FF0F): not a wrong detection.
            const bool mapping =
                lines != expected && encoding.startsWith(found) && lines.size() == expected.size();
            const bool wrong = lines != expected && !mapping;
            // Only wrong files are checked for U+FFFD.
            const bool replacement =
                wrong && lines.join(QString()).contains(QChar::ReplacementCharacter);
            // operator[] creates a zeroed tally the first time a key is seen.
            for (TTally *tally : {&tallies[{encoding, bucket}], &byEncoding[encoding], &all}) {
                ++tally->Files;
                tally->Wrong += wrong ? 1 : 0;
                tally->Replacement += replacement ? 1 : 0;
                tally->Mapping += mapping ? 1 : 0;
            }
            // The && short-circuits, so toShow only counts down on wrong files and only the first
            // N are printed. The text is joined with '/' and cut to 40 characters.
            if (wrong && toShow-- > 0) {
                std::printf("wrong: %s (%s, %s) read as %s: %s\n", fields[0].constData(),
                            qPrintable(encoding), qPrintable(bucket), qPrintable(found),
                            qPrintable(lines.join(u'/').left(40)));
            }
        }
        std::printf("\n%-14s %-8s %7s %7s %7s %8s %8s\n", "encoding", "length", "files", "wrong",
                    "U+FFFD", "wrong %", "mapping");
        // The Files == 0 guard keeps the percentage at 0 instead of dividing by zero.
        const auto print = [](const QString &encoding, const QString &bucket, const TTally &t) {
            std::printf("%-14s %-8s %7d %7d %7d %7.2f%% %8d\n", qPrintable(encoding),
                        qPrintable(bucket), t.Files, t.Wrong, t.Replacement,
                        t.Files == 0 ? 0.0 : 100.0 * t.Wrong / t.Files, t.Mapping);
        };
        // std::map orders the rows by encoding, then by bucket as a string.
        for (const auto &[key, tally] : tallies) {
            print(key.first, key.second, tally);
        }
        std::printf("\n");
        for (const auto &[encoding, tally] : byEncoding) {
            print(encoding, QStringLiteral("all"), tally);
        }
        print(QStringLiteral("all"), QStringLiteral("all"), all);
        // Microseconds a file: nanoseconds / 1e3 / files. For example, 2e9 ns over 1000 files is
        // 2000.0 us.
        std::printf("\nread in %.2f s (%.1f us a file)\n", nanoseconds / 1e9,
                    all.Files == 0 ? 0.0 : nanoseconds / 1e3 / all.Files);
        return 0;
    } catch (const EMxError &error) {
        std::fprintf(stderr, "mx_bench_decoding: %s\n", qPrintable(error.Message()));
        return 1;
    }
}
