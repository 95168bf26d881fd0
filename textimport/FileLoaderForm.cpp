/*
 * Shows the batch import window and drives one import run at a time. CreateLayout builds the
 * widgets. The first show applies the theme, fills the book list from the block service and pops
 * up the hint. The start handler builds a TTextImportRun whose hooks read the book box and the
 * cancel flag, add a log row for each file, move the progress bar and let events run between
 * files; it then reports the outcome in a message box. While FRunning is set, the cancel button
 * only raises FCanceled for the run to poll, and close and reject requests are refused.
 */
#include "textimport/FileLoaderForm.h"

#include "app/Application.h"
#include "app/Const.h"
#include "app/FileDialog.h"
#include "app/GlobalManager.h"
#include "app/MessageBox.h"
#include "app/ThemeManager.h"
#include "textimport/PopupNotice.h"
#include "textimport/ProseFeed.h"
#include "textimport/TextImportRun.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// The usual fixed size of the window; FormShow grows it to minimumSizeHint when the theme needs
// more room.
constexpr QSize ClientSize(594, 333);
// Where the hint pops up: this far from the screen's right and bottom edges.
constexpr int PopupFromRight = 200;
constexpr int PopupFromBottom = 150;
constexpr int PopupFadeInMs = 400;
constexpr int PopupStayMs = 8000;
// The bar's range is 0 to 1000, so a file's progress is shown in thousandths and stays accurate
// for files larger than an int can count.
constexpr int ProgressSteps = 1000;

// These values are stored under Qt::UserRole on the title cell, so a row's outcome can be read
// back; they also choose the row's picture.
enum TRowPicture { Stored = 0, Failed = 1 };

// The two small pictures of the log: a green tick for a stored file, a red cross for a
// failed one.
QIcon RowIcon(TRowPicture picture) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = picture == Stored ? QColor(0x2E, 0x9D, 0x3A) : QColor(0xD0, 0x30, 0x30);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    painter.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (picture == Stored) {
        painter.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5.5)}));
    } else {
        painter.drawLine(QPointF(5, 5), QPointF(11, 11));
        painter.drawLine(QPointF(11, 5), QPointF(5, 11));
    }
    return QIcon(pixmap);
}

// Drawn once, on the first row that needs it, and shared by every later row.
const QIcon &StoredIcon() {
    static const QIcon icon = RowIcon(Stored);
    return icon;
}

const QIcon &FailedIcon() {
    static const QIcon icon = RowIcon(Failed);
    return icon;
}

} // namespace

TFileLoaderForm::TFileLoaderForm(const TGlobalManager &settings, QWidget *parent)
    : QDialog(parent), FSettings(settings) {
    setObjectName(QStringLiteral("FileLoaderForm"));
    setWindowTitle(QStringLiteral("批量录入文章"));
    setFont(ThemeManager::DefaultFont());
    CreateLayout();
    setFixedSize(ClientSize);

    connect(EdtFileNameButton, &QAction::triggered, this,
            Guarded(EdtFileNameButton, [this] { EdtFileNameButtonClick(); }));
    connect(suiButton2, &QPushButton::clicked, this, Guarded(suiButton2, [this] {
                // The window closes with OK once the handler has returned, also after an
                // error, which the error handler then reports.
                std::exception_ptr failure;
                try {
                    suiButton2Click();
                } catch (...) {
                    failure = std::current_exception();
                }
                accept();
                if (failure) {
                    std::rethrow_exception(failure);
                }
            }));
    connect(suiButton1, &QPushButton::clicked, this, Guarded(suiButton1, [this] {
                // This only sets the flag, which the run reads through hooks.Canceled; the click
                // reaches here mid-run through the processEvents call in the FileHandled hook.
                suiButton1Click();
                // During a run the run's own handler closes the window when it has finished.
                if (!FRunning) {
                    accept();
                }
            }));
}

TFileLoaderForm::~TFileLoaderForm() = default;

void TFileLoaderForm::CreateLayout() {
    auto *layout = new QVBoxLayout(this);
    // Tight margins: the theme pads the group boxes already, and every pixel saved is room
    // for rows of the log.
    layout->setContentsMargins(8, 2, 8, 6);
    layout->setSpacing(2);

    RzGroupBox2 = new QGroupBox(QStringLiteral("设置"), this);
    RzGroupBox2->setObjectName(QStringLiteral("RzGroupBox2"));
    auto *settingsGrid = new QGridLayout(RzGroupBox2);
    settingsGrid->setContentsMargins(4, 0, 4, 0);
    settingsGrid->setVerticalSpacing(3);
    RzLabel1 =
        new QLabel(QStringLiteral("请选择一个目录，该目录下含有txt格式的文本文件"), RzGroupBox2);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    EdtFileName = new QLineEdit(RzGroupBox2);
    EdtFileName->setObjectName(QStringLiteral("EdtFileName"));
    EdtFileNameButton = EdtFileName->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                               QLineEdit::TrailingPosition);
    EdtFileNameButton->setObjectName(QStringLiteral("EdtFileNameButton"));
    EdtFileNameButton->setToolTip(QStringLiteral("选择目录"));
    RzLabel2 = new QLabel(QStringLiteral("请选择一个书目"), RzGroupBox2);
    RzLabel2->setObjectName(QStringLiteral("RzLabel2"));
    CbxDir = new QComboBox(RzGroupBox2);
    CbxDir->setObjectName(QStringLiteral("CbxDir"));
    // The box is editable so a book not yet in the list can be typed; NoInsert keeps the typed
    // name out of the list, and currentText still returns it.
    CbxDir->setEditable(true);
    CbxDir->setInsertPolicy(QComboBox::NoInsert);
    LblEncoding = new QLabel(QStringLiteral("编码"), RzGroupBox2);
    LblEncoding->setObjectName(QStringLiteral("LblEncoding"));
    CbxEncoding = new QComboBox(RzGroupBox2);
    CbxEncoding->setObjectName(QStringLiteral("CbxEncoding"));
    CbxEncoding->addItems(ImportEncodingChoices());
    CbxEncoding->setToolTip(
        QStringLiteral("自动：按每个文件的内容判断编码；否则所有文件都按所选编码读取"));
    LblEncoding->setBuddy(CbxEncoding);
    suiButton2 = new QPushButton(QStringLiteral("开始导入"), RzGroupBox2);
    suiButton2->setObjectName(QStringLiteral("suiButton2"));
    // With autoDefault off on both buttons, pressing Enter in the folder or book box presses
    // neither button.
    suiButton2->setAutoDefault(false);
    suiButton1 = new QPushButton(QStringLiteral("取消导入"), RzGroupBox2);
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    suiButton1->setAutoDefault(false);
    settingsGrid->addWidget(RzLabel1, 0, 0, 1, 7);
    settingsGrid->addWidget(EdtFileName, 1, 0, 1, 7);
    // The book, the encoding and the two buttons share one row.
    settingsGrid->addWidget(RzLabel2, 2, 0);
    settingsGrid->addWidget(CbxDir, 2, 1);
    settingsGrid->addWidget(LblEncoding, 2, 2);
    settingsGrid->addWidget(CbxEncoding, 2, 3);
    settingsGrid->addWidget(suiButton2, 2, 5);
    settingsGrid->addWidget(suiButton1, 2, 6);
    // Column 1, the book box, takes the spare width; column 4 stays empty as a gap of at least 6
    // pixels before the buttons.
    settingsGrid->setColumnStretch(1, 1);
    settingsGrid->setColumnMinimumWidth(4, 6);
    layout->addWidget(RzGroupBox2);

    RzGroupBox1 = new QGroupBox(QStringLiteral("日志"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    auto *logLayout = new QVBoxLayout(RzGroupBox1);
    logLayout->setContentsMargins(4, 0, 4, 0);
    logLayout->setSpacing(3);
    auto *statusRow = new QHBoxLayout;
    // The status line starts at position 0 with 0 files stored.
    RzPanel1 = new QLabel(ImportStatusText(0, 0), RzGroupBox1);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    PbFile = new QProgressBar(RzGroupBox1);
    PbFile->setObjectName(QStringLiteral("PbFile"));
    PbFile->setRange(0, ProgressSteps);
    PbFile->setMaximumHeight(14);
    PbFile->setMaximumWidth(180);
    PbFile->setTextVisible(false);
    PbFile->setToolTip(QStringLiteral("正在读取的文件"));
    // Hidden until ShowProgress first reports a file; the start handler hides it again once the
    // run ends.
    PbFile->hide();
    statusRow->addWidget(RzPanel1, 1);
    statusRow->addWidget(PbFile);
    logLayout->addLayout(statusRow);

    RzListView1 = new QTreeWidget(RzGroupBox1);
    RzListView1->setObjectName(QStringLiteral("RzListView1"));
    RzListView1->setHeaderLabels({QStringLiteral("文章标题"), QStringLiteral("作者"),
                                  QStringLiteral("目录"), QStringLiteral("编码"),
                                  QStringLiteral("路径")});
    RzListView1->setColumnWidth(TitleColumn, 200);
    RzListView1->setColumnWidth(AuthorColumn, 60);
    RzListView1->setColumnWidth(DirColumn, 60);
    // Wide enough for the longest name (UTF-16LE); the path takes the rest of the row, its
    // file name kept in sight and the whole path in the tool tip.
    RzListView1->setColumnWidth(EncodingColumn, EncodingColumnWidth());
    RzListView1->header()->setStretchLastSection(true);
    // With ElideMiddle, a long path keeps both its start and its file name in view.
    RzListView1->setTextElideMode(Qt::ElideMiddle);
    RzListView1->setRootIsDecorated(false);
    RzListView1->setItemsExpandable(false);
    RzListView1->setUniformRowHeights(true);
    RzListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    RzListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RzListView1->setIconSize(QSize(16, 16));
    logLayout->addWidget(RzListView1, 1);
    layout->addWidget(RzGroupBox1, 1);

    // Only configured here; FormShow pops it up once the window is on the screen.
    suiMSNPopForm1 = new TPopupNotice(this);
    suiMSNPopForm1->setObjectName(QStringLiteral("suiMSNPopForm1"));
    suiMSNPopForm1->SetTitle(QStringLiteral("提示"));
    suiMSNPopForm1->SetText(Const::Message(Const::BatchImportHint));
}

// Measures the header and every name in ProseFeedEncodings in the list's current font and takes
// the widest. FormShow calls this again after the theme has changed the font.
int TFileLoaderForm::EncodingColumnWidth() const {
    int widest = RzListView1->fontMetrics().horizontalAdvance(QStringLiteral("编码"));
    for (const char *name : ProseFeedEncodings) {
        widest = qMax(widest, RzListView1->fontMetrics().horizontalAdvance(QLatin1String(name)));
    }
    // The cell's own margins on both sides.
    return widest + 2 * RzListView1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
}

// Without a service, FormShow leaves the book list empty and the start handler returns without
// running.
void TFileLoaderForm::SetService(IBlockServicePtr service) {
    FBlockService = std::move(service);
}

void TFileLoaderForm::SetDirName(const QString &name) {
    // Kept so FormShow can restore it as the book text after adding the service's names to the
    // list.
    FDirName = name;
    CbxDir->setEditText(name);
}

void TFileLoaderForm::SetDroppedPaths(const QStringList &paths) {
    FDroppedPaths = paths;
    QStringList shown;
    for (const QString &path : paths) {
        shown << QDir::toNativeSeparators(path);
    }
    // The box shows the paths joined by a full-width semicolon and the tool tip shows one per
    // line. The box is made read-only and the folder button disabled because the run uses
    // FDroppedPaths whenever the list is not empty.
    EdtFileName->setText(shown.join(QStringLiteral("；")));
    EdtFileName->setToolTip(shown.join(u'\n'));
    EdtFileName->setReadOnly(true);
    EdtFileNameButton->setEnabled(false);
}

void TFileLoaderForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // FShown limits FormShow to the first show event, so later shows, such as a restore from
    // minimised, do not add the book names a second time.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

// The theme is applied first so the column width and window size are measured in its font. An
// error from GetDirNames is held and reported only after the hint has popped up, so the window is
// complete when the report appears.
void TFileLoaderForm::FormShow() {
    ThemeManager::ApplyTheme(this, FSettings);
    RzListView1->setColumnWidth(EncodingColumn, EncodingColumnWidth()); // the theme's font
    // A theme with larger text or thicker frames needs more room than the usual size gives.
    setFixedSize(ClientSize.expandedTo(minimumSizeHint()));
    std::exception_ptr failure;
    try {
        if (FBlockService) {
            CbxDir->addItems(FBlockService->GetDirNames());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Filling the list picks its first entry; the book handed over stays the text.
    CbxDir->setEditText(FDirName);
    EdtFileName->setFocus();
    if (!FDroppedPaths.isEmpty()) {
        // A book name made only of spaces counts as none.
        if (FDirName.trimmed().isEmpty()) {
            CbxDir->setFocus(); // the files are there: only the book is to be chosen
        } else {
            // Once the window is on the screen, as if its start button had been pressed.
            QTimer::singleShot(0, suiButton2, &QPushButton::click);
        }
    }
    // Without a screen the hint is not shown. On a 1920x1080 screen at the origin it appears at
    // (1720, 930).
    if (const QScreen *shown = screen()) {
        const QRect area = shown->geometry();
        suiMSNPopForm1->Popup(QPoint(area.x() + area.width() - PopupFromRight,
                                     area.y() + area.height() - PopupFromBottom),
                              PopupFadeInMs, PopupStayMs);
    }
    if (failure) {
        TApplication::ReportException(failure, this, nullptr);
    }
}

void TFileLoaderForm::EdtFileNameButtonClick() {
    // The dialog opens at the desktop. A cancelled dialog returns an empty string, which leaves
    // the box unchanged.
    const QString folder = FileDialog::GetExistingDirectory(
        this, Const::Message(Const::ChooseFolder),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    if (!folder.isEmpty()) {
        EdtFileName->setText(folder);
    }
}

void TFileLoaderForm::suiButton2Click() {
    // The FRunning check guards against a second start arriving through processEvents during a
    // run, on top of the disabled button.
    if (FRunning || !FBlockService) {
        return;
    }
    // The flag is cleared so that a cancel from an earlier run in this window does not stop this
    // one.
    FCanceled = false;
    FRunning = true;
    suiButton2->setEnabled(false);

    TImportHooks hooks;
    // The run asks for the book through this hook and gets the box's text at that moment, typed or
    // chosen.
    hooks.BookName = [this] {
        return CbxDir->currentText();
    };
    hooks.Canceled = [this] {
        return FCanceled;
    };
    hooks.FileDone = [this](const TImportedFile &file, int position) {
        AddRow(file);
        if (file.Stored) {
            // RzPanel1Tag is never reset, so a second run in the same window adds to the earlier
            // count.
            ++RzPanel1Tag;
        }
        // The status line moves for a failed file too: its first figure is where the run is.
        RzPanel1->setText(ImportStatusText(position, RzPanel1Tag));
    };
    hooks.Progress = [this](qint64 done, qint64 total) {
        ShowProgress(done, total);
    };
    hooks.FileHandled = [] {
        // This lets the window repaint and handle clicks, such as cancel, between files.
        QCoreApplication::processEvents();
    };

    TTextImportRun run(*FBlockService, FSettings.Places().ModuleFolder());
    // A choice that ImportEncodingByName does not map gives an empty encoding.
    run.SetEncoding(ImportEncodingByName(CbxEncoding->currentText()).value_or(QString()));
    TImportResult result;
    try {
        // Dropped paths take precedence over whatever the folder box holds.
        result = FDroppedPaths.isEmpty() ? run.Run(EdtFileName->text(), hooks)
                                         : run.RunOnPaths(FDroppedPaths, hooks);
    } catch (...) {
        // The state is restored before the exception goes on, so the window can close and a new
        // run can start; the start lambda then accepts and rethrows.
        FRunning = false;
        suiButton2->setEnabled(true);
        PbFile->hide();
        throw;
    }
    FRunning = false;
    PbFile->hide();
    switch (result.Outcome) {
    case TImportOutcome::PathNotFound:
        MessageBox::Notice(this, Const::Message(Const::PathNotFound));
        break;
    case TImportOutcome::EmptyBookName:
        MessageBox::Notice(this, Const::Message(Const::EmptyBookName));
        break;
    case TImportOutcome::ReadOnlyLibrary:
        MessageBox::Notice(this, Const::Message(Const::ReadOnlyNoImport));
        break;
    case TImportOutcome::NoLoader:
        // For NoLoader the detail follows the message on a new line; for EncodingRefused it is
        // passed into the message itself.
        MessageBox::Notice(this, Const::Message(Const::TextLoaderMissing) + u'\n' + result.Detail);
        break;
    case TImportOutcome::EncodingRefused:
        MessageBox::Notice(this, Const::Message(Const::EncodingRefused, result.Detail));
        break;
    case TImportOutcome::Finished:
        MessageBox::Notice(this, Const::Message(Const::BatchImportDone));
        break;
    }
    // The button is enabled again before an error recorded in the result is rethrown after its
    // notice.
    suiButton2->setEnabled(true);
    if (result.Error) {
        std::rethrow_exception(result.Error);
    }
}

void TFileLoaderForm::suiButton1Click() {
    FCanceled = true;
}

void TFileLoaderForm::AddRow(const TImportedFile &file) {
    auto *row = new QTreeWidgetItem(RzListView1);
    // A stored file fills every column. A failed one gets only its path and the red picture, with
    // the error in the tool tips of the title and path cells.
    if (file.Stored) {
        row->setText(TitleColumn, file.Title);
        row->setText(AuthorColumn, file.Author);
        row->setText(DirColumn, file.Dir);
        row->setText(EncodingColumn, file.Encoding);
        row->setIcon(TitleColumn, StoredIcon());
        row->setData(TitleColumn, Qt::UserRole, Stored);
        row->setToolTip(PathColumn, file.Path);
    } else {
        row->setIcon(TitleColumn, FailedIcon());
        row->setData(TitleColumn, Qt::UserRole, Failed);
        row->setToolTip(TitleColumn, file.Error);
        row->setToolTip(PathColumn, file.Path + u'\n' + file.Error);
    }
    row->setText(PathColumn, file.Path);
    // Scrolling keeps the newest row in view as the log grows.
    RzListView1->scrollToItem(row);
}

void TFileLoaderForm::ShowProgress(qint64 done, qint64 total) {
    PbFile->setVisible(true);
    // done is capped at total and the product is computed in qint64. For example, 3,000,000 of
    // 4,000,000 bytes gives 3,000,000 * 1000 / 4,000,000 = 750. A total of zero or less shows a
    // full bar.
    PbFile->setValue(total <= 0
                         ? ProgressSteps
                         : static_cast<int>(qMin<qint64>(done, total) * ProgressSteps / total));
}

void TFileLoaderForm::closeEvent(QCloseEvent *event) {
    // A close request during a run does not stop it: the window closes when it has finished.
    if (FRunning) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFileLoaderForm::reject() {
    // Escape reaches the dialog here; returning during a run keeps it open, in the same way as
    // closeEvent.
    if (FRunning) {
        return;
    }
    QDialog::reject();
}
