// The main window's size, place, maximized state and splitter, kept in [Window] of Config.ini
// from one run to the next, and brought back onto a screen when they lie off every one.
#include "app/GlobalManager.h"
#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "app/WindowPlacement.h"
#include "support/StoreFixture.h"

#include <QScreen>
#include <QSplitter>
#include <QtTest>

namespace {

// The file's lines but the two scrambled ones, whose bytes change with every save.
QList<QByteArray> UnscrambledLines(const QByteArray &file) {
    // The lines keep their trailing '\r', and the piece after the file's final '\n' comes last as
    // an empty entry, which the expected list in the round-trip test relies on.
    QList<QByteArray> lines;
    for (const QByteArray &line : file.split('\n')) {
        if (!line.startsWith("BlockConfig=") && !line.startsWith("FlashConfig=")) {
            lines.append(line);
        }
    }
    return lines;
}

// Compares placements against the part of the window's current screen that Qt leaves free of
// panels and docks.
QRect AvailableArea(const QWidget &window) {
    return window.screen()->availableGeometry();
}

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and cleanup after it, so the hook is installed
    // for every test.
    void init() { TMessageBoxHook::Install(); }
    void cleanup() { TMessageBoxHook::Uninstall(); }

    void ontoScreen_data();
    void ontoScreen();
    void placementComesBackInTheNextRun_data();
    void placementComesBackInTheNextRun();
    void placementOffEveryScreenIsBroughtBack();
    void unreadableSectionOpensAsTheFirstStart_data();
    void unreadableSectionOpensAsTheFirstStart();
};

// Each row traces the clamp by hand: with one 1280x800 area, x=5000 width 600 becomes
// 1280-600=680, and y=600 height 400 becomes 800-400=400.
void TestWindowPlacement::ontoScreen_data() {
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QRect>("placed");
    const QList<QRect> one{QRect(0, 0, 1280, 800)};
    const QList<QRect> two{QRect(0, 0, 1280, 800), QRect(1280, 0, 1024, 768)};
    QTest::newRow("whole on a screen: unchanged")
        << one << QRect(100, 120, 600, 400) << QRect(100, 120, 600, 400);
    QTest::newRow("right of every screen: moved in")
        << one << QRect(5000, 100, 600, 400) << QRect(680, 100, 600, 400);
    QTest::newRow("above and left of every screen: moved in")
        << one << QRect(-900, -700, 600, 400) << QRect(0, 0, 600, 400);
    QTest::newRow("partly below the screen: moved up")
        << one << QRect(300, 600, 600, 400) << QRect(300, 400, 600, 400);
    QTest::newRow("larger than the screen: fitted")
        << one << QRect(-10, -10, 2000, 1000) << QRect(0, 0, 1280, 800);
    // The window spans 1000..1600, so 280 pixels are on the first area and 320 on the second; the
    // larger share picks the second area, and x becomes 1280.
    QTest::newRow("mostly on the second screen: onto it")
        << two << QRect(1000, 100, 600, 400) << QRect(1280, 100, 600, 400);
    QTest::newRow("whole on the second screen: unchanged")
        << two << QRect(1400, 50, 600, 400) << QRect(1400, 50, 600, 400);
    QTest::newRow("the second screen unplugged: onto the one left")
        << one << QRect(1400, 50, 600, 400) << QRect(680, 50, 600, 400);
    // The nearer area is 1280..2304 by 0..768, so the window is pushed to 2304-600=1704 and
    // 768-400=368.
    QTest::newRow("off both, nearer the second: onto it")
        << two << QRect(4000, 2000, 600, 400) << QRect(1704, 368, 600, 400);
    // With no areas there is nothing to clamp to, so the geometry passes through as given.
    QTest::newRow("no screen at all: unchanged")
        << QList<QRect>{} << QRect(5000, 100, 600, 400) << QRect(5000, 100, 600, 400);
}

void TestWindowPlacement::ontoScreen() {
    QFETCH(QList<QRect>, areas);
    QFETCH(QRect, geometry);
    QFETCH(QRect, placed);
    QCOMPARE(WindowPlacement::OntoScreen(geometry, areas), placed);
}

void TestWindowPlacement::placementComesBackInTheNextRun_data() {
    QTest::addColumn<bool>("maximized");
    QTest::newRow("a window of its own size") << false;
    QTest::newRow("maximized") << true;
}

void TestWindowPlacement::placementComesBackInTheNextRun() {
    QFETCH(bool, maximized);
    TStoreFixture store;
    QList<QByteArray> before;
    QRect normal;
    int treeWidth = 0;
    {
        TMainForm form(store.Settings());
        form.show();
        // With no [Window] section yet, the form opens maximized; the file read next is the
        // baseline that the saved section must extend.
        QVERIFY(form.isMaximized()); // the first start
        before = UnscrambledLines(store.Folder().ReadFile(QStringLiteral("Config.ini")));
        QVERIFY(!before.contains("[Window]\r"));
        form.showNormal();
        const QRect area = AvailableArea(form);
        // The window is inset 5 and 30 pixels from the free area's corner and is 10 pixels
        // narrower, so it fits on the current screen and OntoScreen leaves it unmoved.
        normal = QRect(area.topLeft() + QPoint(5, 30), QSize(area.width() - 10, 420));
        form.setGeometry(normal);
        const QList<int> sizes = form.RzSplitter1->sizes();
        // The two panes keep their combined width, and the tree pane is set to 220.
        form.RzSplitter1->setSizes({220, sizes.value(0) + sizes.value(1) - 220});
        treeWidth = form.RzSplitter1->sizes().value(0);
        QCOMPARE(treeWidth, 220);
        // Maximizing after setting the normal geometry checks that the saved Left/Top/Width/Height
        // are the normal ones, not the maximized ones.
        if (maximized) {
            form.showMaximized();
        }
        // The form is destroyed at the end of this block, and the test then expects Config.ini to
        // hold the [Window] section.
        QCOMPARE(form.isMaximized(), maximized);
    }
    // Only the new section is added; every section and key that was there stays as it was.
    const QList<QByteArray> window{"[Window]\r",
                                   "Left=" + QByteArray::number(normal.x()) + '\r',
                                   "Top=" + QByteArray::number(normal.y()) + '\r',
                                   "Width=" + QByteArray::number(normal.width()) + '\r',
                                   "Height=420\r",
                                   QByteArray(maximized ? "Maximized=1\r" : "Maximized=0\r"),
                                   "TreeWidth=" + QByteArray::number(treeWidth) + '\r'};
    // The new section goes at the end, before the file's last line break.
    const QList<QByteArray> expected =
        before.mid(0, before.size() - 1) + window + before.mid(before.size() - 1);
    QCOMPARE(UnscrambledLines(store.Folder().ReadFile(QStringLiteral("Config.ini"))), expected);

    // The second manager and form read the same folder, as a fresh run of the program would.
    TGlobalManager next(store.AppDir());
    TMainForm form(next);
    form.show();
    QCOMPARE(form.isMaximized(), maximized);
    if (maximized) {
        // The normal geometry of a maximized window is only observable after leaving the maximized
        // state.
        form.showNormal();
    }
    QCOMPARE(form.geometry(), normal);
    // QTRY_COMPARE retries while processing events, so the check waits until the splitter has
    // applied the restored width.
    QTRY_COMPARE(form.RzSplitter1->sizes().value(0), treeWidth);
}

void TestWindowPlacement::placementOffEveryScreenIsBroughtBack() {
    TStoreFixture store;
    // Left=40000 and Top=-30000 lie off any plausible screen, so the form has to be moved back
    // onto one.
    store.Folder().WriteFile(QStringLiteral("Config.ini"), "[Window]\r\n"
                                                           "Left=40000\r\n"
                                                           "Top=-30000\r\n"
                                                           "Width=790\r\n"
                                                           "Height=300\r\n"
                                                           "Maximized=0\r\n"
                                                           "TreeWidth=220\r\n");
    TGlobalManager settings(store.AppDir());
    TMainForm form(settings);
    form.show();
    QVERIFY(!form.isMaximized());
    // Only the position is changed: the stored 790x300 size is kept.
    QCOMPARE(form.size(), QSize(790, 300));
    // The message shows where the window landed if it is not inside the free area.
    QVERIFY2(AvailableArea(form).contains(form.geometry()),
             qPrintable(QStringLiteral("%1,%2").arg(form.x()).arg(form.y())));
    QTRY_COMPARE(form.RzSplitter1->sizes().value(0), 220);
}

void TestWindowPlacement::unreadableSectionOpensAsTheFirstStart_data() {
    QTest::addColumn<QByteArray>("section");
    // Each row is a section that cannot give a usable geometry: Width and Height missing, a zero
    // Width, or text where numbers should be.
    QTest::newRow("no size") << QByteArray("[Window]\r\nLeft=10\r\nTop=10\r\nMaximized=0\r\n");
    QTest::newRow("a size of nothing")
        << QByteArray("[Window]\r\nLeft=10\r\nTop=10\r\nWidth=0\r\nHeight=300\r\nMaximized=0\r\n");
    QTest::newRow("words for numbers")
        << QByteArray("[Window]\r\nLeft=a\r\nTop=b\r\nWidth=c\r\nHeight=d\r\nMaximized=0\r\n");
}

void TestWindowPlacement::unreadableSectionOpensAsTheFirstStart() {
    QFETCH(QByteArray, section);
    TStoreFixture store;
    store.Folder().WriteFile(QStringLiteral("Config.ini"), section);
    TGlobalManager settings(store.AppDir());
    // Such a section loads as no placement at all, rather than as a partial one.
    QVERIFY(!settings.Window.has_value());
    TMainForm form(settings);
    form.show();
    // With no placement, the form behaves as on the first start and opens maximized.
    QVERIFY(form.isMaximized());
}

QTEST_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"
