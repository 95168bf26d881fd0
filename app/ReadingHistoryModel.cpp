/*
 * Backs the reading-history table, keeping the records in the order the table shows them so a row
 * number is a list position. SetRecords and sort both reorder the list through SortedRows, which
 * builds each record's key once and stable-sorts row numbers. SetRecords reuses the column and
 * order that sort last stored, which start as date, newest first. data answers per column with
 * display text, a sort value under SortRole, alignment and tool-tips, and DurationText formats the
 * Time column.
 */
#include "app/ReadingHistoryModel.h"

#include "history/ReadingRecordText.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>

// The list is stored unsorted first because SortedRows reads FRecords; it is then rebuilt in the
// order of FSortColumn and FSortOrder, all inside a model reset so views drop their old indices.
void TReadingHistoryModel::SetRecords(QList<TReadingRecord> records) {
    beginResetModel();
    FRecords = std::move(records);
    const std::vector<int> rows = SortedRows(FSortColumn, FSortOrder);
    QList<TReadingRecord> sorted;
    sorted.reserve(FRecords.size());
    for (int row : rows) {
        sorted.append(FRecords.at(row));
    }
    FRecords = std::move(sorted);
    endResetModel();
}

void TReadingHistoryModel::sort(int column, Qt::SortOrder order) {
    // A column outside the enum is ignored, and the remembered sort stays as it was.
    if (column < 0 || column >= ColumnCount) {
        return;
    }
    FSortColumn = column;
    FSortOrder = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> rows = SortedRows(column, order);
    // placeOfRow inverts rows: rows[place] is the old row that goes to place, so placeOfRow[old]
    // is its new place. For example, rows {2,0,1} gives placeOfRow {1,2,0}, and old row 0 moves to
    // row 1.
    std::vector<int> placeOfRow(rows.size());
    QList<TReadingRecord> sorted;
    sorted.reserve(FRecords.size());
    for (size_t place = 0; place < rows.size(); ++place) {
        placeOfRow[static_cast<size_t>(rows[place])] = static_cast<int>(place);
        sorted.append(FRecords.at(rows[place]));
    }
    FRecords = std::move(sorted);
    // Persistent indices still hold the old row numbers because only the list changed, so each one
    // moves to its row's new place and keeps its column.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before) {
        after.append(this->index(placeOfRow[static_cast<size_t>(index.row())], index.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::vector<int> TReadingHistoryModel::SortedRows(int column, Qt::SortOrder order) const {
    // Sorting row numbers from 0..n-1 with a stable sort keeps rows with equal keys in their
    // current order, which is the order of the previous sort.
    std::vector<int> rows(static_cast<size_t>(FRecords.size()));
    std::iota(rows.begin(), rows.end(), 0);
    const bool ascending = order == Qt::AscendingOrder;
    if (column == Article || column == Book) {
        // Text columns compare by collator sort keys under the Chinese locale, each key built once
        // per record instead of at every comparison.
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        QList<QCollatorSortKey> keys;
        keys.reserve(FRecords.size());
        for (const TReadingRecord &record : FRecords) {
            keys.append(collator.sortKey(SortValue(record, column).toString()));
        }
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            const int compared = keys.at(a).compare(keys.at(b));
            // Descending flips the comparison rather than reversing the result, so ties still keep
            // their earlier order.
            return ascending ? compared < 0 : compared > 0;
        });
        return rows;
    }
    // Every other column sorts by its SortValue as a double: a date as milliseconds since the
    // epoch, a method as its number, and a missing score as -1.
    std::vector<double> keys;
    keys.reserve(static_cast<size_t>(FRecords.size()));
    for (const TReadingRecord &record : FRecords) {
        keys.push_back(SortValue(record, column).toDouble());
    }
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const double left = keys[static_cast<size_t>(a)];
        const double right = keys[static_cast<size_t>(b)];
        return ascending ? left < right : left > right;
    });
    return rows;
}

int TReadingHistoryModel::rowCount(const QModelIndex &parent) const {
    // The table is flat, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(FRecords.size());
}

int TReadingHistoryModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TReadingHistoryModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= FRecords.size()) {
        return QVariant();
    }
    const TReadingRecord &record = FRecords.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(record, index.column());
    case SortRole:
        return SortValue(record, index.column());
    case Qt::TextAlignmentRole:
        // Characters and every column after it in the enum hold numbers and align right; the
        // columns before it align left.
        return index.column() >= Characters ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        // Only the two text columns get a tool-tip, which repeats the cell's text.
        if (index.column() == Article || index.column() == Book) {
            return DisplayText(record, index.column());
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TReadingHistoryModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QVariant();
    }
    // The captions follow the order of TColumn, so a section number is a column number.
    static const QStringList captions = {
        QStringLiteral("日期"),    QStringLiteral("文章"), QStringLiteral("书目"),
        QStringLiteral("方法"),    QStringLiteral("字数"), QStringLiteral("用时"),
        QStringLiteral("字/分钟"), QStringLiteral("理解"), QStringLiteral("有效速度")};
    return section >= 0 && section < captions.size() ? QVariant(captions.at(section)) : QVariant();
}

QString TReadingHistoryModel::DurationText(double seconds) {
    // The value is rounded to whole seconds, with negatives counted as zero, and minutes are
    // zero-padded only after an hour part. For example, 75.4 gives 1:15, and 3725 gives 1:02:05.
    const qint64 whole = std::llround(std::max(0.0, seconds));
    const qint64 hours = whole / 3600;
    const qint64 minutes = whole / 60 % 60;
    const QString rest =
        QStringLiteral("%1:%2")
            .arg(hours > 0 ? QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'))
                           : QString::number(minutes))
            .arg(whole % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + u':' + rest : rest;
}

QVariant TReadingHistoryModel::DisplayText(const TReadingRecord &record, int column) const {
    switch (column) {
    case Date:
        return record.Started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    case Article:
        return record.Title;
    case Book:
        return record.Book;
    case Method:
        return ReadingRecordText::MethodName(record.Method);
    case Characters:
        return QString::number(record.Characters);
    case Time:
        return DurationText(record.ActiveSeconds);
    case Pace:
        // The pace is shown rounded to the nearest whole number.
        return QString::number(std::lround(record.PaceReached()));
    case Comprehension:
        // A reading with no comprehension check shows an empty cell.
        return record.Comprehension ? QStringLiteral("%1%").arg(*record.Comprehension) : QString();
    case EffectivePace: {
        const std::optional<double> effective = record.EffectivePace();
        return effective ? QString::number(std::lround(*effective)) : QString();
    }
    default:
        return QVariant();
    }
}

QVariant TReadingHistoryModel::SortValue(const TReadingRecord &record, int column) const {
    switch (column) {
    case Date:
        return record.Started.toMSecsSinceEpoch();
    case Article:
        return record.Title;
    case Book:
        return record.Book;
    case Method:
        return record.Method;
    case Characters:
        return record.Characters;
    case Time:
        return record.ActiveSeconds;
    case Pace:
        return record.PaceReached();
    case Comprehension:
        // -1 puts a reading without a check below every score of zero or more, in either sort
        // direction.
        return record.Comprehension ? *record.Comprehension : -1;
    case EffectivePace: {
        const std::optional<double> effective = record.EffectivePace();
        // As with comprehension, a missing effective pace sorts as -1, below any real pace.
        return effective ? *effective : -1.0;
    }
    default:
        return QVariant();
    }
}
