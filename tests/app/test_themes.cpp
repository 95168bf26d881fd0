// The shipped themes: each loads without a style-sheet warning on every kind of control the
// program shows, each styles every kind of control, each is legible, and they look distinct.
#include "app/AboutForm.h"
#include "app/Application.h"
#include "app/GlobalManager.h"
#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "app/ScrollingText.h"
#include "app/ThemeManager.h"
#include "app/WaitingForm.h"
#include "modules/PacerKit/PaceScale.h"
#include "packages/ZipBuildForm.h"
#include "support/StoreFixture.h"
#include "textimport/FileLoaderForm.h"
#include "update/UpdateForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The five theme files under test. shipped_data makes one row per name, and distinctLooks indexes
// this list in step with its samples, so a failure names the two themes by position here.
const QStringList ShippedThemes = {QStringLiteral("xpsilver.sui"), QStringLiteral("xpblue.sui"),
                                   QStringLiteral("xpolive.sui"), QStringLiteral("midnight.sui"),
                                   QStringLiteral("highcontrast.sui")};

QString SourceTheme(const QString &name) {
    // The theme is read from the source tree named by MX_SOURCE_DIR, not from the copy
    // TThemedShell puts in its store folder. So these checks look at the files as shipped.
    return qEnvironmentVariable("MX_SOURCE_DIR") + QStringLiteral("/themes/") + name;
}

// Collects every warning the toolkit writes while it is alive.
class TWarningCatcher {
public:
    // The shared list is emptied first, so a catcher never reports what an earlier one saw. The
    // handler replaced here is kept twice: in the member, to put it back on destruction, and in
    // the static, because Handle is a plain function with no object to reach.
    TWarningCatcher() {
        Caught().clear();
        FPrevious = qInstallMessageHandler(&Handle);
        Previous() = FPrevious;
    }
    // Puts back the handler that was in place when this catcher was made.
    ~TWarningCatcher() { qInstallMessageHandler(FPrevious); }
    TWarningCatcher(const TWarningCatcher &) = delete;
    TWarningCatcher &operator=(const TWarningCatcher &) = delete;

    // Returns a copy, so messages that arrive later leave a list already taken unchanged.
    QStringList Warnings() const { return Caught(); }

private:
    // Function-local statics, because Handle is installed as a bare function pointer and can only
    // reach static state.
    static QStringList &Caught() {
        static QStringList caught;
        return caught;
    }
    static QtMessageHandler &Previous() {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
    // Only warnings and critical messages are kept, and debug and info messages pass unrecorded.
    // Every message, kept or not, still goes on to the previous handler, so the test log shows it
    // as before.
    static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        // The headless platform says what it cannot do (raise a window, grab the keyboard);
        // that is no fault of a theme.
        const bool platformNotice = text.startsWith(QLatin1String("This plugin does not support"));
        if ((type == QtWarningMsg || type == QtCriticalMsg) && !platformNotice) {
            Caught().append(text);
        }
        if (Previous() != nullptr) {
            Previous()(type, context, text);
        }
    }

    QtMessageHandler FPrevious = nullptr;
};

// A window with every kind of control that the program's other windows show: check boxes,
// radio buttons, group boxes, combo boxes, spin boxes, sliders, progress bars, the report
// list with its columns, a plain list, buttons and edits.
class TSpecimen : public QDialog {
public:
    // Each control is put into a state that brings a different style rule into play: editable and
    // plain combo boxes, checked, partial and disabled check boxes, a default and a disabled
    // button, a filled and a busy progress bar, and a sortable report list with alternating rows.
    // Every widget has the dialog as its parent, so the dialog deletes them.
    TSpecimen() {
        setObjectName(QStringLiteral("Specimen"));
        auto *layout = new QVBoxLayout(this);

        auto *group = new QGroupBox(QStringLiteral("导入设置"), this);
        auto *groupLayout = new QVBoxLayout(group);
        Folder = new QLineEdit(QStringLiteral("/home/读者/文章"), group);
        Books = new QComboBox(group);
        Books->addItems({QStringLiteral("唐诗"), QStringLiteral("宋词")});
        // An editable combo box draws an inner line edit. Methods stays non-editable, so both
        // forms are drawn.
        Books->setEditable(true);
        Methods = new QComboBox(group);
        Methods->addItems({QStringLiteral("线式阅读"), QStringLiteral("止移跟读")});
        auto *ticked = new QCheckBox(QStringLiteral("覆盖同名文章"), group);
        ticked->setChecked(true);
        auto *partial = new QCheckBox(QStringLiteral("部分"), group);
        partial->setTristate(true);
        partial->setCheckState(Qt::PartiallyChecked);
        auto *off = new QCheckBox(QStringLiteral("不选"), group);
        off->setEnabled(false);
        auto *radio = new QRadioButton(QStringLiteral("横排"), group);
        radio->setChecked(true);
        auto *radio2 = new QRadioButton(QStringLiteral("竖排"), group);
        auto *pace = new QSpinBox(group);
        pace->setRange(0, 60);
        auto *slider = new QSlider(Qt::Horizontal, group);
        slider->setRange(0, 60);
        slider->setValue(20);
        for (QWidget *control : std::initializer_list<QWidget *>{
                 Folder, Books, Methods, ticked, partial, off, radio, radio2, pace, slider}) {
            groupLayout->addWidget(control);
        }
        auto *checkable = new QGroupBox(QStringLiteral("可选组"), this);
        checkable->setCheckable(true);
        // The layout installs itself on the group box; its pointer is not kept, so layout()
        // fetches it on the next line.
        new QVBoxLayout(checkable);
        checkable->layout()->addWidget(new QLabel(QStringLiteral("说明文字"), checkable));

        Progress = new QProgressBar(this);
        Progress->setRange(0, 100);
        Progress->setValue(42);
        auto *busy = new QProgressBar(this);
        // A range of 0 to 0 draws the busy bar, which has no value.
        busy->setRange(0, 0);

        Report = new QTreeWidget(this);
        Report->setColumnCount(3);
        Report->setHeaderLabels(
            {QStringLiteral("文件"), QStringLiteral("字数"), QStringLiteral("结果")});
        Report->setRootIsDecorated(false);
        Report->setAlternatingRowColors(true);
        Report->setSortingEnabled(true);
        // i % 3 == 0 checks rows 0, 3, 6 … 39, so 14 of the 40 rows are checked, and both
        // indicator states are drawn. The word counts run from 0 to 39000.
        for (int i = 0; i < 40; ++i) {
            auto *row =
                new QTreeWidgetItem(Report, {QStringLiteral("第%1篇.txt").arg(i),
                                             QString::number(i * 1000), QStringLiteral("已导入")});
            row->setCheckState(0, i % 3 == 0 ? Qt::Checked : Qt::Unchecked);
        }
        // Row 1, not row 0, is made current, so a current row is drawn apart from the first one.
        Report->setCurrentItem(Report->topLevelItem(1));
        List = new QListWidget(this);
        List->addItems({QStringLiteral("第一篇"), QStringLiteral("第二篇")});
        List->setCurrentRow(0);

        auto *buttons = new QHBoxLayout;
        auto *start = new QPushButton(QStringLiteral("开始导入"), this);
        start->setDefault(true);
        auto *disabled = new QPushButton(QStringLiteral("取消"), this);
        disabled->setEnabled(false);
        buttons->addWidget(start);
        buttons->addWidget(disabled);
        auto *text = new QPlainTextEdit(QString(QStringLiteral("正文\n")).repeated(40), this);

        layout->addWidget(group);
        layout->addWidget(checkable);
        layout->addWidget(Progress);
        layout->addWidget(busy);
        // The stretch factor of 1 gives the report list the spare height of the 520×900 dialog.
        layout->addWidget(Report, 1);
        layout->addWidget(List);
        layout->addWidget(text);
        layout->addLayout(buttons);
        resize(520, 900);
    }

    // Controls the tests reach after construction: Folder gets focus, Methods is popped up and
    // checked for contrast, and Report and List are checked for contrast.
    QLineEdit *Folder = nullptr;
    QComboBox *Books = nullptr;
    QComboBox *Methods = nullptr;
    QProgressBar *Progress = nullptr;
    QTreeWidget *Report = nullptr;
    QListWidget *List = nullptr;
};

// The selectors of a style sheet, comments left out.
QString Selectors(const QString &sheet) {
    QString rules = sheet;
    rules.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"),
                                    QRegularExpression::DotMatchesEverythingOption));
    rules.remove(QRegularExpression(QStringLiteral("\\{[^}]*\\}")));
    return rules;
}

// Relative luminance and contrast ratio of two colours (WCAG).
double Luminance(const QColor &colour) {
    // Turns an sRGB channel in 0..1 into linear light. Because the three weights add up to 1,
    // white gives 1 and black gives 0.
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The ratio is the same in either order. It runs from 1 for equal colours to 21 for black on
// white: (1 + 0.05) / (0 + 0.05).
double Contrast(const QColor &a, const QColor &b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The weakest contrast of any text of a formatted page against the page's ground.
double WeakestPageContrast(const QTextBrowser *view) {
    // The ground is always the palette's Base; background colours set in a character format are
    // not looked at. A fragment's colour is its own foreground brush if it sets one, or else the
    // palette's Link for anchors and Text for other text. The start value of 100 is above the
    // highest possible ratio of 21, so any fragment lowers it; a page with no fragments returns
    // 100.
    const QPalette &colours = view->palette();
    const QColor ground = colours.color(QPalette::Base);
    double weakest = 100;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            QColor text = colours.color(format.isAnchor() ? QPalette::Link : QPalette::Text);
            if (format.foreground().style() != Qt::NoBrush) {
                text = format.foreground().color();
            }
            weakest = std::min(weakest, Contrast(text, ground));
        }
    }
    return weakest;
}

// The main window on a small library, in the given theme.
class TThemedShell {
public:
    // The message box hook goes in before the window is built and comes out after it is destroyed.
    // The themes are copied into the store folder, and ThemeFile points at the copy. The library
    // has two books and three articles, the last one 60 lines long.
    explicit TThemedShell(const QString &theme) {
        TMessageBoxHook::Install();
        Store.Folder().CopyThemes();
        Store.InsertArticle(
            QStringLiteral("唐诗三百首"), QStringLiteral("静夜思"),
            QStringLiteral("床前明月光，疑是地上霜。\r\n举头望明月，低头思故乡。\r\n"));
        Store.InsertArticle(QStringLiteral("唐诗三百首"), QStringLiteral("春晓"),
                            QStringLiteral("春眠不觉晓，处处闻啼鸟。\r\n"));
        Store.InsertArticle(
            QStringLiteral("快速阅读入门"), QStringLiteral("第一课 视幅"),
            QString(QStringLiteral("扩大视幅，一眼看到更多的字。\r\n")).repeated(60));
        Store.Settings().ThemeFile = Store.Folder().FilePath(QStringLiteral("themes/") + theme);
        Form = std::make_unique<TMainForm>(Store.Settings());
        Form->resize(1180, 720);
        Form->showNormal();
        // Set again after showing, so the window is 1180×720 once shown as well as before.
        Form->resize(1180, 720);
    }
    ~TThemedShell() {
        // The form goes before the hook, so anything shown while it closes still reaches the hook.
        // Store, a member, is destroyed after this body, after the form.
        Form.reset();
        TMessageBoxHook::Uninstall();
    }
    TThemedShell(const TThemedShell &) = delete;
    TThemedShell &operator=(const TThemedShell &) = delete;

    // Opens the first article of the first book, as a click in the tree does.
    void OpenArticle() const {
        // Expects the root and a first book with at least one article. The article is checked
        // before it is made current; loadsWithoutWarnings expects BlockPage to be showing
        // afterwards.
        QTreeWidgetItem *root = Form->RzCheckTree1->topLevelItem(0);
        root->setExpanded(true);
        QTreeWidgetItem *book = root->child(0);
        book->setExpanded(true);
        book->child(0)->setCheckState(0, Qt::Checked);
        Form->RzCheckTree1->setCurrentItem(book->child(0));
    }

    TStoreFixture Store;
    std::unique_ptr<TMainForm> Form;
};

// Lets pending layout requests run, so that a picture shows what the user would see.
void Settle() {
    QTest::qWait(150);
}

void Save(const QPixmap &picture, const QString &name) {
    // With MX_SCREENSHOT_DIR unset the picture is dropped. The grab before the call has still
    // painted the window, so its warnings are still caught.
    const QString folder = qEnvironmentVariable("MX_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

} // namespace

class TestThemes : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function, so each one starts in the same default locale.
    void init() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void shipped_data();
    void warningsOfABrokenSheetAreCaught();
    void loadsWithoutWarnings_data() { shipped_data(); }
    void loadsWithoutWarnings();
    void stylesEveryKindOfControl_data() { shipped_data(); }
    void stylesEveryKindOfControl();
    void legible_data() { shipped_data(); }
    void legible();
    void distinctLooks();
    void helpPage();

private:
};

// Shared by three _data functions. Every row carries both columns, though only legible fetches
// minimumContrast.
void TestThemes::shipped_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<double>("minimumContrast");
    // Ordinary themes reach the usual contrast for text; the high-contrast one much more.
    for (const QString &name : ShippedThemes) {
        QTest::newRow(qPrintable(name))
            << name << (name == QLatin1String("highcontrast.sui") ? 12.0 : 4.5);
    }
}

void TestThemes::warningsOfABrokenSheetAreCaught() {
    // The check below is only as good as its catcher: a sheet with a syntax error is seen.
    TWarningCatcher catcher;
    QPushButton button(QStringLiteral("确定"));
    // The block's closing brace is missing. show and grab make the sheet get polished and painted,
    // so its parse warning is raised while the catcher is alive.
    button.setStyleSheet(QStringLiteral("QPushButton { color: red; "));
    button.show();
    button.grab();
    QVERIFY(!catcher.Warnings().isEmpty());
}

void TestThemes::loadsWithoutWarnings() {
    QFETCH(QString, theme);
    const QString path = SourceTheme(theme);
    QVERIFY2(ThemeManager::IsThemeFile(path), qPrintable(path));

    // The catcher outlives the block, so warnings raised while the windows inside it are built,
    // painted and destroyed all count.
    TWarningCatcher catcher;
    {
        TThemedShell shell(theme);
        TMainForm &form = *shell.Form;
        // The window's sheet must equal the theme copy's text exactly.
        QCOMPARE(form.styleSheet(), *ThemeManager::ReadTheme(shell.Store.Settings().ThemeFile));
        Settle();
        Save(form.grab(), QStringLiteral("main-summary-") + theme);
        shell.OpenArticle();
        Settle();
        QCOMPARE(form.RzPageControl1->currentWidget(), form.BlockPage);
        form.MmText->setFocus();
        Save(form.grab(), QStringLiteral("main-article-") + theme);
        // The second child of the root is a book, not an article, so the window changes to the
        // book page.
        form.RzCheckTree1->setCurrentItem(form.RzCheckTree1->topLevelItem(0)->child(1));
        QCOMPARE(form.RzPageControl1->currentWidget(), form.DirPage);
        // Grabbed but not saved: the book page is painted, so its warnings are caught too.
        form.grab();

        // Menus, hints and message boxes of the main window.
        form.PopupMenu2->popup(form.mapToGlobal(QPoint(100, 200)));
        QVERIFY(QTest::qWaitForWindowExposed(form.PopupMenu2));
        Save(form.PopupMenu2->grab(), QStringLiteral("menu-") + theme);
        form.PopupMenu2->close();
        QToolTip::showText(form.mapToGlobal(QPoint(50, 50)), QStringLiteral("删除选定的文章"),
                           &form);
        QMessageBox box(QMessageBox::Information, QStringLiteral("信息"),
                        QStringLiteral("已经保存!"), QMessageBox::Ok, &form);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        Save(box.grab(), QStringLiteral("message-") + theme);
        box.close();
        QToolTip::hideText();

        // The other windows of the program.
        TAboutForm about(shell.Store.Settings(), &form);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        Save(about.grab(), QStringLiteral("about-") + theme);
        // In every theme's fonts the box still shows the site's address whole.
        QVERIFY(about.RzURLLabel1->width() >= about.RzURLLabel1->sizeHint().width());
        QVERIFY(about.Memo1->height() >= 3 * about.Memo1->fontMetrics().lineSpacing());
        TWaitingForm waiting(shell.Store.Settings(), &form);
        waiting.SetMessage(QStringLiteral("正在处理，请稍候..."));
        waiting.show();
        Save(waiting.grab(), QStringLiteral("waiting-") + theme);

        // The export and batch import windows.
        {
            TZipBuildForm exporting(shell.Store.Settings(), &form);
            exporting.Timer1->stop(); // only its look is wanted: the job never runs
            exporting.show();
            QVERIFY(QTest::qWaitForWindowExposed(&exporting));
            QCOMPARE(exporting.styleSheet(), form.styleSheet());
            // The caption whole in the theme's font, above the bar.
            const QLabel *caption = exporting.RzLabel1;
            // Passes if the caption is tall enough for its text, or if its font is no larger than
            // the default.
            QVERIFY(caption->height() >= caption->sizeHint().height() ||
                    caption->font().pixelSize() <= ThemeManager::DefaultFont().pixelSize());
            QVERIFY(exporting.RzLabel1->geometry().bottom() <
                    exporting.RzProgressBar1->geometry().top());
            Save(exporting.grab(), QStringLiteral("export-") + theme);
        }
        {
            TFileLoaderForm loader(shell.Store.Settings(), &form);
            loader.show();
            QVERIFY(QTest::qWaitForWindowExposed(&loader));
            QCOMPARE(loader.styleSheet(), form.styleSheet());
            // Every control gets the room its themed text needs.
            QVERIFY(loader.suiButton2->height() >= loader.suiButton2->minimumSizeHint().height());
            QVERIFY(loader.CbxDir->height() >= loader.CbxDir->minimumSizeHint().height());
            Save(loader.grab(), QStringLiteral("batch-") + theme);
        }
        // The update prompt, a real box, answered 取消.
        {
            TUpdateForm update(shell.Store.Settings(), QString());
            // With the hook removed, AskToUpdate shows a real modal box and waits in its own event
            // loop. The timer fires inside that loop every 20 ms until the box appears. It then
            // saves the box's picture and rejects the box, so AskToUpdate returns false. The hook
            // goes back in straight after.
            TMessageBoxHook::Uninstall();
            QTimer poll;
            poll.setInterval(20);
            connect(&poll, &QTimer::timeout, this, [&poll, &theme] {
                auto *prompt = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (prompt != nullptr && prompt->isVisible()) {
                    poll.stop();
                    Save(prompt->grab(), QStringLiteral("update-prompt-") + theme);
                    prompt->reject();
                }
            });
            poll.start();
            QVERIFY(!update.AskToUpdate());
            TMessageBoxHook::Install();
            QCOMPARE(update.styleSheet(), form.styleSheet());
        }

        TSpecimen specimen;
        // The specimen gets its sheet from the source file directly, not from the main window.
        QVERIFY(ThemeManager::ApplyThemeFile(&specimen, path));
        specimen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&specimen));
        specimen.Folder->setFocus();
        Save(specimen.grab(), QStringLiteral("controls-") + theme);
        // The popup is opened so that the popup list's own rules are applied, and any warning they
        // raise is caught.
        specimen.Methods->showPopup();
        QTest::qWait(150);
        specimen.Methods->hidePopup();
    }
    // Lets events still queued from the closed windows run before the list is read.
    QCoreApplication::processEvents();
    QVERIFY2(catcher.Warnings().isEmpty(), qPrintable(catcher.Warnings().join(u'\n')));
}

void TestThemes::stylesEveryKindOfControl() {
    QFETCH(QString, theme);
    // A theme that cannot be read gives empty selectors, so every kind fails and names itself.
    const QString selectors = Selectors(ThemeManager::ReadTheme(SourceTheme(theme)).value_or(""));
    const QStringList kinds = {
        // the main window
        "#TopBand", "QToolBar", "QMenu", "QToolTip", "QSplitter::handle", "QTreeView",
        "::indicator", "QStackedWidget", "QLineEdit", "QPlainTextEdit", "QTextBrowser",
        "QPushButton", "QPushButton:focus", "QStatusBar", "QScrollBar", "QMessageBox",
        // the other windows: progress, report lists, settings
        "QProgressBar", "QProgressBar::chunk", "QHeaderView::section", "QListView", "QComboBox",
        "QComboBox QAbstractItemView", "QGroupBox", "QCheckBox", "QRadioButton", "QSpinBox",
        "QSlider", "#AboutForm", "#RzURLLabel1", "#WaitingPanel", "#suiPanel1"};
    // This is a substring test: "QPushButton:focus" also satisfies "QPushButton", and
    // "::indicator" matches any control's indicator. It proves a selector is written, not what its
    // rule sets.
    for (const QString &kind : kinds) {
        QVERIFY2(selectors.contains(kind), qPrintable(theme + QStringLiteral(": ") + kind));
    }
}

void TestThemes::legible() {
    QFETCH(QString, theme);
    QFETCH(double, minimumContrast);

    TThemedShell shell(theme);
    TMainForm &form = *shell.Form;
    shell.OpenArticle();
    TSpecimen specimen;
    QVERIFY(ThemeManager::ApplyThemeFile(&specimen, SourceTheme(theme)));
    specimen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&specimen));

    // Text against the ground it stands on, as the polished palettes give them.
    struct TPair {
        const char *what;
        QWidget *widget;
        QPalette::ColorRole text;
        QPalette::ColorRole ground;
    };
    const QList<TPair> pairs = {
        {"tree", form.RzCheckTree1, QPalette::Text, QPalette::Base},
        {"title edit", form.EdtTitle, QPalette::Text, QPalette::Base},
        {"article text", form.MmText, QPalette::Text, QPalette::Base},
        {"report list", specimen.Report, QPalette::Text, QPalette::Base},
        {"list", specimen.List, QPalette::Text, QPalette::Base},
        {"combo box", specimen.Methods, QPalette::ButtonText, QPalette::Button},
        {"selected row", form.RzCheckTree1, QPalette::HighlightedText, QPalette::Highlight},
    };
    for (const TPair &pair : pairs) {
        // Polishing applies the style sheet to the palette. Without it, the palette read here
        // could still be the one from before the sheet.
        pair.widget->ensurePolished();
        const QPalette colours = pair.widget->palette();
        // Only the Active colour group is compared.
        const double ratio = Contrast(colours.color(QPalette::Active, pair.text),
                                      colours.color(QPalette::Active, pair.ground));
        QVERIFY2(ratio >= minimumContrast, qPrintable(QStringLiteral("%1: %2 < %3")
                                                          .arg(QString::fromLatin1(pair.what))
                                                          .arg(ratio, 0, 'f', 2)
                                                          .arg(minimumContrast)));
    }

    // The summary page's introduction and reading-sites page, coloured for the theme's ground.
    form.WebBrowser1->setSource(QUrl::fromLocalFile(qEnvironmentVariable("MX_SOURCE_DIR") +
                                                    QStringLiteral("/help/sites.html")));
    // Guards the page check below: a page that failed to load would have no fragments and would
    // pass with 100.
    QVERIFY(!form.WebBrowser1->toPlainText().isEmpty());
    for (const QTextBrowser *page :
         std::initializer_list<const QTextBrowser *>{form.IntroText, form.WebBrowser1}) {
        const double weakest = WeakestPageContrast(page);
        QVERIFY2(
            weakest >= minimumContrast,
            qPrintable(QStringLiteral("%1: %2").arg(page->objectName()).arg(weakest, 0, 'f', 2)));
    }

    // The export window's caption as drawn on its panel: its strongest pixel against the panel
    // beside it (a panel kept white under light text would leave the caption invisible).
    TZipBuildForm exporting(shell.Store.Settings(), &form);
    exporting.Timer1->stop(); // only its look is wanted: the job never runs
    exporting.show();
    QVERIFY(QTest::qWaitForWindowExposed(&exporting));
    const QImage drawn = exporting.grab().toImage();
    // The label's geometry is relative to suiPanel1, so it is shifted by the panel's position into
    // the grabbed window's coordinates.
    const QRect caption = exporting.RzLabel1->geometry().translated(exporting.suiPanel1->pos());
    // The ground is sampled 2 pixels inside the label's right edge, at its vertical centre.
    const QColor ground = drawn.pixelColor(caption.right() - 2, caption.center().y());
    double strongest = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y) {
        for (int x = caption.left(); x <= caption.right(); ++x) {
            // The strongest pixel is taken, not the mean, so antialiased edges and gaps between
            // strokes do not drag the ratio down.
            strongest = std::max(strongest, Contrast(drawn.pixelColor(x, y), ground));
        }
    }
    QVERIFY2(strongest >= minimumContrast,
             qPrintable(QStringLiteral("export caption: %1").arg(strongest, 0, 'f', 2)));
}

void TestThemes::distinctLooks() {
    // The colour of the top band and of the tree's ground, per theme: no two alike.
    QList<QPair<QRgb, QRgb>> looks;
    // Each shell is destroyed at the end of its iteration, before the next theme's window is
    // built.
    for (const QString &theme : ShippedThemes) {
        TThemedShell shell(theme);
        const QImage picture = shell.Form->grab().toImage();
        const QPoint treeGround =
            shell.Form->RzCheckTree1->mapTo(shell.Form.get(), QPoint(150, 300));
        // Pixel (600, 8) samples the top band. The tree point (150, 300) is mapped into window
        // coordinates, so both colours come from the same picture.
        looks.append({picture.pixel(600, 8), picture.pixel(treeGround)});
    }
    // Each pair is compared once: five themes give 10 comparisons. Two looks differ if either
    // colour differs.
    for (qsizetype i = 0; i < looks.size(); ++i) {
        for (qsizetype j = i + 1; j < looks.size(); ++j) {
            QVERIFY2(looks.at(i) != looks.at(j),
                     qPrintable(ShippedThemes.at(i) + QStringLiteral(" / ") + ShippedThemes.at(j)));
        }
    }
}

void TestThemes::helpPage() {
    // The shipped help page renders as a page of its own; for a look at it, see the picture.
    QTextBrowser page;
    page.resize(900, 1400);
    page.setSource(QUrl::fromLocalFile(qEnvironmentVariable("MX_SOURCE_DIR") +
                                       QStringLiteral("/help/index.html")));
    const QString text = page.toPlainText();
    for (const char *topic :
         {"书目", "批量添加文章", "UTF-8", "GB18030", "Big5", "文章包", "线式阅读", "止移跟读",
          "字/分钟", "界面风格", "Config.ini", "Lumo.db"}) {
        // The topic is used as the failure message as it stands.
        QVERIFY2(text.contains(QString::fromUtf8(topic)), topic);
    }
    // The pace figures are the reader modules' own scale.
    QVERIFY(text.contains(QStringLiteral("共 %1 档").arg(PaceTopStep - PaceBottomStep + 1)));
    // Checks both ends of the scale and four steps between them; PaceCpm gives each step's
    // characters per minute.
    for (const int step : {PaceBottomStep, 10, 20, 30, 40, PaceTopStep}) {
        const QString pace = QStringLiteral("%1 字/分钟").arg(PaceCpm(step));
        QVERIFY2(text.contains(pace), qPrintable(pace));
    }
    page.show();
    Save(page.grab(), QStringLiteral("help"));
}

int main(int argc, char *argv[]) {
    // The program's own application object is used in place of QTEST_MAIN. The default font is set
    // for the whole application before any test runs, so every window is measured in it;
    // loadsWithoutWarnings compares the export caption's font with this same DefaultFont.
    TApplication app(argc, argv);
    TApplication::setFont(ThemeManager::DefaultFont());
    TestThemes test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_themes.moc"
