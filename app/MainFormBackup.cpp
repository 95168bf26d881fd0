// Backup and restore of the whole library from the "用户中心" menu: a copy written while the
// program runs, and a copy put in the library's place with the old library kept beside it.
#include "app/MainForm.h"

#include "app/Const.h"
#include "app/FileDialog.h"
#include "app/GlobalManager.h"
#include "app/MessageBox.h"
#include "app/ReadingHistoryForm.h"
#include "app/WaitingForm.h"
#include "store/DatabaseSetup.h"
#include "store/LibraryBackup.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

QString Native(const QString &path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Strips the "…" of a menu item for a dialog's caption.
QString Caption(const QAction *action) {
    QString text = action->text();
    text.remove(QChar(0x2026));
    return text;
}

} // namespace

void TMainForm::BackupLibraryExecute() {
    // The copy holds what is stored: the shown article's edits are saved first, or dropped.
    if (!LeaveShownArticle()) {
        return;
    }
    const QString name = Const::Message(Const::BackupDefaultName)
                             .arg(FClock().toString(QStringLiteral("yyyy-MM-dd")));
    const QString target =
        FileDialog::GetSaveFileName(this, Caption(BackupLibrary), QDir::home().filePath(name),
                                    Const::Message(Const::LibraryFileFilter), QStringLiteral("db"));
    if (target.isEmpty()) {
        return;
    }
    {
        TWaitingForm waiting(FSettings, this);
        waiting.SetMessage(Const::Message(Const::PleaseWait));
        waiting.ShowAndPaint();
        FBlockService->Backup(target);
    }
    MessageBox::Notice(this, Const::Message(Const::BackupDone, Native(target)));
}

void TMainForm::RestoreLibraryExecute() {
    // The restored library takes the place of every article shown now.
    if (!LeaveShownArticle()) {
        return;
    }
    const QString source =
        FileDialog::GetOpenFileName(this, Caption(RestoreLibrary), QDir::homePath(),
                                    Const::Message(Const::LibraryFileFilter), QStringLiteral("db"));
    if (source.isEmpty()) {
        return;
    }
    const QString library = FSettings.Places().DatabaseFile();
    // A file that is no library is refused before any question, and nothing changes.
    LibraryBackup::CheckCandidate(source, library);
    const QString keptName =
        QFileInfo(LibraryBackup::KeptName(library, QDateTime::currentDateTime())).fileName();
    if (!MessageBox::Ask(this,
                         Const::Message(Const::RestoreQuestion).arg(Native(source), keptName))) {
        return;
    }
    QString kept;
    {
        TWaitingForm waiting(FSettings, this);
        waiting.SetMessage(Const::Message(Const::PleaseWait));
        waiting.ShowAndPaint();
        kept = FBlockService->Restore(source);
    }
    BuildSearchIndexIfMissing();
    RefreshTree();
    ShowLibrarySummary();
    if (FReadingHistoryForm != nullptr) {
        FReadingHistoryForm->Reload();
    }
    int articles = 0;
    for (const auto &book : *FBooks) {
        articles += static_cast<int>(book.Item->Articles.Count());
    }
    QString done = Const::Message(Const::RestoreDone).arg(FBooks->Count()).arg(articles);
    if (!kept.isEmpty()) {
        done += QLatin1Char('\n') + Const::Message(Const::RestoreKept, Native(kept));
    }
    MessageBox::Notice(this, done);
}
