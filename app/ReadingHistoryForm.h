#pragma once

#include "store/IBlockService.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class TGlobalManager;
class TReadingHistoryModel;

// The 阅读记录 window: the readings of the library in a table, a chart of the pace of each
// day with its trend, and the totals, filtered by method and period; exports the table as
// CSV. It reads the records once when made and again on Reload(); a read-only library shows
// the records it has.
class TReadingHistoryForm : public QDialog {
    Q_OBJECT

public:
    // The clock that tells which day is today; tests give a fixed day.
    using TClock = std::function<QDate()>;

    TReadingHistoryForm(IBlockServicePtr service, const TGlobalManager &settings,
                        QWidget *parent = nullptr, TClock clock = &QDate::currentDate);

    QComboBox *MethodBox = nullptr; // 全部方法, 线式阅读, 止移跟读
    QComboBox *PeriodBox = nullptr; // 最近7天, 最近30天, 全部
    QChartView *PaceChart = nullptr;
    QTableView *RecordTable = nullptr;
    QLabel *TodayTotal = nullptr;
    QLabel *WeekTotal = nullptr;
    QLabel *AllTimeTotal = nullptr;
    QLabel *BestPace = nullptr;
    QLabel *Notice = nullptr; // an empty record, a read-only library
    QPushButton *ExportButton = nullptr;
    QPushButton *CloseButton = nullptr;

    // Reads the records from the library again and shows them.
    void Reload();
    // The readings of the table in the order it shows them.
    QList<TReadingRecord> TableRecords() const;
    // 导出 CSV…: asks for a file and writes the table to it.
    void ExportCsvExecute();

private:
    void FitOnScreen();
    void CreateLayout();
    // Shows the records of the chosen method and period: table, chart and totals.
    void ShowSelection();
    void ShowTotals(const QList<TReadingRecord> &ofMethod);

    IBlockServicePtr FService;
    TClock FClock;
    QList<TReadingRecord> FRecords; // every reading, newest first
    TReadingHistoryModel *FModel = nullptr;
    QChart *FChart = nullptr;
};
