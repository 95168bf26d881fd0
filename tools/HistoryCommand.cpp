// mxtool history [--app DIR] [--csv] [--since YYYY-MM-DD]: the training record of a library,
// newest first, as the tab-separated lines of a reading each or as the CSV file that the
// 阅读记录 window exports.
#include "app/Const.h"
#include "history/ReadingRecordText.h"
#include "tools/ToolLibrary.h"

#include <QDate>
#include <QFile>

int HistoryCommand(const QStringList &arguments) {
    QStringList args = arguments;
    const QStringList apps = TakeOption(args, QStringLiteral("--app"));
    const QStringList sinces = TakeOption(args, QStringLiteral("--since"));
    const bool csv = args.removeAll(QStringLiteral("--csv")) > 0;
    if (apps.size() > 1 || sinces.size() > 1 || !args.isEmpty()) {
        ToolErr() << "usage: mxtool history [--app DIR] [--csv] [--since YYYY-MM-DD]\n";
        return 2;
    }
    // Reading the record never makes a library.
    const TLibraryChoice choice{apps.value(0), false};
    QDateTime since;
    if (!sinces.isEmpty()) {
        const QDate day = QDate::fromString(sinces.first(), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid()) {
            ToolErr() << Const::Message(Const::HistorySinceInvalid, sinces.first()) << '\n';
            return 2;
        }
        since = day.startOfDay();
    }
    try {
        TToolLibrary library(choice);
        const QList<TReadingRecord> records = library.Service().GetReadingRecords(since);
        if (csv) {
            ToolOut().flush();
            QFile out;
            out.open(stdout, QIODevice::WriteOnly);
            out.write(ReadingRecordText::HistoryCsv(records));
            out.flush();
            return 0;
        }
        for (const TReadingRecord &record : records) {
            ToolOut() << ReadingRecordText::HistoryLine(record) << '\n';
        }
        ToolOut().flush();
        return 0;
    } catch (const std::exception &error) {
        PrintFailure(error);
        return 1;
    }
}
