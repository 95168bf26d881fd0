/*
 * Turns reading records into text for two outputs. Columns builds the nine shared fields once.
 * HistoryLine flattens book and title and joins the fields with tabs. HistoryCsv passes every
 * field through CsvField, adds the effective pace as a tenth column under a header row, and ends
 * each row in CR LF. Numbers go through PlainNumber, so both outputs write the same figures.
 */
#include "history/ReadingRecordText.h"

#include <QStringList>

namespace ReadingRecordText {

namespace {

// Both outputs use these places: seconds to two, every pace, the effective one included, to one.
constexpr int SecondsDecimals = 2;
constexpr int PaceDecimals = 1;

// The text is taken by value, so the caller's string is untouched; each character is replaced in
// place, so the length never changes.
QString OneLine(QString text) {
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            c = u' ';
        }
    }
    return text;
}

// The columns shared by the lines and the CSV file, in their order.
QStringList Columns(const TReadingRecord &record) {
    // This order is the column order of the lines and of the CSV header; HistoryLine relies on
    // index 2 being the book and 3 the title. Comprehension is empty, not 0, for a reading without
    // a check.
    return {StartText(record),
            MethodName(record.Method),
            record.Book,
            record.Title,
            QString::number(record.Characters),
            PlainNumber(record.ActiveSeconds, SecondsDecimals),
            PlainNumber(record.PaceReached(), PaceDecimals),
            record.ReadToEnd ? QStringLiteral("1") : QStringLiteral("0"),
            record.Comprehension ? QString::number(*record.Comprehension) : QString()};
}

} // namespace

// Every value other than 1 gets the line-reading name.
QString MethodName(int method) {
    return method == 1 ? QStringLiteral("止移跟读") : QStringLiteral("线式阅读");
}

// Fixed notation rules out an exponent, and zeros are stripped only after a decimal point, so 60
// keeps its zero: 60.00 gives 60, 150.250 gives 150.25. A small negative such as -0.004 at two
// places gives "-0.00", then "-0", which is written as 0.
QString PlainNumber(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) {
            text.chop(1);
        }
        if (text.endsWith(u'.')) {
            text.chop(1);
        }
    }
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QString StartText(const TReadingRecord &record) {
    return record.Started.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Only book and title need flattening; the other columns are numbers, fixed names or the start
// time.
QString HistoryLine(const TReadingRecord &record) {
    QStringList columns = Columns(record);
    columns[2] = OneLine(columns[2]);
    columns[3] = OneLine(columns[3]);
    return columns.join(u'\t');
}

// Tabs alone never force quoting. For example, a"b,c becomes "a""b,c" inside outer quotes.
QString CsvField(const QString &text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r')) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Book and title are not flattened here: a line break in them stays and is quoted by CsvField.
QByteArray HistoryCsv(const QList<TReadingRecord> &records) {
    static const QStringList header = {
        QStringLiteral("开始时间"),  QStringLiteral("方法"),
        QStringLiteral("书目"),      QStringLiteral("文章"),
        QStringLiteral("字数"),      QStringLiteral("用时（秒）"),
        QStringLiteral("字/分钟"),   QStringLiteral("读完"),
        QStringLiteral("理解（%）"), QStringLiteral("有效速度（字/分钟）")};
    const auto row = [](const QStringList &fields) {
        QStringList quoted;
        quoted.reserve(fields.size());
        for (const QString &field : fields) {
            quoted.append(CsvField(field));
        }
        return quoted.join(u',') + QStringLiteral("\r\n");
    };
    QString text = row(header);
    for (const TReadingRecord &record : records) {
        QStringList fields = Columns(record);
        // Empty for a reading without a check, like its empty comprehension column.
        const std::optional<double> effective = record.EffectivePace();
        fields.append(effective ? PlainNumber(*effective, PaceDecimals) : QString());
        text += row(fields);
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace ReadingRecordText
