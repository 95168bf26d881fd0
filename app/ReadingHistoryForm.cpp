/*
 * Shows a reading-history dialog with method and period filters, a pace chart, a table of the
 * selected records, totals, notices and a CSV export of the table. The constructor sizes and
 * places the window, builds the widgets, applies the theme and calls Reload. Reload fetches the
 * records from the service into FRecords. Each filter change reruns ShowSelection over that cached
 * list, refilling the table model, the chart, the totals and the notice. Export writes the records
 * held by the table's model.
 */
#include "app/ReadingHistoryForm.h"

#include "app/Application.h"
#include "app/Const.h"
#include "app/FileDialog.h"
#include "app/MessageBox.h"
#include "app/PageColours.h"
#include "app/ReadingHistoryChart.h"
#include "app/ReadingHistoryModel.h"
#include "app/ThemeManager.h"
#include "history/ReadingFigures.h"
#include "history/ReadingRecordText.h"
#include "history/ReadingSelection.h"
#include "util/Errors.h"
#include "util/FileReplacement.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

using ReadingSelection::TMethodFilter;
using ReadingSelection::TPeriod;

namespace {

// Design size in pixels; FitOnScreen shrinks it when the screen has less room.
constexpr int FormWidth = 1040;
constexpr int FormHeight = 700;
constexpr int ChartHeight = 270;

QLabel *MakeLabel(QWidget *parent, const char *name) {
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString TotalText(const QString &caption, const ReadingFigures::TTotal &total) {
    // Character counts are grouped in the Chinese locale's way, while the reading count is written
    // plainly.
    const QLocale locale(QLocale::Chinese, QLocale::China);
    return QStringLiteral("%1：%2 篇，%3 字，用时 %4")
        .arg(caption, QString::number(total.Readings), locale.toString(total.Characters),
             TReadingHistoryModel::DurationText(total.ActiveSeconds));
}

} // namespace

TReadingHistoryForm::TReadingHistoryForm(IBlockServicePtr service, const TGlobalManager &settings,
                                         QWidget *parent, TClock clock)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      FService(std::move(service)), FClock(std::move(clock)) {
    setObjectName(QStringLiteral("ReadingHistoryForm"));
    setWindowTitle(QStringLiteral("阅读记录"));
    FitOnScreen();
    CreateLayout();
    ThemeManager::ApplyTheme(this, settings);
    Reload();
}

void TReadingHistoryForm::FitOnScreen() {
    // The design size where the screen has room, centred on the main window; smaller screens
    // keep the title bar and the close button in sight.
    const QRect room = screen()->availableGeometry();
    // 40 pixels are kept free for the window frame; an available area of 1366 × 728, for example,
    // gives a size of 1040 × 688.
    const int frameAllowance = 40;
    resize(std::min(FormWidth, room.width() - frameAllowance),
           std::min(FormHeight, room.height() - frameAllowance));
    const QRect around = parentWidget() != nullptr ? parentWidget()->frameGeometry() : room;
    // The placed rectangle adds half the allowance in height for the title bar. It is centred on
    // the parent's frame, or on the available area when there is no parent, and then clamped so it
    // stays inside that area.
    QRect placed(QPoint(0, 0), size() + QSize(0, frameAllowance / 2));
    placed.moveCenter(around.center());
    placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() - placed.width()));
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - placed.height()));
    move(placed.topLeft());
}

void TReadingHistoryForm::CreateLayout() {
    MethodBox = new QComboBox(this);
    MethodBox->setObjectName(QStringLiteral("MethodBox"));
    // Each item carries its enum value as int data, which ShowSelection casts back.
    MethodBox->addItem(QStringLiteral("全部方法"), static_cast<int>(TMethodFilter::All));
    MethodBox->addItem(ReadingRecordText::MethodName(0), static_cast<int>(TMethodFilter::Line));
    MethodBox->addItem(ReadingRecordText::MethodName(1), static_cast<int>(TMethodFilter::Follow));
    PeriodBox = new QComboBox(this);
    PeriodBox->setObjectName(QStringLiteral("PeriodBox"));
    PeriodBox->addItem(QStringLiteral("最近7天"), static_cast<int>(TPeriod::Week));
    PeriodBox->addItem(QStringLiteral("最近30天"), static_cast<int>(TPeriod::Month));
    PeriodBox->addItem(QStringLiteral("全部"), static_cast<int>(TPeriod::All));
    // Index 1 selects TPeriod::Month; it is set before the signals are connected, so it does not
    // run ShowSelection during construction.
    PeriodBox->setCurrentIndex(1);
    ExportButton = new QPushButton(QStringLiteral("导出 CSV…"), this);
    ExportButton->setObjectName(QStringLiteral("ExportButton"));
    ExportButton->setToolTip(QStringLiteral("把表格中的记录保存为 CSV 文件，可以用电子表格打开"));

    auto *filters = new QHBoxLayout;
    auto *methodCaption = new QLabel(QStringLiteral("方法："), this);
    auto *periodCaption = new QLabel(QStringLiteral("时间："), this);
    methodCaption->setBuddy(MethodBox);
    periodCaption->setBuddy(PeriodBox);
    filters->addWidget(methodCaption);
    filters->addWidget(MethodBox);
    filters->addSpacing(16);
    filters->addWidget(periodCaption);
    filters->addWidget(PeriodBox);
    filters->addStretch(1);
    filters->addWidget(ExportButton);

    FChart = new QChart;
    FChart->setObjectName(QStringLiteral("PaceChartScene"));
    PaceChart = new QChartView(FChart, this);
    PaceChart->setObjectName(QStringLiteral("PaceChart"));
    PaceChart->setRenderHint(QPainter::Antialiasing);
    PaceChart->setFrameShape(QFrame::NoFrame);
    FChart->layout()->setContentsMargins(0, 0, 0, 0);
    PaceChart->setMinimumHeight(ChartHeight);

    FModel = new TReadingHistoryModel(this);
    RecordTable = new QTableView(this);
    RecordTable->setObjectName(QStringLiteral("RecordTable"));
    RecordTable->setModel(FModel);
    RecordTable->setSortingEnabled(true);
    RecordTable->sortByColumn(TReadingHistoryModel::Date, Qt::DescendingOrder);
    RecordTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    RecordTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RecordTable->setAlternatingRowColors(true);
    RecordTable->setShowGrid(false);
    RecordTable->setWordWrap(false);
    RecordTable->verticalHeader()->hide();
    // Rows of one height and columns of fixed widths: nothing is measured over every row, so
    // the table opens at once on many thousands of readings.
    const int rowHeight = fontMetrics().height() + 8;
    RecordTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    RecordTable->verticalHeader()->setDefaultSectionSize(rowHeight);
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int han = fontMetrics().horizontalAdvance(QChar(0x5b57));
    // One width per model column, in column order, built from the advances of a digit and a Han
    // character plus padding; the array must hold at least ColumnCount entries.
    const int widths[] = {17 * digit + 16, 14 * han, 9 * han,     5 * han, 7 * digit + 16,
                          8 * digit + 16,  5 * han,  3 * han + 8, 5 * han};
    for (int column = 0; column < TReadingHistoryModel::ColumnCount; ++column) {
        RecordTable->setColumnWidth(column, widths[column]);
    }
    // The article column takes whatever width the others leave, instead of its fixed width.
    RecordTable->horizontalHeader()->setSectionResizeMode(TReadingHistoryModel::Article,
                                                          QHeaderView::Stretch);

    TodayTotal = MakeLabel(this, "TodayTotal");
    WeekTotal = MakeLabel(this, "WeekTotal");
    AllTimeTotal = MakeLabel(this, "AllTimeTotal");
    BestPace = MakeLabel(this, "BestPace");
    Notice = MakeLabel(this, "Notice");
    Notice->setWordWrap(true);
    auto *totals = new QGridLayout;
    totals->addWidget(TodayTotal, 0, 0);
    totals->addWidget(WeekTotal, 0, 1);
    totals->addWidget(AllTimeTotal, 1, 0);
    totals->addWidget(BestPace, 1, 1);
    totals->setColumnStretch(0, 1);
    totals->setColumnStretch(1, 1);

    CloseButton = new QPushButton(QStringLiteral("关闭"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Notice, 1);
    buttons->addWidget(CloseButton);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("HistorySplitter"));
    split->addWidget(PaceChart);
    split->addWidget(RecordTable);
    // Extra height is shared 2 : 3 between chart and table, and neither pane can be collapsed
    // away.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setChildrenCollapsible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(split, 1);
    layout->addLayout(totals);
    layout->addLayout(buttons);

    const auto reshow = Guarded(this, [this] { ShowSelection(); });
    connect(MethodBox, &QComboBox::currentIndexChanged, this, reshow);
    connect(PeriodBox, &QComboBox::currentIndexChanged, this, reshow);
    connect(ExportButton, &QPushButton::clicked, this,
            Guarded(ExportButton, [this] { ExportCsvExecute(); }));
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
}

void TReadingHistoryForm::Reload() {
    // The only fetch from the service; filter changes work on this copy.
    FRecords = FService->GetReadingRecords();
    ShowSelection();
}

void TReadingHistoryForm::ShowSelection() {
    const auto method = static_cast<TMethodFilter>(MethodBox->currentData().toInt());
    const auto period = static_cast<TPeriod>(PeriodBox->currentData().toInt());
    // Today comes from the injected clock and serves the selection, the chart's range and the
    // totals alike.
    const QDate today = FClock();
    const QList<TReadingRecord> shown = ReadingSelection::Select(FRecords, method, period, today);
    FModel->SetRecords(shown);

    QDate first = ReadingSelection::PeriodStart(period, today);
    // When the period has no start, the chart begins at the day of the selection's last record,
    // capped at today, or six days back for an empty selection, so the axis still spans a week.
    if (!first.isValid()) {
        first = shown.isEmpty() ? today.addDays(-6)
                                : std::min(today, ReadingSelection::DayOf(shown.constLast()));
    }
    // Polishing first gives the table the theme's palette before IsDarkGround reads it.
    RecordTable->ensurePolished();
    ReadingHistoryChart::Fill(FChart, ReadingFigures::DailyPaces(shown), first, today,
                              PageColours::IsDarkGround(RecordTable));
    // The view around the chart takes the chart's ground, so no light rim shows on a dark
    // theme.
    PaceChart->setBackgroundBrush(FChart->backgroundBrush());

    // Totals use the method filter but every period, so the today, week and all-time figures do
    // not change with the period box.
    ShowTotals(ReadingSelection::Select(FRecords, method, TPeriod::All, today));
    QStringList notices;
    if (FRecords.isEmpty()) {
        notices << Const::Message(Const::HistoryNoRecords);
    }
    if (FService->IsReadOnly()) {
        notices << Const::Message(Const::HistoryReadOnly);
    }
    // Both notices can show at once, one per line; an empty list clears the label.
    Notice->setText(notices.join(u'\n'));
    // Export is only offered while the table has rows.
    ExportButton->setEnabled(!shown.isEmpty());
}

void TReadingHistoryForm::ShowTotals(const QList<TReadingRecord> &ofMethod) {
    const ReadingFigures::TTotals totals = ReadingFigures::Totals(ofMethod, FClock());
    TodayTotal->setText(TotalText(QStringLiteral("今天"), totals.Today));
    WeekTotal->setText(TotalText(QStringLiteral("本周"), totals.ThisWeek));
    AllTimeTotal->setText(TotalText(QStringLiteral("全部"), totals.AllTime));
    const QString bestCaption =
        QStringLiteral("最佳速度（理解≥%1%）：").arg(ReadingFigures::BestPaceComprehension);
    // With no best record the tooltip is cleared too, so one from an earlier selection does not
    // linger.
    if (!totals.Best) {
        BestPace->setText(bestCaption + QStringLiteral("还没有"));
        BestPace->setToolTip(QString());
        return;
    }
    const TReadingRecord &best = *totals.Best;
    BestPace->setText(bestCaption + QStringLiteral("%1 字/分钟，理解 %2%，《%3》")
                                        .arg(std::lround(best.PaceReached()))
                                        .arg(*best.Comprehension)
                                        .arg(best.Title));
    BestPace->setToolTip(best.Started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                         u' ' + ReadingRecordText::MethodName(best.Method));
}

QList<TReadingRecord> TReadingHistoryForm::TableRecords() const {
    // These are the records last passed to SetRecords, the current selection, not all of FRecords.
    return FModel->Records();
}

void TReadingHistoryForm::ExportCsvExecute() {
    const QString path = FileDialog::GetSaveFileName(
        this, QStringLiteral("导出阅读记录"), QDir::homePath() + QStringLiteral("/阅读记录.csv"),
        QStringLiteral("CSV 文件 (*.csv)|*.csv"), QStringLiteral("csv"));
    // An empty path means the dialog was cancelled, and nothing is written.
    if (path.isEmpty()) {
        return;
    }
    // The records are read once, so the count in the success notice matches what was written.
    const QList<TReadingRecord> records = TableRecords();
    try {
        ReplaceFileContents(path, ReadingRecordText::HistoryCsv(records));
    } catch (const EMxError &error) {
        MessageBox::Error(this, Const::Message(Const::HistoryExportFailed, error.Message()));
        return;
    }
    MessageBox::Notice(this,
                       Const::Message(Const::HistoryExported, static_cast<int>(records.size())));
}
