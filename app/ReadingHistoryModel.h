#pragma once

#include "store/ReadingRecord.h"

#include <QAbstractTableModel>
#include <QList>

// The readings of the 阅读记录 table, one a row. The display role gives the texts the table
// shows; SortRole gives what a column sorts by: numbers as numbers, dates as time, a missing
// check below every score.
class TReadingHistoryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum TColumn {
        Date,
        Article,
        Book,
        Method,
        Characters,
        Time,
        Pace,
        Comprehension,
        EffectivePace,
        ColumnCount
    };
    static constexpr int SortRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    void SetRecords(QList<TReadingRecord> records);
    const QList<TReadingRecord> &Records() const { return FRecords; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Active time as the table shows it: "m:ss", or "h:mm:ss" from an hour on.
    static QString DurationText(double seconds);

private:
    QVariant DisplayText(const TReadingRecord &record, int column) const;
    QVariant SortValue(const TReadingRecord &record, int column) const;

    QList<TReadingRecord> FRecords;
};
