// The entry point: the settings first, then the application object and the main window;
// the window goes before the settings, which write Config.ini once more when they go.
#include "app/Addresses.h"
#include "app/Application.h"
#include "app/FirstPaint.h"
#include "app/GlobalManager.h"
#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "app/Pictures.h"
#include "app/ThemeManager.h"
#include "update/UpdateListAddress.h"

#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <exception>

namespace {

// Qt's own dialog texts (file dialogs, standard buttons) in Chinese, when the translation
// is installed.
void LoadQtTranslation(QApplication &app) {
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
}

} // namespace

int main(int argc, char *argv[]) {
    QElapsedTimer startClock;
    startClock.start();

    // Portable beside the executable, or installed with the user's files in the XDG folders;
    // known before the application object exists.
    TGlobalManager settings(TAppPlaces::OfRunningProgram());

    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("mxreader"));
    TApplication::setApplicationDisplayName(QStringLiteral("明心轩阅读器"));
    TApplication::setFont(ThemeManager::DefaultFont());
    TApplication::setWindowIcon(Pictures::AppIcon());
    LoadQtTranslation(app);
    // The background update check of the main window fetches the build's address.
    UpdateListAddress::Set(QString::fromUtf8(Addresses::UpdateList));

    try {
        TMainForm form(settings);
        // The window paints first and reads the library right after.
        form.SetFillAfterFirstPaint(true);
        // Start-up measurement for development: with MX_REPORT_STARTUP=1 the time from the
        // first statement of main to the first painted window, and to the tree filled and
        // ready for the user, goes to stderr; with MX_QUIT_AFTER_SHOW=1 the program then ends.
        const bool report = qEnvironmentVariableIntValue("MX_REPORT_STARTUP") == 1;
        const bool quit = qEnvironmentVariableIntValue("MX_QUIT_AFTER_SHOW") == 1;
        if (report) {
            AfterFirstPaint(&form, [&startClock] {
                std::fprintf(stderr, "startup: %lld ms\n",
                             static_cast<long long>(startClock.elapsed()));
            });
        }
        if (report || quit) {
            QObject::connect(&form, &TMainForm::LibraryFilled, &form,
                             [&form, &startClock, report, quit] {
                                 // Once the events queued by the fill are handled: the tree answers
                                 // from here.
                                 QTimer::singleShot(0, &form, [&form, &startClock, report, quit] {
                                     if (report) {
                                         std::fprintf(stderr, "tree usable: %lld ms\n",
                                                      static_cast<long long>(startClock.elapsed()));
                                     }
                                     if (quit) {
                                         form.close();
                                     }
                                 });
                             });
        }
        form.show();
        return TApplication::exec();
    } catch (const std::exception &error) {
        // Only a window that cannot even be built ends up here.
        MessageBox::Error(nullptr, QString::fromUtf8(error.what()),
                          QStringLiteral("程序无法启动。"));
        return 1;
    }
}
