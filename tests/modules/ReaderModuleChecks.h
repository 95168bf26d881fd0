#pragma once

// Checks that both reading windows' tests share: their buttons, and each module loaded from
// the application folder as the program loads it and driven through the reader contract.
#include "reading/ReaderService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLibrary>
#include <QTimer>
#include <QtTest>

// Clicks the window's button of that caption; the test fails when there is none.
inline void ClickButton(QWidget *window, const QString &caption) {
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->text() == caption) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button ") + caption));
}

// A reader module as the contract sees it.
struct TReaderModule {
    QString BaseName;           // "LinePacer": libLinePacer.so in MX_DIST_DIR
    const char *Interface;      // the interface it answers to
    const char *OtherInterface; // the other method's, which it refuses
    QString DefaultConfig;      // its default configuration element
    QString WindowName;         // the object name of its reading window
};

// The module answers only its own interface, refuses null arguments, reads modally (↑ then
// Esc reach its window), hands back the changed pace, leaves no window behind, frees its
// service at the last Release and unloads.
inline void CheckModuleThroughTheContract(const TReaderModule &expected,
                                          const TArticleDTOList &articles) {
    QLibrary module(qEnvironmentVariable("MX_DIST_DIR") + u'/' + expected.BaseName);
    QVERIFY2(module.load(), qPrintable(module.errorString()));
    const auto getInstance =
        reinterpret_cast<TGetReaderInstance>(module.resolve(ReaderEntryPointName));
    QVERIFY(getInstance != nullptr);
    IReaderService *service = getInstance(qApp, QGuiApplication::primaryScreen());
    void *other = &module;
    QVERIFY(!service->QueryInterface(expected.OtherInterface, &other));
    QVERIFY(other == nullptr);
    QVERIFY(!service->QueryInterface(nullptr, &other));
    QVERIFY(!service->QueryInterface(expected.Interface, nullptr));
    QVERIFY(service->QueryInterface(expected.Interface, &other));
    QCOMPARE(other, static_cast<void *>(service));
    QCOMPARE(service->Release(), 1);

    // The reading is modal: keys go to it while RunReading runs.
    QWidget *seen = nullptr;
    QTimer::singleShot(300, [&seen] {
        seen = QApplication::activeModalWidget();
        if (seen != nullptr) {
            QTest::keyClick(seen, Qt::Key_Up);
            QTest::keyClick(seen, Qt::Key_Escape);
        }
    });
    service->RunReading(articles, expected.DefaultConfig, 1, 1);
    QVERIFY(seen != nullptr);
    QCOMPARE(service->GetConfig(),
             QString(expected.DefaultConfig).replace("rate=\"0\"", "rate=\"1\""));
    // Nothing of the reading is left once RunReading has returned.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        QVERIFY(window->objectName() != expected.WindowName);
    }
    QCOMPARE(service->Release(), 0);
    QVERIFY(module.unload());
}
