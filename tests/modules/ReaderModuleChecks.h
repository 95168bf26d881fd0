#pragma once

// What both reading windows' tests share: their articles, their buttons, and each module
// loaded from the application folder as the program loads it and driven through the reader
// contract.
#include "reading/ReaderService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLibrary>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

inline TArticleDTO Article(const char *title, const char *author, const QStringList &lines) {
    TArticleDTO article;
    article.Title = QString::fromUtf8(title);
    article.Author = QString::fromUtf8(author);
    article.Lines = lines;
    return article;
}

// Prose, a poem of long lines and one without an author.
inline const TArticleDTOList ThreeArticles{
    Article("背影", "朱自清",
            {"　　我与父亲不相见已二年余了，我最不能忘记的是他的背影。",
             "　　那年冬天，祖母死了，父亲的差使也交卸了，正是祸不单行的日子。",
             "　　我从北京到徐州，打算跟着父亲奔丧回家。"}),
    Article("将进酒", "李白",
            {"君不见黄河之水天上来，奔流到海不复回。", "君不见高堂明镜悲白发，朝如青丝暮成雪。",
             "人生得意须尽欢，莫使金樽空对月。", "天生我材必有用，千金散尽还复来。"}),
    Article("静夜思", "", {"床前明月光，疑是地上霜。", "举头望明月，低头思故乡。"}),
};

// The configuration element with one attribute changed ("name=value"); empty: as it is.
inline QString WithAttribute(QString element, const QString &changed) {
    if (!changed.isEmpty()) {
        const QString name = changed.section(u'=', 0, 0);
        const QRegularExpression attribute(QStringLiteral(" %1=\"[^\"]*\"").arg(name));
        element.replace(attribute,
                        QStringLiteral(" %1=\"%2\"").arg(name, changed.section(u'=', 1)));
    }
    return element;
}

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

// The captions of the buttons the window offers now (those on screen).
inline QStringList OfferedButtons(QWidget *window) {
    QStringList captions;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->isVisible()) {
            captions.append(button->text());
        }
    }
    return captions;
}

// The articles of a reading of `count`, taken from ThreeArticles in turn.
inline TArticleDTOList ArticlesOf(int count) {
    TArticleDTOList articles;
    for (int i = 0; i < count; ++i) {
        articles.append(ThreeArticles.at(i % ThreeArticles.size()));
    }
    return articles;
}

// 全屏 fills the screen, F11 leaves it again, and 结束 closes the window.
inline void CheckFullScreenThenEnd(QWidget *window) {
    ClickButton(window, QStringLiteral("全屏"));
    QTRY_VERIFY(window->windowState().testFlag(Qt::WindowFullScreen));
    QTest::keyClick(window, Qt::Key_F11);
    QTRY_VERIFY(!window->windowState().testFlag(Qt::WindowFullScreen));
    ClickButton(window, QStringLiteral("结束"));
    QVERIFY(!window->isVisible());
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

// What each key does at the end of an article, the same in both reading windows: the article
// and step it leads to, and whether the result still shows, paused.
inline void AddArticleEndKeyRows() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("article"); // read to its end
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("after");  // the article then
    QTest::addColumn<int>("step");   // its step (-1: the last)
    QTest::addColumn<bool>("ended"); // the result still shows
    QTest::addColumn<bool>("paused");
    QTest::newRow("Space: the next") << 3 << 0 << int(Qt::Key_Space) << 1 << 0 << false << false;
    QTest::newRow("PgDn: the next") << 3 << 1 << int(Qt::Key_PageDown) << 2 << 0 << false << false;
    QTest::newRow("→: the next") << 3 << 0 << int(Qt::Key_Right) << 1 << 0 << false << false;
    QTest::newRow("PgUp: the one before")
        << 3 << 1 << int(Qt::Key_PageUp) << 0 << 0 << false << false;
    QTest::newRow("Home: this one again")
        << 3 << 1 << int(Qt::Key_Home) << 1 << 0 << false << false;
    QTest::newRow("←: its last step, waiting")
        << 3 << 1 << int(Qt::Key_Left) << 1 << -1 << false << true;
    QTest::newRow("Space at the last: stays")
        << 3 << 2 << int(Qt::Key_Space) << 2 << -1 << true << true;
    QTest::newRow("PgDn at the last: stays")
        << 3 << 2 << int(Qt::Key_PageDown) << 2 << -1 << true << true;
    QTest::newRow("PgUp with one article: stays")
        << 1 << 0 << int(Qt::Key_PageUp) << 0 << -1 << true << true;
    QTest::newRow("Home with one article: again")
        << 1 << 0 << int(Qt::Key_Home) << 0 << 0 << false << false;
}

// What an article's end shows, the same in both reading windows: the heading and the keys
// that lead on, for one article and for each place among three.
inline void AddArticleEndResultRows() {
    QTest::addColumn<int>("count");   // articles in the reading
    QTest::addColumn<int>("article"); // the one read to its end
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("keys");
    QTest::newRow("the only article") << 1 << 0 << "全部读完"
                                      << "Home 重读本篇　Esc 结束";
    QTest::newRow("the first of three") << 3 << 0 << "本篇读完"
                                        << "空格或 PgDn 下一篇　Home 重读本篇　Esc 结束";
    QTest::newRow("the middle of three")
        << 3 << 1 << "本篇读完"
        << "空格或 PgDn 下一篇　PgUp 上一篇　Home 重读本篇　Esc 结束";
    QTest::newRow("the last of three") << 3 << 2 << "全部读完"
                                       << "PgUp 上一篇　Home 重读本篇　Esc 结束";
}

// The summary of the whole reading at the last article's end, the same in both windows.
inline void AddWholeReadingRows() {
    QTest::addColumn<bool>("skipSecond"); // PgDn halfway through the second article
    QTest::addColumn<QString>("articles");
    QTest::newRow("all read") << false << "本次读完 3 篇　";
    QTest::newRow("one passed over") << true << "本次读完 2 篇（共 3 篇）　";
}

// The article buttons of a reading window: 上一篇 and 下一篇 offered only where there is an
// article to go to, and each going there. `single` reads one article, `three` ThreeArticles
// from the first.
template <typename TWindow> void CheckArticleButtons(TWindow *single, TWindow *three) {
    const QString previous = QStringLiteral("◀ 上一篇");
    const QString next = QStringLiteral("下一篇 ▶");
    QVERIFY(!OfferedButtons(single).contains(previous));
    QVERIFY(!OfferedButtons(single).contains(next));

    const auto offered = [three](const QString &caption) {
        return OfferedButtons(three).contains(caption);
    };
    QVERIFY(!offered(previous));
    QVERIFY(offered(next));
    ClickButton(three, next);
    QCOMPARE(three->ArticleIndex(), 1);
    QVERIFY(offered(previous) && offered(next));
    ClickButton(three, next);
    QCOMPARE(three->ArticleIndex(), 2);
    QVERIFY(offered(previous));
    QVERIFY(!offered(next));
    ClickButton(three, previous);
    QCOMPARE(three->ArticleIndex(), 1);
}

// The places at which every button offered at an article's end must change something.
inline void AddArticleEndButtonRows() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("article");
    QTest::newRow("one article") << 1 << 0;
    QTest::newRow("first of three") << 3 << 0;
    QTest::newRow("last of three") << 3 << 2;
}
