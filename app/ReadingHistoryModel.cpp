#include "app/ReadingHistoryModel.h"

#include "history/ReadingRecordText.h"

#include <cmath>

void TReadingHistoryModel::SetRecords(QList<TReadingRecord> records) {
    beginResetModel();
    FRecords = std::move(records);
    endResetModel();
}

int TReadingHistoryModel::rowCount(const QModelIndex &parent) const {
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
        return index.column() >= Characters ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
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
    static const QStringList captions = {
        QStringLiteral("日期"),    QStringLiteral("文章"), QStringLiteral("书目"),
        QStringLiteral("方法"),    QStringLiteral("字数"), QStringLiteral("用时"),
        QStringLiteral("字/分钟"), QStringLiteral("理解"), QStringLiteral("有效速度")};
    return section >= 0 && section < captions.size() ? QVariant(captions.at(section)) : QVariant();
}

QString TReadingHistoryModel::DurationText(double seconds) {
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
        return QString::number(std::lround(record.PaceReached()));
    case Comprehension:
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
        return record.Comprehension ? *record.Comprehension : -1;
    case EffectivePace: {
        const std::optional<double> effective = record.EffectivePace();
        return effective ? *effective : -1.0;
    }
    default:
        return QVariant();
    }
}
