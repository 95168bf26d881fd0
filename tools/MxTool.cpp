// mxtool: the command-line face of the core library.
#include "tools/ToolCommands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstring>

namespace {

// A function-local static, so the list exists before main fills it and lasts for the whole run.
// Other code reads it only through the const ToolArgumentBytes.
QList<QByteArray> &ArgumentBytes() {
    static QList<QByteArray> bytes;
    return bytes;
}

int PrintUsage(QTextStream &out) {
    out << "usage: mxtool JOB [ARGS...]\n";
    for (int i = 0; i < ToolCommandCount; ++i) {
        out << "  mxtool " << ToolCommands[i].Usage << '\n';
    }
    return 2;
}

} // namespace

const QList<QByteArray> &ToolArgumentBytes() {
    return ArgumentBytes();
}

int main(int argc, char *argv[]) {
    // The job's words, kept as bytes before Qt decodes them (argv[1] is the job).
    for (int i = 2; i < argc; ++i) {
        // Starting at argv[2] makes the indexes match args after the job word is taken off, so
        // argv[2] pairs with args[0].
        ArgumentBytes().append(QByteArray(argv[i]));
    }
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream err(stderr);
    if (args.isEmpty()) {
        return PrintUsage(err);
    }
    const QString job = args.takeFirst();
    for (int i = 0; i < ToolCommandCount; ++i) {
        // The help row has a null Run and so never matches here. It falls through to the check
        // below, which exits 0 instead of the 2 of a usage error.
        if (job == QLatin1String(ToolCommands[i].Name) && ToolCommands[i].Run != nullptr) {
            return ToolCommands[i].Run(args);
        }
    }
    if (job == QLatin1String("help") || job == QLatin1String("--help")) {
        QTextStream out(stdout);
        PrintUsage(out);
        return 0;
    }
    err << "mxtool: unknown job '" << job << "'\n";
    return PrintUsage(err);
}
