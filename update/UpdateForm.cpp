/*
 * Checks for a newer release by downloading the update list, reading it with UpdateList, and
 * offering to run the updater. DownloadFile starts an asynchronous download and runs a local event
 * loop until a download signal ends it: completion sets Completed, while a permanent error or too
 * many retries sets FGivenUp. A passing error starts the single-shot FErrorPause timer, whose
 * timeout resumes the download from the size already on disk, and any data received resets
 * ErrorCount. FWait points to the loop only while it runs.
 */
#include "update/UpdateForm.h"

#include "app/GlobalManager.h"
#include "app/MessageBox.h"
#include "app/ThemeManager.h"
#include "update/HttpFileDownload.h"
#include "update/UpdateList.h"
#include "update/UpdatePaths.h"
#include "util/Tools.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

namespace {

const QString PromptCaption = QStringLiteral("升级提示");
const QString PromptText = QStringLiteral("网上已有新版本,是否进行升级?");

} // namespace

TUpdateForm::TUpdateForm(const TGlobalManager &settings, const QString &listAddress,
                         TTimings timings)
    : FSettings(settings), FListAddress(listAddress) {
    setObjectName(QStringLiteral("UpdateForm"));
    setFont(ThemeManager::DefaultFont());
    ThemeManager::ApplyTheme(this, FSettings);

    FileDownload1 = new THttpFileDownload(this);
    FileDownload1->SetStallTimeout(timings.StallTimeout);
    // Caps the download at UpdateList::MaxSize, since only the list is fetched here.
    FileDownload1->SetSizeLimit(UpdateList::MaxSize);
    connect(FileDownload1, &THttpFileDownload::GetData, this, &TUpdateForm::FileDownload1GetData);
    connect(FileDownload1, &THttpFileDownload::Completed, this,
            &TUpdateForm::FileDownload1Completed);
    connect(FileDownload1, &THttpFileDownload::Error, this, &TUpdateForm::FileDownload1Error);

    FErrorPause.setSingleShot(true);
    FErrorPause.setInterval(timings.ErrorPause);
    connect(&FErrorPause, &QTimer::timeout, this, &TUpdateForm::RetryAfterError);
}

TUpdateForm::~TUpdateForm() = default;

bool TUpdateForm::CheckUpdate() {
    // An installed program keeps the list in its cache folder, made at the first check.
    QDir().mkpath(FSettings.Places().DownloadFolder());
    const QString localPath =
        UpdatePaths::LocalListPath(FSettings.Places().DownloadFolder(), FListAddress);
    if (!DownloadFile(FListAddress, localPath)) {
        return false;
    }
    bool found = false;
    try {
        // The version is widened to qint64 before one is added, so the sum is worked out in 64
        // bits; only a release above the running version counts.
        found = UpdateList::FileListsRelease(localPath, qint64{FSettings.AppVersion} + 1);
    } catch (...) {
        // The local copy is removed on both paths, after a throw or after a normal read.
        QFile::remove(localPath);
        throw;
    }
    QFile::remove(localPath);
    return found;
}

bool TUpdateForm::DownloadFile(const QString &address, const QString &localPath) {
    // Both flags are reset for each download, because the slots only ever set them.
    Completed = false;
    FGivenUp = false;
    QDir().mkpath(QFileInfo(localPath).absolutePath());
    // An offset of 0 starts fresh, unlike a retry, which resumes from the partial file.
    FileDownload1->Start(QUrl(address), localPath, 0);

    // The events of the download end this loop; so does the application's quitting, which
    // ends every running loop.
    QEventLoop wait;
    FWait = &wait;
    wait.exec();
    // Cleared so that a signal arriving after the loop has ended does not call quit on a loop that
    // no longer exists.
    FWait = nullptr;

    // Completed is false when the loop ended because the download was given up or the application
    // was quitting.
    if (!Completed) {
        // Given up, or the program is closing: nothing of this download goes on.
        FErrorPause.stop();
        FileDownload1->Stop();
    }
    return Completed;
}

void TUpdateForm::EndWait() {
    if (FWait != nullptr) {
        FWait->quit();
    }
}

void TUpdateForm::FileDownload1GetData() {
    // Received data resets the count, so MaxErrors counts failed attempts in a row with no
    // progress between them.
    ErrorCount = 0;
}

void TUpdateForm::FileDownload1Completed() {
    Completed = true;
    EndWait();
}

void TUpdateForm::FileDownload1Error(int code, const QString &message) {
    Q_UNUSED(message)
    if (THttpFileDownload::IsPermanent(code)) {
        // Another attempt cannot mend this one.
        ErrorCount = MaxErrors;
        FGivenUp = true;
        EndWait();
        return;
    }
    // The pause is a timer: the program goes on meanwhile.
    FErrorPause.start();
}

void TUpdateForm::RetryAfterError() {
    // The count rises before the check, so with MaxErrors = N the download restarts N-1 times
    // before giving up, provided no data arrives in between.
    ++ErrorCount;
    if (ErrorCount < MaxErrors) {
        const QString localFile = FileDownload1->CurrentLocalFile();
        // Resumes at the size of the partial file already on disk, instead of downloading again
        // from the start.
        FileDownload1->Start(FileDownload1->CurrentAddress(), localFile,
                             THttpFileDownload::LocalFileSize(localFile));
        return;
    }
    FileDownload1->Stop();
    FGivenUp = true;
    EndWait();
}

bool TUpdateForm::AskToUpdate() {
    // When the hook supplies an answer, it replaces the dialog completely.
    if (const std::optional<TMessageBoxAnswer> answer =
            TMessageBoxHook::Answer({TMessageBoxHook::TKind::Question, PromptText, {}})) {
        return answer->IsYes();
    }
    MessageBox::EchoToStandardError(PromptCaption, PromptText);
    QMessageBox box(QMessageBox::Information, PromptCaption, PromptText, QMessageBox::NoButton,
                    this);
    box.setObjectName(QStringLiteral("suiMessageDialog1"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel);
    MessageBox::MakeRoomForTitle(box);
    // Centred on the screen: the update window itself is never shown.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        box.adjustSize();
        box.move(screen->availableGeometry().center() - box.rect().center());
    }
    box.exec();
    // Only the OK button counts as yes; Escape or closing the box gives false.
    return box.clickedButton() == ok;
}

void TUpdateForm::OfferUpdate() {
    if (!AskToUpdate()) {
        return;
    }
    const QString updater = FSettings.Places().UpdaterFile();
    // Runs the updater with "open" first; when that fails, it starts the updater detached with no
    // parameters, which AutoPatch also accepts.
    if (!RunAndWait(updater, QStringLiteral("open"))) {
        // Not waited for, and its outcome not looked at.
        QProcess::startDetached(updater, {});
    }
}
