// Every follow-reading step, and the dimmed steps above and below it, fits its field: the
// real window at 1024×768 at every type size, checked against the font metrics of what the
// field paints.
#include "modules/PacerKit/PacerSettings.h"
#include "modules/PacerKit/ReadingFont.h"
#include "modules/StepPacer/StepFit.h"
#include "modules/StepPacer/StepReading.h"
#include "modules/StepPacer/StepReadingForm.h"
#include "modules/StepPacer/StepView.h"
#include "tests/modules/ReaderModuleChecks.h"

#include <QApplication>
#include <QtTest>

#include <memory>

namespace {

// bash(1), find(1) and daemon(7) of manpages-zh: prose, options, paths and an address.
const QStringList ManualLines{
    QStringLiteral("Bash 是一个与 sh 兼容的命令解释程序，可以执行从标准输入或者文件中读取的命令。 "
                   "Bash 也整合了 Korn 和 C Shell (ksh 和 csh) 中的优秀特性。"),
    QStringLiteral("如果 shell 是交互的，不使用 GNU readline 库来读命令行 (参见下面的 READLINE "
                   "章节)。"),
    QStringLiteral("除了在 set 内建命令的文档中讲述的单字符选项 (option) 之外，bash "
                   "在启动时还解释下列选项。"),
    QStringLiteral("/etc/profile 系统范围的初始化文件，登录 shell 会执行它"),
    QStringLiteral("~/.bash_profile 个人初始化文件，登录 shell 会执行它"),
    QStringLiteral("~/.bash_logout 个人的登录 shell 清理文件，当一个登录 shell 退出时会执行它"),
    QStringLiteral("第一个以 '-' , '(' , ')' , ',' 或 '!' 这些字符起始的参数是表达式的开始; "
                   "在它之前的任何参数是要搜索的路径，在它之后的任何参数都是表达式的余下部分。 "
                   "如果没有路径参数，缺省用当前目录。如果没有表达式，缺省表达式 用 '-print'."),
    QStringLiteral("表达式是由选项(选项总是影响所有的操作,  而不仅仅是一个指定的文件的处理, "
                   "而且总是返回真值)，测试(测试返回一个真值或一个假值)，还有动作(动作有side "
                   "effects, 返回一个真值或假值) 组成。"),
    QStringLiteral("https://developer.apple.com/library/mac/documentation/MacOSX/Conceptual/"
                   "BPSystemStartup/Chapters/CreatingLaunchdJobs.html"),
};

// Builds settings text from a type size step, words per step and lines per step; the .arg calls
// fill %1, %2 and %3 in that order, and the other attributes are fixed, with the beep off.
QString Config(int fontSize, int wordCount, int lineCount) {
    return QStringLiteral(R"(<flashConfig mode="1" rate="5" extractWordCount="%1" lineCount="%2" )"
                          R"(fontSize="%3" fontColor="clBlack" fontName="宋体" bgColor="clWhite" )"
                          R"(beepOnRefresh="0"/>)")
        .arg(wordCount)
        .arg(lineCount)
        .arg(fontSize);
}

// What is wrong with one painted step; empty when it fits.
QString Misfit(const TStepView::TPlacedStep &placed, const QString &step, const QRect &field,
               const QFont &chosen) {
    // The checks run in order and the first failure is returned: text kept, font no larger than
    // chosen, box inside the field, height, each line's width, then closing marks.
    const TFittedStep &fitted = placed.Fitted;
    // The lines are joined with nothing, so a break must neither drop characters nor insert any,
    // such as spaces.
    if (fitted.Lines.join(QString()) != step) {
        return QStringLiteral("lines lose text: ") + fitted.Lines.join(u'|');
    }
    if (fitted.Font.pixelSize() > chosen.pixelSize()) {
        return QStringLiteral("drawn larger than chosen");
    }
    if (!field.contains(placed.Box)) {
        return QStringLiteral("box outside the field");
    }
    const QFontMetrics metrics(fitted.Font);
    // Each line takes a full line spacing; for example, three lines at 40 px need a box at least
    // 120 px tall.
    if (fitted.Lines.size() * metrics.lineSpacing() > placed.Box.height()) {
        return QStringLiteral("%1 lines too tall for the box").arg(fitted.Lines.size());
    }
    for (const QString &line : fitted.Lines) {
        if (LineWidth(metrics, line) > placed.Box.width()) {
            return QStringLiteral("line too wide: ") + line;
        }
        // The first line is exempt, so a step may begin with a closing mark of its own; a later
        // line must not start with one, in full or half width.
        if (!LineText(line).isEmpty() && fitted.Lines.first() != line) {
            static const QString closing = QStringLiteral("，。、；：？！）》」』”’,.;:?!)");
            if (closing.contains(LineText(line).front())) {
                return QStringLiteral("line starts with a closing mark: ") + line;
            }
        }
    }
    return {};
}

} // namespace

class TestStepFit : public QObject {
    Q_OBJECT

private slots:
    void everyStepFitsItsField_data();
    void everyStepFitsItsField();
    void longAddressIsBrokenAfterASlash();
};

void TestStepFit::everyStepFitsItsField_data() {
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("wordCount");
    QTest::addColumn<int>("lineCount");
    // Each type size step gets a five-word, one-line row, and two extra rows try twelve words over
    // three lines at sizes 5 and 8.
    for (int size = FontSizeBottomStep; size <= FontSizeTopStep; ++size) {
        QTest::addRow("size %d, 5 words", size) << size << 5 << 1;
    }
    QTest::addRow("size 5, 12 words over 3 lines") << 5 << 12 << 3;
    QTest::addRow("size 8, 12 words over 3 lines") << 8 << 12 << 3;
}

void TestStepFit::everyStepFitsItsField() {
    QFETCH(int, fontSize);
    QFETCH(int, wordCount);
    QFETCH(int, lineCount);
    const TArticleDTOList articles{Article("bash", "manpages-zh", ManualLines)};
    TFlashSettings settings(Config(fontSize, wordCount, lineCount));
    // The clock always returns 0, so no step moves on by itself while the test sets steps by hand.
    TStepReading reading(articles, settings, [] { return qint64(0); });
    reading.OpenArticle(0);
    TStepReadingForm window(reading, nullptr, nullptr);
    // The window is shown and exposed at 1024×768 so the view has its real field size before any
    // layout is read.
    window.resize(1024, 768);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *view = window.findChild<TStepView *>(QStringLiteral("view"));
    QVERIFY(view != nullptr);

    const QList<TPaceStep> &steps = reading.Schedule().Steps;
    // The manual text must cut into many steps so that prose, options, paths and the address are
    // all laid out.
    QVERIFY(steps.size() > 20);
    // Indices outside the list give an empty step, so the first step has no previous and the last
    // has no next.
    auto text = [&](qsizetype i) {
        return i >= 0 && i < steps.size() ? steps[i].Text : QString();
    };
    QFont chosen = view->Layout().Current.Fitted.Font;
    // The size a fitting step is drawn at is the step's pixel size times the follow magnification,
    // using the family the view picked; Misfit rejects anything larger.
    chosen.setPixelSize(FontPixelSize(fontSize) * FollowFontMagnification);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        view->SetSteps(text(i - 1), text(i), text(i + 1));
        const TStepView::TLayout layout = view->Layout();
        const QString current = Misfit(layout.Current, text(i), view->rect(), chosen);
        QVERIFY2(current.isEmpty(), qPrintable(text(i) + QStringLiteral(": ") + current));
        // The dimmed neighbours are checked against the same field and chosen size; an empty
        // neighbour joins to empty and passes.
        for (const auto &[placed, step] :
             {std::pair{layout.Previous, text(i - 1)}, std::pair{layout.Next, text(i + 1)}}) {
            const QString preview = Misfit(placed, step, view->rect(), chosen);
            QVERIFY2(preview.isEmpty(), qPrintable(step + QStringLiteral(": ") + preview));
        }
    }
    // A step that fits keeps the chosen size: only what needs it is made smaller.
    view->SetSteps(QString(), QStringLiteral("命令解释程序"), QString());
    // The short word must stay at the full chosen size and on one line, which shows that shrinking
    // or breaking happens only when a step does not fit.
    QCOMPARE(view->Layout().Current.Fitted.Font.pixelSize(), chosen.pixelSize());
    QCOMPARE(view->Layout().Current.Fitted.Lines, QStringList{QStringLiteral("命令解释程序")});
}

void TestStepFit::longAddressIsBrokenAfterASlash() {
    // An address wider than the field even at the smallest size is broken after a slash.
    TStepView view;
    // 1024 × 9 / 10 gives a field 921 px wide, with the view used on its own and no window.
    view.resize(1024 * 9 / 10, 500);
    const QString address = ManualLines.last();
    view.SetLook(ChooseReadingFont(QStringLiteral("宋体"),
                                   FontPixelSize(FontSizeTopStep) * FollowFontMagnification),
                 Qt::black, Qt::white, 1);
    view.SetSteps(QString(), address, QString());
    const TStepView::TPlacedStep current = view.Layout().Current;
    // The fitted font itself serves as the chosen one, so the size check always passes and only
    // text, box, height and width are tested.
    QVERIFY2(Misfit(current, address, view.rect(), current.Fitted.Font).isEmpty(),
             qPrintable(current.Fitted.Lines.join(u'|')));
    QVERIFY(current.Fitted.Lines.size() > 1);
    // Every line but the last must end in a slash, so the address is broken only after slashes.
    for (qsizetype i = 0; i + 1 < current.Fitted.Lines.size(); ++i) {
        QVERIFY2(current.Fitted.Lines[i].endsWith(u'/'), qPrintable(current.Fitted.Lines[i]));
    }
}

QTEST_MAIN(TestStepFit)
#include "test_step_fit.moc"
