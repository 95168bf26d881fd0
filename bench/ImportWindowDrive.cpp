// mx_import_drive: opens the batch import window on the library of an application folder,
// imports a folder as a user would (types the folder, presses "开始导入") and takes pictures
// of the screen on the way, for looking at the window under a virtual display.
//
//   mx_import_drive APP_DIR FOLDER BOOK SHOT_PREFIX
//
// APP_DIR is an application folder (a copy of the build's dist/ folder: themes, the text
// loader). Pictures: SHOT_PREFIX-open.png (the window as it opens, with the corner notice),
// SHOT_PREFIX-done.png (the screen when "导入结束！" shows), SHOT_PREFIX-window.png (the
// window alone at that moment) and SHOT_PREFIX-failed.png (the window with its log scrolled
// to the first failed row). The notice box is then closed and the program ends.
#include "app/GlobalManager.h"
#include "store/BlockServiceImpl.h"
#include "store/DatabaseSetup.h"
#include "textimport/FileLoaderForm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

namespace {

// When the window has been painted and the corner notice has faded in.
constexpr int OpenShotMs = 1500;
// A short pause before each picture so the last repaint is on the screen.
constexpr int SettleMs = 400;

bool SaveScreen(const QString &path) {
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr && screen->grabWindow(0).save(path);
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: mx_import_drive APP_DIR FOLDER BOOK SHOT_PREFIX\n");
        return 2;
    }
    const QString appDir = args.at(1);
    const QString shots = args.at(4);
    TGlobalManager settings(appDir);
    CreateDatabaseIfMissing(DatabasePath(appDir));
    const auto service = std::make_shared<TBlockServiceImpl>(DatabasePath(appDir), settings);

    TFileLoaderForm form(settings);
    form.SetService(service);
    form.SetDirName(args.at(3));
    int failures = 0;

    QTimer::singleShot(OpenShotMs, &form, [&] {
        failures += SaveScreen(shots + QStringLiteral("-open.png")) ? 0 : 1;
        form.EdtFileName->setText(args.at(2));
        form.suiButton2->click(); // returns when the run and its notice are over
    });
    // Waits for the notice box at the end of the run, pictures it, then closes it.
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, &form, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        watch.stop();
        QTimer::singleShot(SettleMs, box, [&, box] {
            failures += SaveScreen(shots + QStringLiteral("-done.png")) ? 0 : 1;
            failures += form.grab().save(shots + QStringLiteral("-window.png")) ? 0 : 1;
            box->accept();
            // The window once more, its log scrolled to the first failed row.
            for (int i = 0; i < form.RzListView1->topLevelItemCount(); ++i) {
                QTreeWidgetItem *row = form.RzListView1->topLevelItem(i);
                if (row->data(0, Qt::UserRole).toInt() == 1) {
                    form.RzListView1->scrollToItem(row, QAbstractItemView::PositionAtCenter);
                    break;
                }
            }
            failures += form.grab().save(shots + QStringLiteral("-failed.png")) ? 0 : 1;
        });
    });
    watch.start();
    form.exec();
    std::printf("rows: %d, status: %s\n", form.RzListView1->topLevelItemCount(),
                qPrintable(form.RzPanel1->text()));
    return failures == 0 ? 0 : 1;
}
