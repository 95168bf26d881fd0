/*
 * Shows a dialog naming the program that would be updated, the release recorded in its Config.ini
 * and the release after it, plus the download page address. The constructor reads that release
 * through InstalledRelease, builds a plain-text label and two buttons, and wires the open button
 * to OpenDownloadPage. OpenDownloadPage hands the stored page to the opener callback, which
 * defaults to the desktop's URL handler when none is given, and then accepts the dialog.
 */
#include "updater/UpdaterWindow.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

// A bare folder is treated as a portable application folder, so Config.ini and the program are
// both looked for directly inside appDir.
TUpdaterWindow::TUpdaterWindow(const QString &appDir, const QUrl &downloadPage, TOpenUrl openUrl)
    : TUpdaterWindow(TAppPlaces::Portable(appDir), downloadPage, std::move(openUrl)) {}

TUpdaterWindow::TUpdaterWindow(const TAppPlaces &places, const QUrl &downloadPage, TOpenUrl openUrl)
    : FDownloadPage(downloadPage), FOpenUrl(std::move(openUrl)) {
    // An empty std::function would throw when called, so a missing opener is replaced by the
    // desktop handler.
    if (!FOpenUrl) {
        FOpenUrl = [](const QUrl &url) {
            return QDesktopServices::openUrl(url);
        };
    }
    setObjectName(QStringLiteral("UpdaterWindow"));
    setWindowTitle(QStringLiteral("明心轩阅读器升级"));

    // A release of 7 shows 7 and then 8 in the label; 0 means Config.ini named no usable release
    // and the text shown is the unknown marker instead.
    const int installed = InstalledRelease(places);
    const QString release =
        installed > 0 ? QStringLiteral("%1，将升级到 %2").arg(installed).arg(installed + 1)
                      : QStringLiteral("未知");
    Details = new QLabel(QStringLiteral("将要升级的程序：%1\n已安装的版本：%2\n\n"
                                        "新版本的安装包请从下载页面获取：\n%3")
                             .arg(places.ProgramFile(), release, downloadPage.toString()),
                         this);
    // Plain text keeps a path or URL holding markup characters from being read as rich text, while
    // mouse selection lets the user copy the address.
    Details->setTextFormat(Qt::PlainText);
    Details->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *buttons = new QDialogButtonBox(this);
    OpenPageButton =
        buttons->addButton(QStringLiteral("打开下载页面"), QDialogButtonBox::AcceptRole);
    CloseButton = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    OpenPageButton->setDefault(true);
    connect(OpenPageButton, &QPushButton::clicked, this, &TUpdaterWindow::OpenDownloadPage);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Details);
    layout->addWidget(buttons);
}

int TUpdaterWindow::InstalledRelease(const QString &appDir) {
    return InstalledRelease(TAppPlaces::Portable(appDir));
}

int TUpdaterWindow::InstalledRelease(const TAppPlaces &places) {
    const QSettings config(places.ConfigFile(), QSettings::IniFormat);
    bool ok = false;
    // The value is trimmed before toInt, so " 12 " gives 12, while "abc", "1.5" or a missing key
    // fail the conversion.
    const int release =
        config.value(QStringLiteral("Main/AppVersion")).toString().trimmed().toInt(&ok);
    // A negative or zero release is reported as 0, the same as no release.
    return ok && release > 0 ? release : 0;
}

void TUpdaterWindow::OpenDownloadPage() {
    // The callback's result is not used; the dialog is accepted after the call in every case.
    FOpenUrl(FDownloadPage);
    accept();
}
