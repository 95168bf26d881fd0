#pragma once

#include "store/ReadingRecord.h"

#include <QAbstractTableModel>
#include <QList>

#include <vector>

// The readings of the 阅读记录 table, one a row, in the order the table shows them. The display
// role gives the texts the table shows; SortRole gives what a column sorts by: numbers as
// numbers, dates as time, a missing check below every score. The model sorts itself, each
// row's key computed once (a proxy would convert the start times of both rows at every one of
// the many comparisons of a sort).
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

    // Takes the readings and puts them in the order of the last sort.
    void SetRecords(QList<TReadingRecord> records);
    const QList<TReadingRecord> &Records() const { return FRecords; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Stable: readings of equal value keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Active time as the table shows it: "m:ss", or "h:mm:ss" from an hour on.
    static QString DurationText(double seconds);

private:
    QVariant DisplayText(const TReadingRecord &record, int column) const;
    QVariant SortValue(const TReadingRecord &record, int column) const;
    // The rows' order under the column's sort: for each place, the row that goes there.
    std::vector<int> SortedRows(int column, Qt::SortOrder order) const;

    QList<TReadingRecord> FRecords;
    int FSortColumn = Date;
    Qt::SortOrder FSortOrder = Qt::DescendingOrder;
};
