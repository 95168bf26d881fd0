// The batch import: the window, the run, the text-loader module and mxtool import-texts.
#include "ImportFixture.h"

#include "app/Const.h"
#include "app/FileDialog.h"
#include "app/MessageBox.h"
#include "app/test_library_window.h"
#include "textimport/FileLoaderForm.h"
#include "textimport/PopupNotice.h"
#include "textimport/ProseFeedModule.h"
#include "textimport/TextImportRun.h"
#include "util/TextDecoding.h"
#include "util/Tools.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>

namespace {

// The book the window opens on by default and the book most assertions read from.
const QString Book = QStringLiteral("唐诗");
// Two lines joined by a bare LF; stored texts are compared against it after their lines are joined
// by LF.
const QString Poem = QStringLiteral("春眠不觉晓，处处闻啼鸟。\n夜来风雨声，花落知多少。");
// The same poem in traditional characters; the tests encode it in Big5.
const QString Traditional = QStringLiteral("春眠不覺曉，處處聞啼鳥。\n夜來風雨聲，花落知多少。");
// Holds two characters beyond U+FFFF and a euro sign, which the name marks as outside GBK; the
// tests only ever write it in GB18030.
const QString BeyondGbk = QStringLiteral("春眠") + QString::fromUcs4(U"\U00020000\U0002A6A5") +
                          QStringLiteral("不觉晓€。\n处处闻啼鸟。");

// Replaces every LF with CR LF, e.g. "a\nb" becomes "a\r\nb". It works on bytes, so it is used on
// encodings where LF is the single byte 0x0A.
QByteArray CrLf(QByteArray bytes) {
    return bytes.replace("\n", "\r\n");
}

// True while a shared library of this path is mapped into the process.
bool IsMapped(const QString &library) {
    // Each mapping in /proc/self/maps carries its file path. The canonical path is used so a
    // symlinked folder still matches.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) &&
           maps.readAll().contains(QFile::encodeName(QFileInfo(library).canonicalFilePath()));
}

// One row of the log as the window shows it.
struct TRow {
    QString Title, Author, Dir, Encoding, Path;
    // Item data of the title column. The tests treat 0 as a stored file and 1 as a failed one.
    int Picture;
    QString Reason; // a failed row's tool tip
};

// Reads the top-level items in display order, one TRow each.
QList<TRow> Rows(const TFileLoaderForm &form) {
    QList<TRow> rows;
    for (int i = 0; i < form.RzListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = form.RzListView1->topLevelItem(i);
        rows.append({item->text(TitleColumn), item->text(AuthorColumn), item->text(DirColumn),
                     item->text(EncodingColumn), item->text(PathColumn),
                     item->data(TitleColumn, Qt::UserRole).toInt(), item->toolTip(TitleColumn)});
    }
    return rows;
}

// Returns the first row whose path ends with pathEnd. Callers pass a leading "/" so "/gbk.txt"
// cannot match "/xgbk.txt". The pointer is valid only while rows lives.
const TRow *RowOf(const QList<TRow> &rows, const QString &pathEnd) {
    for (const TRow &row : rows) {
        if (row.Path.endsWith(pathEnd)) {
            return &row;
        }
    }
    return nullptr;
}

// The import window on the fixture's library, shown, with the message boxes hooked.
class TWindow {
public:
    // The form gets the store's service and the book name before it shows, so the book box shows
    // that name when the window opens.
    explicit TWindow(TImportFixture &fixture, const QString &book = Book)
        : Form(fixture.Store.Settings()) {
        Form.SetService(fixture.Store.Service());
        Form.SetDirName(book);
        Form.show();
    }
    // Types the folder and presses "开始导入"; the run is over when this returns.
    void Import(const QString &folder) {
        Form.EdtFileName->setText(folder);
        Form.suiButton2->click();
    }
    TFileLoaderForm Form;
};

// A library that can only be read.
class TReadOnlyService : public TBlockServiceImpl {
public:
    using TBlockServiceImpl::TBlockServiceImpl;
    // The only change from the real service: it reports itself read-only, while the database and
    // settings stay the fixture's own.
    bool IsReadOnly() const override { return true; }
};

} // namespace

class TestTextImport : public QObject {
    Q_OBJECT

private slots:
    // Message boxes and file dialogs are hooked for each test function and unhooked after it, so
    // tests read the shown texts and queue dialog answers instead of waiting on a user.
    void init() {
        TMessageBoxHook::Install();
        TFileDialogHook::Install();
    }
    void cleanup() {
        TMessageBoxHook::Uninstall();
        TFileDialogHook::Uninstall();
    }

    void WindowAsItOpens();
    void PopupNoticeFadesInStaysAndCloses();
    void FolderButtonAsksForAFolder();
    void MixedFolderArrivesAsTheSameChineseText();
    void LongTextsAreCutAtTheLimit_data();
    void LongTextsAreCutAtTheLimit();
    void ImportingTwiceKeepsOneArticlePerFileOrPart();
    void ChecksBeforeTheRun_data();
    void ChecksBeforeTheRun();
    void ReadOnlyLibraryIsRefused();
    void MissingModuleGivesANotice_data();
    void MissingModuleGivesANotice();
    void CancelStopsBeforeTheNextFile();
    void CloseRequestWaitsForTheRun();
    void FailedStoreIsAFailedRowAndTheRunGoesOn();
    void BookNameIsReadForEachFile();
    void BigFileShowsProgressWithoutFreezing();
    void MainWindowCommandImportsIntoTheChosenBook_data();
    void MainWindowCommandImportsIntoTheChosenBook();
    void ToolPrintsOneLinePerFile_data();
    void ToolPrintsOneLinePerFile();
    void ToolKilledMidRunLosesNothingReported();
    void AuthorLine_data();
    void AuthorLine();
    void ChosenEncodingReadsEveryFile_data();
    void ChosenEncodingReadsEveryFile();
    void OlderModuleWithoutTheEncodingExtension_data();
    void OlderModuleWithoutTheEncodingExtension();
    void ToolEncodingOption_data();
    void ToolEncodingOption();
    void GbkNamedRootFolder_data();
    void GbkNamedRootFolder();
    void ToolFindsAGbkNamedFolderByItsBytes();
    void LinkedFiles_data();
    void LinkedFiles();
};

void TestTextImport::WindowAsItOpens() {
    TImportFixture fixture;
    // Two books already in the library, so the book list has entries; the window is opened on
    // "新书", which is not one of them.
    fixture.Store.InsertArticle(QStringLiteral("宋词"), QStringLiteral("a"));
    fixture.Store.InsertArticle(Book, QStringLiteral("b"));
    TWindow window(fixture, QStringLiteral("新书"));
    TFileLoaderForm &form = window.Form;
    QCOMPARE(form.windowTitle(), QStringLiteral("批量录入文章"));
    QCOMPARE(form.size(), QSize(594, 333));
    QCOMPARE(form.RzGroupBox2->title(), QStringLiteral("设置"));
    QCOMPARE(form.RzGroupBox1->title(), QStringLiteral("日志"));
    QCOMPARE(form.suiButton2->text(), QStringLiteral("开始导入"));
    QCOMPARE(form.suiButton1->text(), QStringLiteral("取消导入"));
    // The book list comes from the library; the handed-over name stays the text.
    QStringList books;
    for (int i = 0; i < form.CbxDir->count(); ++i) {
        books << form.CbxDir->itemText(i);
    }
    books.sort();
    // Sorted before the comparison, so the order of the book list does not matter.
    QCOMPARE(books, (QStringList{Book, QStringLiteral("宋词")}));
    QCOMPARE(form.CbxDir->currentText(), QStringLiteral("新书"));
    QCOMPARE(form.RzPanel1->text(), QStringLiteral("已处理文件0个，导入0个"));
    QCOMPARE(form.RzListView1->columnCount(), 5);
    const QStringList headers = {"文章标题", "作者", "目录", "编码", "路径"};
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(form.RzListView1->headerItem()->text(c), headers[c]);
    }
    QCOMPARE(form.RzListView1->columnWidth(TitleColumn), 200);
    QCOMPARE(form.RzListView1->columnWidth(AuthorColumn), 60);
    QCOMPARE(form.RzListView1->columnWidth(DirColumn), 60);
    // The longest encoding name fits its column; the path takes the rest of the row, without
    // a scroll bar.
    QVERIFY(form.RzListView1->columnWidth(EncodingColumn) >
            form.RzListView1->fontMetrics().horizontalAdvance(QStringLiteral("UTF-16LE")));
    QVERIFY(form.RzListView1->columnWidth(PathColumn) >= 100);
    // The columns must fit without a horizontal scroll bar, even with the path column at least 100
    // pixels wide.
    QVERIFY(!form.RzListView1->horizontalScrollBar()->isVisible());
    // The encoding choice: 自动 first and chosen.
    QStringList encodings;
    for (int i = 0; i < form.CbxEncoding->count(); ++i) {
        encodings << form.CbxEncoding->itemText(i);
    }
    QCOMPARE(encodings, (QStringList{"自动", "GB18030", "UTF-8", "UTF-16LE", "UTF-16BE", "Big5"}));
    QCOMPARE(form.CbxEncoding->currentText(), QStringLiteral("自动"));
    QCOMPARE(form.LblEncoding->text(), QStringLiteral("编码"));
    // The hint pops up in the screen's corner.
    QVERIFY(form.suiMSNPopForm1->isVisible());
    QCOMPARE(form.suiMSNPopForm1->Title(), QStringLiteral("提示"));
    QCOMPARE(form.suiMSNPopForm1->Text(), Const::Message(Const::BatchImportHint));
    const QRect screen = form.screen()->geometry();
    // The popup sits 200 by 150 pixels in from the screen's bottom-right corner; a 1920x1080
    // screen at the origin gives (1720, 930).
    QCOMPARE(form.suiMSNPopForm1->pos(),
             QPoint(screen.width() - 200, screen.height() - 150) + screen.topLeft());
    QCOMPARE(form.suiMSNPopForm1->FadeInMs(), 400);
    QCOMPARE(form.suiMSNPopForm1->StayMs(), 8000);
}

void TestTextImport::PopupNoticeFadesInStaysAndCloses() {
    TPopupNotice notice;
    notice.SetTitle(QStringLiteral("提示"));
    notice.SetText(Const::Message(Const::BatchImportHint));
    QElapsedTimer shown;
    shown.start();
    // A 100 ms fade-in and a 1500 ms stay, so the notice may close no earlier than 1600 ms after
    // this call.
    notice.Popup(QPoint(10, 10), 100, 1500);
    QVERIFY(notice.isVisible());
    // Opacity below 1 right after the popup shows the fade-in has begun rather than jumped to
    // full.
    QVERIFY(notice.windowOpacity() < 1.0);
    // A click does not hide it.
    QTest::mouseClick(notice.TextLabel, Qt::LeftButton);
    QVERIFY(notice.isVisible());
    QTRY_COMPARE(notice.windowOpacity(), 1.0);
    // It closes by itself, never before its fade-in and stay are over.
    QTRY_VERIFY_WITH_TIMEOUT(!notice.isVisible(), 10000);
    QVERIFY2(shown.elapsed() >= 1600, qPrintable(QString::number(shown.elapsed())));
    // A second popup shows it again for a whole stay.
    notice.Popup(QPoint(10, 10), 0, 60000);
    QTest::qWait(50);
    QVERIFY(notice.isVisible());
}

void TestTextImport::FolderButtonAsksForAFolder() {
    TImportFixture fixture;
    TWindow window(fixture);
    // Answers the next dialog only. The second trigger finds nothing queued and acts as a
    // cancelled dialog.
    TFileDialogHook::QueueAnswer(QStringLiteral("/chosen/folder"));
    window.Form.EdtFileNameButton->trigger();
    QCOMPARE(window.Form.EdtFileName->text(), QStringLiteral("/chosen/folder"));
    const QList<TFileDialogRequest> requests = TFileDialogHook::Requests();
    QCOMPARE(requests.size(), 1);
    // The button must ask for a directory, not a file, with this caption.
    QCOMPARE(requests[0].Kind, TFileDialogRequest::TKind::Directory);
    QCOMPARE(requests[0].Caption, QStringLiteral("请选择文件所在的书目"));
    // A cancelled dialog changes nothing.
    window.Form.EdtFileNameButton->trigger();
    QCOMPARE(window.Form.EdtFileName->text(), QStringLiteral("/chosen/folder"));
}

void TestTextImport::MixedFolderArrivesAsTheSameChineseText() {
    TImportFixture fixture;
    // title -> bytes; every text file says the same poem, in its own encoding.
    const QList<std::pair<QString, QByteArray>> texts = {
        {QStringLiteral("gbk.txt"), CrLf(Encode("GBK", Poem))},
        {QStringLiteral("utf8.txt"), Encode("UTF-8", Poem)},
        {QStringLiteral("utf8bom.txt"), QByteArray("\xEF\xBB\xBF") + Encode("UTF-8", Poem)},
        {QStringLiteral("utf16le.txt"),
         QByteArray("\xFF\xFE") + Encode("UTF-16LE", CrLf(Poem.toUtf8()))},
        {QStringLiteral("utf16be.txt"), QByteArray("\xFE\xFF") + Encode("UTF-16BE", Poem)},
        {QStringLiteral("a.txt"), Encode("GBK", Poem)},
        {QStringLiteral("b.TXT"), Encode("GBK", Poem)},
        {QStringLiteral("c.Txt"), Encode("UTF-8", Poem)},
        {QStringLiteral("静夜思.txt"), Encode("GBK", Poem)},
        {QStringLiteral("sub/d.txt"), Encode("UTF-8", Poem)},
        {QStringLiteral("sub/deeper/e.txt"), CrLf(Encode("GBK", Poem))},
    };
    // Write encodes names as UTF-8; only WriteRawName below gives a GBK name.
    for (const auto &[name, bytes] : texts) {
        fixture.Write(name, bytes);
    }
    fixture.Write(QStringLiteral("gb18030.txt"), Encode("GB18030", BeyondGbk));
    fixture.Write(QStringLiteral("big5.txt"), CrLf(Encode("Big5", Traditional)));
    // A zero-byte .txt; it is expected to become an article (see the check of "empty" below).
    fixture.Write(QStringLiteral("empty.txt"), QByteArray());
    QByteArray binary;
    // 2000 bytes cycling through 0 to 250, NUL included, so the loader must refuse it as not text.
    for (int i = 0; i < 2000; ++i) {
        binary.append(static_cast<char>(i % 251));
    }
    fixture.Write(QStringLiteral("notext.txt"), binary);
    // A .doc with valid text: it must get neither an article nor a log row, while the .TXT and
    // .Txt names above are imported.
    fixture.Write(QStringLiteral("c.doc"), Encode("GBK", Poem));
    // A GBK name, as a Windows archive leaves it.
    fixture.WriteRawName(Encode("GBK", QStringLiteral("春晓.txt")), Encode("GBK", Poem));

    TWindow window(fixture);
    // The module is loaded for the run only.
    const QString module = fixture.Store.Folder().FilePath(QStringLiteral("libProseFeed.so"));
    QVERIFY(!IsMapped(module));
    bool mappedDuringTheRun = false;
    // rowsInserted fires as the form adds each log row during the run; the flag keeps the value
    // from the last row.
    connect(window.Form.RzListView1->model(), &QAbstractItemModel::rowsInserted, this,
            [&] { mappedDuringTheRun = IsMapped(module); });
    window.Import(fixture.TextFolder());
    QVERIFY(mappedDuringTheRun);
    QVERIFY(!IsMapped(module));

    QCOMPARE(TMessageBoxHook::TakeShownTexts(), QStringList{QStringLiteral("导入结束！")});
    QCOMPARE(window.Form.result(), int(QDialog::Accepted));
    // Titles are the base names without folders; "sub/deeper/e.txt" gives "e", stored in the same
    // book.
    for (const auto &[name, bytes] : texts) {
        const QString title = QFileInfo(name).completeBaseName();
        QCOMPARE(fixture.StoredText(Book, title), Poem);
    }
    QCOMPARE(fixture.StoredText(Book, QStringLiteral("春晓")), Poem);
    QCOMPARE(fixture.StoredText(Book, QStringLiteral("gb18030")), BeyondGbk);
    QCOMPARE(fixture.StoredText(Book, QStringLiteral("big5")), Traditional);
    QVERIFY(fixture.StoredTitles(Book).contains(QStringLiteral("empty")));
    QVERIFY(!fixture.StoredTitles(Book).contains(QStringLiteral("notext")));
    // The 11 table files plus 春晓, gb18030, big5 and empty make 15; notext and c.doc store nothing.
    QCOMPARE(fixture.StoredTitles(Book).size(), texts.size() + 4);
    for (const TStoreRow &row : fixture.Store.Rows()) {
        QCOMPARE(row.Author, QStringLiteral("佚名"));
        QCOMPARE(row.WordCount.toInt(), CountWords(TLineList::FromStoredText(row.Text).Text()));
    }

    // One row per text file: the .doc gets none, the file that is not text a failed row
    // with its path only.
    const QList<TRow> rows = Rows(window.Form);
    // 11 table rows plus the four extra stored files and the failed notext row make 16.
    QCOMPARE(rows.size(), texts.size() + 5);
    int failed = 0;
    for (const TRow &row : rows) {
        QVERIFY(!row.Path.endsWith(QStringLiteral(".doc")));
        if (row.Path.endsWith(QStringLiteral("/notext.txt"))) {
            ++failed;
            QCOMPARE(row.Picture, 1);
            // A failed row keeps only its path; title, author and book stay empty.
            QVERIFY(row.Title.isEmpty() && row.Author.isEmpty() && row.Dir.isEmpty());
        } else {
            QCOMPARE(row.Picture, 0);
            QCOMPARE(row.Dir, Book);
            QCOMPARE(row.Author, QStringLiteral("佚名"));
        }
    }
    QCOMPARE(failed, 1);
    // The encoding each file was read in has a column of its own; a failed file has none.
    const QList<std::pair<QString, QString>> encodings = {
        {"/gbk.txt", "GB18030"},      {"/utf8bom.txt", "UTF-8"}, {"/utf16le.txt", "UTF-16LE"},
        {"/utf16be.txt", "UTF-16BE"}, {"/big5.txt", "Big5"},     {"/gb18030.txt", "GB18030"},
        {"/notext.txt", QString()},
    };
    for (const auto &[pathEnd, encoding] : encodings) {
        const TRow *row = RowOf(rows, pathEnd);
        QVERIFY2(row != nullptr, qPrintable(pathEnd));
        QCOMPARE(row->Encoding, encoding);
    }
    // The GBK-named file shows its decoded title, and a path under the text folder with the
    // decoded name.
    QVERIFY(std::any_of(rows.begin(), rows.end(), [&](const TRow &row) {
        return row.Title == QStringLiteral("春晓") &&
               row.Path == fixture.TextFolder() + QStringLiteral("/春晓.txt");
    }));

    // The status line: the position of the last text file in the listing, the files stored.
    const QList<QByteArray> listed = ListFiles(QFile::encodeName(fixture.TextFolder()));
    int lastText = 0;
    // i + 1 leaves lastText at the 1-based position of the last .txt entry; entries listed after
    // it, such as c.doc, are not counted.
    for (int i = 0; i < listed.size(); ++i) {
        if (LowerFileExt(DecodePath(listed[i])) == QLatin1String("txt")) {
            lastText = i + 1;
        }
    }
    // The status line is built from that position and the 15 stored articles.
    QCOMPARE(window.Form.RzPanel1->text(),
             ImportStatusText(lastText, static_cast<int>(texts.size()) + 4));
}

void TestTextImport::LongTextsAreCutAtTheLimit_data() {
    QTest::addColumn<int>("words");
    QTest::addColumn<QStringList>("titles");
    // With a limit of 20, exactly 20 words stay one untitled-suffix article; 21 words give _1 and
    // _2, and 41 give three parts.
    QTest::newRow("exactly the limit") << 20 << QStringList{"长文"};
    QTest::newRow("one word more") << 21 << QStringList{"长文_1", "长文_2"};
    QTest::newRow("three parts") << 41 << QStringList{"长文_1", "长文_2", "长文_3"};
}

void TestTextImport::LongTextsAreCutAtTheLimit() {
    QFETCH(int, words);
    QFETCH(QStringList, titles);
    TImportFixture fixture;
    fixture.Store.Settings().ContentMaxWordCount = 20;
    // Chinese characters and ASCII words, one word each.
    QStringList lines;
    for (int i = 0; i < words; ++i) {
        // Alternates one Chinese character and one ASCII word, e.g. 3 words give "字", "word1",
        // "字"; each counts as one word.
        lines << (i % 2 == 0 ? QStringLiteral("字") : QStringLiteral("word%1").arg(i));
    }
    // Joined with CR LF and encoded in GBK, so line ends must not add words or parts.
    fixture.Write(QStringLiteral("长文.txt"), Encode("GBK", lines.join(QStringLiteral("\r\n"))));
    TWindow window(fixture);
    window.Import(fixture.TextFolder());
    // StoredTitles sorts, so "长文_1" comes before "长文_2".
    QCOMPARE(fixture.StoredTitles(Book), titles);
    int stored = 0;
    QStringList rejoined;
    for (const TStoreRow &row : fixture.Store.Rows()) {
        stored += row.WordCount.toInt();
        rejoined << TLineList::FromStoredText(row.Text).Text();
    }
    // The parts' word counts add up to the input, and so does the joined text: splitting loses and
    // duplicates no word.
    QCOMPARE(stored, words);
    QCOMPARE(CountWords(rejoined.join(QString())), words);
}

void TestTextImport::ImportingTwiceKeepsOneArticlePerFileOrPart() {
    TImportFixture fixture;
    // With a limit of 10, the expected titles show short.txt split into three parts and long.txt
    // into five.
    fixture.Store.Settings().ContentMaxWordCount = 10;
    fixture.Write(QStringLiteral("short.txt"), Encode("GBK", Poem));
    fixture.Write(QStringLiteral("long.txt"), Encode("GBK", Poem + Poem));
    // A new window for each run, on the same library and folder.
    for (int run = 0; run < 2; ++run) {
        TWindow window(fixture);
        window.Import(fixture.TextFolder());
    }
    // StoredTitles lists every row, so a second copy from the second run would appear as a
    // repeated title.
    QCOMPARE(fixture.StoredTitles(Book), (QStringList{"long_1", "long_2", "long_3", "long_4",
                                                      "long_5", "short_1", "short_2", "short_3"}));
}

void TestTextImport::ChecksBeforeTheRun_data() {
    QTest::addColumn<QString>("folder"); // "TEXTS" stands for the fixture's folder
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("stored");
    // Blanks around the folder or the book are trimmed, and the run then stores poem.txt.
    QTest::newRow("blanks around the folder") << "  TEXTS \t" << Book << "导入结束！" << 1;
    QTest::newRow("blanks around the book") << "TEXTS"
                                            << "  唐诗 "
                                            << "导入结束！" << 1;
    // A folder that does not exist and a folder of blanks both give the same notice and store
    // nothing.
    QTest::newRow("missing folder") << "TEXTS/missing" << Book << "找不到路径!" << 0;
    QTest::newRow("no folder typed") << "   " << Book << "找不到路径!" << 0;
    // An empty or blank book box stops the run before any file is read.
    QTest::newRow("empty book box") << "TEXTS"
                                    << ""
                                    << "书目不能为空!" << 0;
    QTest::newRow("blank book box") << "TEXTS"
                                    << "   "
                                    << "书目不能为空!" << 0;
    // An existing folder without files runs to its normal end with nothing stored.
    QTest::newRow("empty folder") << "TEXTS/empty" << Book << "导入结束！" << 0;
}

void TestTextImport::ChecksBeforeTheRun() {
    QFETCH(QString, folder);
    QFETCH(QString, book);
    QFETCH(QString, notice);
    QFETCH(int, stored);
    TImportFixture fixture;
    fixture.Write(QStringLiteral("poem.txt"), Encode("GBK", Poem));
    QDir(fixture.TextFolder()).mkpath(QStringLiteral("empty"));
    TWindow window(fixture, book);
    // The placeholder is replaced in the fetched copy, e.g. "TEXTS/missing" becomes the fixture's
    // folder plus "/missing".
    window.Import(folder.replace(QStringLiteral("TEXTS"), fixture.TextFolder()));
    QCOMPARE(TMessageBoxHook::TakeShownTexts(), QStringList{notice});
    QCOMPARE(fixture.Store.RowCount(), stored);
    if (stored > 0) {
        QCOMPARE(fixture.StoredText(Book, QStringLiteral("poem")), Poem);
    }
    // Either way the window closes with OK, ready for another run.
    QCOMPARE(window.Form.result(), int(QDialog::Accepted));
    QVERIFY(!window.Form.isVisible());
    QVERIFY(window.Form.suiButton2->isEnabled());
}

void TestTextImport::ReadOnlyLibraryIsRefused() {
    TImportFixture fixture;
    fixture.Write(QStringLiteral("poem.txt"), Encode("GBK", Poem));
    // A second service on the same database, so the fixture still reads the rows this form would
    // write.
    auto readOnly =
        std::make_shared<TReadOnlyService>(fixture.Store.DatabasePath(), fixture.Store.Settings());
    // The form is built directly, because TWindow would hand it the fixture's writable service.
    TFileLoaderForm form(fixture.Store.Settings());
    form.SetService(readOnly);
    form.SetDirName(Book);
    form.show();
    form.EdtFileName->setText(fixture.TextFolder());
    form.suiButton2->click();
    QCOMPARE(TMessageBoxHook::TakeShownTexts(),
             QStringList{QStringLiteral("文章库是只读的，不能导入文章！")});
    // Refused before the run: no rows stored and no log rows.
    QCOMPARE(fixture.Store.RowCount(), 0);
    QCOMPARE(form.RzListView1->topLevelItemCount(), 0);
}

void TestTextImport::MissingModuleGivesANotice_data() {
    QTest::addColumn<bool>("withoutEntryPoint");
    // Either the module file is absent, or a library copied from MX_TEST_NOENTRY_DIR stands in its
    // place.
    QTest::newRow("no module") << false;
    QTest::newRow("module without GetInstance") << true;
}

void TestTextImport::MissingModuleGivesANotice() {
    QFETCH(bool, withoutEntryPoint);
    TImportFixture fixture;
    const QString module = fixture.Store.Folder().FilePath(QStringLiteral("libProseFeed.so"));
    // The fixture's constructor copied the module in; it is removed here so it must be looked for
    // and not found.
    QVERIFY(QFile::remove(module));
    if (withoutEntryPoint) {
        QVERIFY(QFile::copy(QStringLiteral(MX_TEST_NOENTRY_DIR "/libProseFeed.so"), module));
    }
    fixture.Write(QStringLiteral("poem.txt"), Encode("GBK", Poem));
    TWindow window(fixture);
    window.Import(fixture.TextFolder());
    const QStringList notices = TMessageBoxHook::TakeShownTexts();
    QCOMPARE(notices.size(), 1);
    // Only the start of the notice is fixed, so details may follow it.
    QVERIFY2(notices[0].startsWith(QStringLiteral("找不到文本导入模块，无法导入文章！")),
             qPrintable(notices[0]));
    QVERIFY(window.Form.suiButton2->isEnabled());
    QCOMPARE(fixture.Store.RowCount(), 0);
}

void TestTextImport::CancelStopsBeforeTheNextFile() {
    TImportFixture fixture;
    for (int i = 0; i < 5; ++i) {
        fixture.Write(QStringLiteral("poem%1.txt").arg(i), Encode("GBK", Poem));
    }
    TWindow window(fixture);
    // "取消导入" pressed while the run handles events after its first file.
    connect(window.Form.RzListView1->model(), &QAbstractItemModel::rowsInserted, this,
            [&window] { window.Form.suiButton1->click(); });
    window.Import(fixture.TextFolder());
    QCOMPARE(window.Form.RzListView1->topLevelItemCount(), 1);
    QCOMPARE(fixture.Store.RowCount(), 1);
    QCOMPARE(TMessageBoxHook::TakeShownTexts(), QStringList{QStringLiteral("导入结束！")});
    QCOMPARE(window.Form.result(), int(QDialog::Accepted));
    QVERIFY(!window.Form.isVisible());
}

void TestTextImport::CloseRequestWaitsForTheRun() {
    TImportFixture fixture;
    for (int i = 0; i < 3; ++i) {
        fixture.Write(QStringLiteral("poem%1.txt").arg(i), Encode("GBK", Poem));
    }
    TWindow window(fixture);
    bool visibleAfterClose = false;
    // close() and reject() during the run must not hide the form. All three files are stored and
    // the result is still Accepted.
    connect(window.Form.RzListView1->model(), &QAbstractItemModel::rowsInserted, this, [&] {
        window.Form.close();
        window.Form.reject();
        visibleAfterClose = window.Form.isVisible();
    });
    window.Import(fixture.TextFolder());
    QVERIFY(visibleAfterClose);
    QCOMPARE(fixture.Store.RowCount(), 3);
    QCOMPARE(window.Form.result(), int(QDialog::Accepted));
}

void TestTextImport::FailedStoreIsAFailedRowAndTheRunGoesOn() {
    TImportFixture fixture;
    // A trigger in the database aborts only the insert of the title 坏, so one store fails and the
    // other two go through.
    fixture.Store.Exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON EARTICLE WHEN NEW.TITLE = '坏' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    fixture.Write(QStringLiteral("坏.txt"), Encode("GBK", Poem));
    fixture.Write(QStringLiteral("好.txt"), Encode("GBK", Poem));
    fixture.Write(QStringLiteral("也好.txt"), Encode("GBK", Poem));
    TWindow window(fixture);
    window.Import(fixture.TextFolder());
    QCOMPARE(fixture.StoredTitles(Book), (QStringList{"也好", "好"}));
    int failed = 0;
    for (const TRow &row : Rows(window.Form)) {
        if (row.Picture == 1) {
            ++failed;
            QVERIFY(row.Path.endsWith(QStringLiteral("/坏.txt")));
            QVERIFY(row.Title.isEmpty());
        }
    }
    QCOMPARE(failed, 1);
    // 2 equals the files stored here; the failed 坏 is not counted.
    QCOMPARE(window.Form.RzPanel1Tag, 2);
}

void TestTextImport::BookNameIsReadForEachFile() {
    TImportFixture fixture;
    fixture.Write(QStringLiteral("one.txt"), Encode("GBK", Poem));
    fixture.Write(QStringLiteral("two.txt"), Encode("GBK", Poem));
    TWindow window(fixture, QStringLiteral("甲"));
    // The book box is changed after the first row, so the second file lands in 乙: the book is read
    // again for each file.
    connect(window.Form.RzListView1->model(), &QAbstractItemModel::rowsInserted, this,
            [&window] { window.Form.CbxDir->setEditText(QStringLiteral("乙")); });
    window.Import(fixture.TextFolder());
    QCOMPARE(fixture.StoredTitles(QStringLiteral("甲")).size(), 1);
    QCOMPARE(fixture.StoredTitles(QStringLiteral("乙")).size(), 1);
}

void TestTextImport::BigFileShowsProgressWithoutFreezing() {
    TImportFixture fixture;
    // 10 MB of GBK text in lines.
    QString line;
    for (int i = 0; i < 40; ++i) {
        // Forty characters cycling through Poem. Index 12 of Poem is its LF, and i % 25 == 12 (i =
        // 12 and i = 37) takes Poem.at(0) instead, so no line breaks inside a line.
        line += Poem.at(i % Poem.size() == 12 ? 0 : i % Poem.size());
    }
    QStringList lines;
    // Each line is 40 two-byte GBK characters plus CR LF, 82 bytes, so 10485760 / 82 gives 127875
    // lines, about 10 MB.
    for (int i = 0; i < 10 * 1024 * 1024 / 82; ++i) {
        lines << line;
    }
    const QByteArray bytes = Encode("GBK", lines.join(QStringLiteral("\r\n")));
    QVERIFY(bytes.size() >= 10 * 1000 * 1000);
    fixture.Write(QStringLiteral("big.txt"), bytes);
    TWindow window(fixture);
    QList<int> values;
    // Every value the file progress bar passes through; the last must be 1000, the bar's full
    // value.
    connect(window.Form.PbFile, &QProgressBar::valueChanged, this, [&](int v) { values << v; });
    int ticks = 0;
    // A 5 ms timer counts while Import runs. At least three ticks show the event loop kept running
    // during the big file.
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(5);
    window.Import(fixture.TextFolder());
    ticker.stop();
    QVERIFY2(std::any_of(values.begin(), values.end(), [](int v) { return v > 0 && v < 1000; }),
             qPrintable(QStringLiteral("%1 progress values").arg(values.size())));
    QCOMPARE(values.last(), 1000);
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    const int parts = fixture.Store.RowCount();
    // Rounds the parts up at 50000 words each; e.g. 120001 words give (120000 / 50000) + 1 = 3
    // parts.
    QCOMPARE(parts, (CountWords(lines.join(QString())) - 1) / 50000 + 1);
    // One log row for the file, however many parts it became.
    QCOMPARE(window.Form.RzListView1->topLevelItemCount(), 1);
}

// While a search filters the tree a book's caption also holds its count of matches
// ("书名（1）"); the import still goes into the book itself.
void TestTextImport::MainWindowCommandImportsIntoTheChosenBook_data() {
    QTest::addColumn<bool>("filtered");
    QTest::newRow("whole tree") << false;
    QTest::newRow("tree filtered by a search") << true;
}

void TestTextImport::MainWindowCommandImportsIntoTheChosenBook() {
    QFETCH(bool, filtered);
    // The library holds one article 旧文 in Book, with text 旧, so a search for 旧 matches it.
    TLibraryWindow library([](TStoreFixture &store) {
        store.InsertArticle(Book, QStringLiteral("旧文"), QStringLiteral("旧"));
    });
    // TLibraryWindow has its own store, so the module is copied into that store's folder.
    QVERIFY(QFile::copy(qEnvironmentVariable("MX_DIST_DIR") + QStringLiteral("/libProseFeed.so"),
                        library.Store.Folder().FilePath(QStringLiteral("libProseFeed.so"))));
    const QString folder = library.Store.Folder().FilePath(QStringLiteral("texts"));
    library.Store.Folder().WriteFile(QStringLiteral("texts/新诗.txt"), Encode("GBK", Poem));
    QVERIFY(library.Form->FileToArticle->isEnabled());
    if (filtered) {
        library.Form->EdtSearch->setText(QStringLiteral("旧"));
        QTest::keyClick(library.Form->EdtSearch, Qt::Key_Return);
        // While filtered, the book's caption carries its match count, so the path selected is
        // 唐诗（1）/旧文.
        library.Select(Book + QStringLiteral("（1）/旧文"));
    } else {
        library.Select(Book + QStringLiteral("/旧文"));
    }

    QString handedBook;
    // trigger() does not return until the modal form closes, so this zero-delay timer runs inside
    // the form's event loop and drives it.
    QTimer::singleShot(0, this, [&] {
        auto *form = qobject_cast<TFileLoaderForm *>(QApplication::activeModalWidget());
        QVERIFY(form != nullptr);
        // Read before the run starts: the form must get Book itself, not the caption with its
        // count.
        handedBook = form->CbxDir->currentText();
        form->EdtFileName->setText(folder);
        form->suiButton2->click();
    });
    library.Form->FileToArticle->trigger();
    QCOMPARE(handedBook, Book);
    if (filtered) {
        // The filter is cleared so the tree shows whole books again before the nodes are looked
        // up.
        library.Form->EdtSearch->clear();
        QTest::keyClick(library.Form->EdtSearch, Qt::Key_Return);
    }
    // The tree is rebuilt after OK: the new article is there.
    QVERIFY(library.Node(Book + QStringLiteral("/新诗")) != nullptr);
    QVERIFY(library.Node(Book + QStringLiteral("/旧文")) != nullptr);
}

void TestTextImport::ToolPrintsOneLinePerFile_data() {
    QTest::addColumn<bool>("withFailure");
    QTest::newRow("all stored") << false;
    QTest::newRow("one failed") << true;
}

void TestTextImport::ToolPrintsOneLinePerFile() {
    QFETCH(bool, withFailure);
    TImportFixture fixture;
    fixture.Write(QStringLiteral("gbk.txt"), Encode("GBK", Poem));
    fixture.Write(QStringLiteral("sub/utf8.TXT"), Encode("UTF-8", Poem));
    fixture.Write(QStringLiteral("skip.doc"), Encode("UTF-8", Poem));
    if (withFailure) {
        // The literal holds a NUL byte, so its length is given explicitly.
        fixture.Write(QStringLiteral("bin.txt"), QByteArray("\x01\x02\x00\x03", 4));
    }
    QProcess tool;
    tool.start(QStringLiteral(MX_TOOL_PATH),
               {QStringLiteral("import-texts"), fixture.TextFolder(), QStringLiteral("--book"),
                Book, QStringLiteral("--app"), fixture.Store.AppDir()});
    QVERIFY(tool.waitForFinished(60000));
    // Exit status 1 when any file failed, 0 when every one was stored.
    QCOMPARE(tool.exitCode(), withFailure ? 1 : 0);
    const QStringList lines =
        QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Each file line has four tab-separated fields: status, encoding, title and full path.
    QVERIFY(lines.contains(QStringLiteral("stored\tGB18030\tgbk\t") + fixture.TextFolder() +
                           QStringLiteral("/gbk.txt")));
    QVERIFY(lines.contains(QStringLiteral("stored\tUTF-8\tutf8\t") + fixture.TextFolder() +
                           QStringLiteral("/sub/utf8.TXT")));
    // Two file lines, a summary line and the closing line, plus one more with the failed file.
    QCOMPARE(lines.size(), withFailure ? 5 : 4);
    if (withFailure) {
        QVERIFY(std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
            return line.startsWith(QStringLiteral("failed\t-\t") + fixture.TextFolder() +
                                   QStringLiteral("/bin.txt\t不是文本文件"));
        }));
    }
    // The line before last holds the stored count; the failed bin.txt is not counted.
    QVERIFY(lines.at(lines.size() - 2).contains(QStringLiteral("导入%1个").arg(2)));
    QCOMPARE(lines.last(), QStringLiteral("导入结束！"));
    QCOMPARE(fixture.StoredText(Book, QStringLiteral("utf8")), Poem);
}

void TestTextImport::ToolKilledMidRunLosesNothingReported() {
    TImportFixture fixture;
    // Texts of about 70 KB (one article each), each with its number in every line.
    for (int i = 0; i < 300; ++i) {
        QStringList lines;
        for (int l = 0; l < 2000; ++l) {
            // Every line starts with its file's number, so a stored text can be checked against
            // its title.
            lines << QStringLiteral("第%1篇，").arg(i) + Poem.left(12);
        }
        // Names run t000 to t299, e.g. 7 gives "t007"; mid(1).toInt() below turns the title back
        // into 7.
        fixture.Write(QStringLiteral("t%1.txt").arg(i, 3, 10, QLatin1Char('0')),
                      Encode("GBK", lines.join(QStringLiteral("\r\n"))));
    }
    QProcess tool;
    tool.start(QStringLiteral(MX_TOOL_PATH),
               {QStringLiteral("import-texts"), fixture.TextFolder(), QStringLiteral("--book"),
                Book, QStringLiteral("--app"), fixture.Store.AppDir()});
    QVERIFY(tool.waitForStarted());
    QStringList reported;
    // Reads stdout until ten stored lines have come or the tool has ended on its own.
    while (reported.size() < 10 && tool.state() == QProcess::Running) {
        tool.waitForReadyRead(10000);
        while (tool.canReadLine()) {
            const QStringList fields = QString::fromUtf8(tool.readLine()).trimmed().split(u'\t');
            // Field 0 is the status and field 2 the title.
            if (fields.value(0) == QLatin1String("stored")) {
                reported << fields.value(2);
            }
        }
    }
    ::kill(static_cast<pid_t>(tool.processId()), SIGKILL);
    tool.waitForFinished();
    QVERIFY(reported.size() >= 10);
    // If all 300 articles were stored, the kill came after the end and the checks below would
    // prove nothing.
    QVERIFY2(fixture.Store.RowCount() < 300, "the run ended before the kill");
    // Every article a line reported is there whole; nothing else is there half.
    for (const TStoreRow &row : fixture.Store.Rows()) {
        const QStringList lines = TLineList::FromStoredText(row.Text).Lines();
        // Every stored row must be complete: all 2000 lines, the last carrying the number of its
        // own title.
        QCOMPARE(lines.size(), 2000);
        QCOMPARE(lines.last(),
                 QStringLiteral("第%1篇，").arg(row.Title.mid(1).toInt()) + Poem.left(12));
    }
    // Every title the tool printed as stored must really be in the library.
    for (const QString &title : reported) {
        QVERIFY(!fixture.StoredText(Book, title).isEmpty());
    }
}

void TestTextImport::AuthorLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("author");
    QTest::newRow("full-width colon") << "作者：李白\n床前明月光"
                                      << "李白";
    QTest::newRow("ASCII colon") << "作者:李白\n床前明月光"
                                 << "李白";
    QTest::newRow("blanks around") << "  作者：  李白  \n床前明月光"
                                   << "李白";
    QTest::newRow("full-width blanks before") << "　　作者：李白\n床前明月光"
                                              << "李白";
    QTest::newRow("below the title") << "静夜思\n\n作者：李白\n床前明月光"
                                     << "李白";
    // 作者 must be a whole line-start word followed by a colon; a sentence, a missing colon, a
    // longer word or a split 作 者 all give 佚名.
    QTest::newRow("a sentence that begins with 作者") << "作者认为这个问题值得讨论。\n正文"
                                                      << "佚名";
    QTest::newRow("no colon") << "作者 李白\n床前明月光"
                              << "佚名";
    QTest::newRow("作者 inside a word") << "合作者：张三\n正文"
                                        << "佚名";
    QTest::newRow("a blank between 作 and 者") << "作 者：李白\n正文"
                                               << "佚名";
    QTest::newRow("nothing after the colon") << "作者：\n正文"
                                             << "佚名";
    // Only the first author line counts, even when a second one follows.
    QTest::newRow("the later of two lines counts not") << "作者：李白\n作者：杜甫"
                                                       << "李白";
    // An author line after ten other lines is not looked for.
    QTest::newRow("after ten lines") << "一\n二\n三\n四\n五\n六\n七\n八\n九\n十\n作者：李白"
                                     << "佚名";
    // 41 characters after the colon are too many for a name.
    QTest::newRow("a name too long to be one") << "作者：" + QString(41, u'长') << "佚名";
}

void TestTextImport::AuthorLine() {
    QFETCH(QString, text);
    QFETCH(QString, author);
    TImportFixture fixture;
    const QString path = fixture.Write(QStringLiteral("文.txt"), Encode("UTF-8", text));
    TProseFeedModule module(fixture.Store.AppDir());
    // The loader is driven directly, with the calls the older-module test shows the window makes
    // under 自动.
    module.Loader().SetOptions(-1, 1);
    module.Loader().SetOption(1);
    const std::unique_ptr<TArticleDTO> article = module.Loader().LoadFile(QFile::encodeName(path));
    QCOMPARE(article->Author, author);
    // The author line stays in the text.
    QCOMPARE(article->Lines.join(u'\n'), text);
}

void TestTextImport::ChosenEncodingReadsEveryFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("text");     // null: the file fails
    QTest::addColumn<QString>("encoding"); // the log's column; a failed row: its reason
    const QByteArray big5 = Encode("Big5", Traditional);
    // Decoding the Big5 bytes as GB18030 gives other text.
    QStringDecoder asGb18030("GB18030");
    const QString big5AsGb18030 = asGb18030.decode(big5);
    // Without these checks the case would not show that the user's choice won over detection.
    QVERIFY(!asGb18030.hasError() && big5AsGb18030 != Traditional);
    QTest::newRow("自动 finds Big5") << big5 << "自动" << Traditional << "Big5";
    QTest::newRow("Big5 chosen") << big5 << "Big5" << Traditional << "Big5";
    // Big5's bytes are valid GB18030 too: the user's choice wins over the detection.
    QTest::newRow("GB18030 chosen for Big5 bytes")
        << big5 << "GB18030" << big5AsGb18030 << "GB18030";
    QTest::newRow("UTF-16LE without a mark")
        << Encode("UTF-16LE", Poem) << "UTF-16LE" << Poem << "UTF-16LE";
    QTest::newRow("UTF-16BE with its mark")
        << QByteArray("\xFE\xFF") + Encode("UTF-16BE", Poem) << "UTF-16BE" << Poem << "UTF-16BE";
    QTest::newRow("UTF-8 with its mark")
        << QByteArray("\xEF\xBB\xBF") + Encode("UTF-8", Poem) << "UTF-8" << Poem << "UTF-8";
    QTest::newRow("GBK bytes are no UTF-8")
        << Encode("GBK", Poem) << "UTF-8" << QString() << "文件不是有效的 UTF-8 编码文本";
}

void TestTextImport::ChosenEncodingReadsEveryFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, choice);
    QFETCH(QString, text);
    QFETCH(QString, encoding);
    TImportFixture fixture;
    fixture.Write(QStringLiteral("诗.txt"), bytes);
    TWindow window(fixture);
    window.Form.CbxEncoding->setCurrentText(choice);
    // setCurrentText only selects an existing item; this checks the choice took.
    QCOMPARE(window.Form.CbxEncoding->currentText(), choice);
    window.Import(fixture.TextFolder());
    QCOMPARE(TMessageBoxHook::TakeShownTexts(), QStringList{QStringLiteral("导入结束！")});
    const QList<TRow> rows = Rows(window.Form);
    QCOMPARE(rows.size(), 1);
    if (text.isNull()) {
        QCOMPARE(rows[0].Picture, 1);
        // For a failed row the reason is read from the title's tool tip.
        QCOMPARE(rows[0].Reason, encoding);
        QCOMPARE(fixture.Store.RowCount(), 0);
    } else {
        QCOMPARE(rows[0].Picture, 0);
        QCOMPARE(rows[0].Encoding, encoding);
        QCOMPARE(fixture.StoredText(Book, QStringLiteral("诗")), text);
    }
}

void TestTextImport::OlderModuleWithoutTheEncodingExtension_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("calls"); // the loader's calls before the file; empty: none read
    // With 自动 the host asks nothing an older module does not know.
    QTest::newRow("自动") << "自动"
                          << "导入结束！"
                          << QStringList{"SetOptions(-1,1)", "SetOption(1)", "SetProgressHandler",
                                         "LoadFile"};
    // Any chosen encoding needs the extension, so the run stops before the first file with a
    // notice naming that encoding.
    QTest::newRow("an encoding chosen")
        << "UTF-16BE"
        << "文本导入模块不支持指定编码 UTF-16BE，没有导入任何文章。请把编码选为“自动”。"
        << QStringList();
}

void TestTextImport::OlderModuleWithoutTheEncodingExtension() {
    QFETCH(QString, choice);
    QFETCH(QString, notice);
    QFETCH(QStringList, calls);
    TImportFixture fixture;
    const QString module = fixture.Store.Folder().FilePath(QStringLiteral("libProseFeed.so"));
    QVERIFY(QFile::remove(module));
    // The older-contract build replaces the module the fixture copied in.
    QVERIFY(QFile::copy(QStringLiteral(MX_TEST_OLDCONTRACT_DIR "/libProseFeed.so"), module));
    fixture.Write(QStringLiteral("poem.txt"), Encode("GBK", Poem));
    TWindow window(fixture);
    window.Form.CbxEncoding->setCurrentText(choice);
    window.Import(fixture.TextFolder());
    QCOMPARE(TMessageBoxHook::TakeShownTexts(), QStringList{notice});
    // The module is unloaded in both cases, including when the run was refused.
    QVERIFY(!IsMapped(module));
    QVERIFY(window.Form.suiButton2->isEnabled());
    if (calls.isEmpty()) {
        QCOMPARE(fixture.Store.RowCount(), 0);
        QCOMPARE(window.Form.RzListView1->topLevelItemCount(), 0);
    } else {
        // The old loader returns, as the article's lines, the calls it got before the file, so the
        // stored text is that list joined by LF.
        QCOMPARE(fixture.StoredText(Book, QStringLiteral("poem")), calls.join(u'\n'));
        // The encoding column shows whatever the module's LastEncoding returns.
        QCOMPARE(Rows(window.Form).value(0).Encoding, QStringLiteral("旧"));
    }
}

void TestTextImport::ToolEncodingOption_data() {
    QTest::addColumn<QStringList>("option");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line"); // the file's line; for a refusal the start of stderr
    QTest::newRow("no option") << QStringList() << 0 << "stored\tBig5\t诗";
    QTest::newRow("auto") << QStringList{"--encoding", "auto"} << 0 << "stored\tBig5\t诗";
    QTest::newRow("自动") << QStringList{"--encoding", "自动"} << 0 << "stored\tBig5\t诗";
    // Encoding names are matched without regard to case, and auto and 自动 both mean detection.
    QTest::newRow("lower case") << QStringList{"--encoding", "big5"} << 0 << "stored\tBig5\t诗";
    QTest::newRow("GB18030 over the detection")
        << QStringList{"--encoding", "gb18030"} << 0 << "stored\tGB18030\t诗";
    // An unknown name or a missing name ends with status 2 and a message on stderr, storing
    // nothing.
    QTest::newRow("a name it does not know")
        << QStringList{"--encoding", "latin1"} << 2 << "mxtool import-texts: 不认识的编码“latin1”";
    QTest::newRow("no name") << QStringList{"--encoding"} << 2 << "usage: mxtool import-texts";
}

void TestTextImport::ToolEncodingOption() {
    QFETCH(QStringList, option);
    QFETCH(int, status);
    QFETCH(QString, line);
    TImportFixture fixture;
    fixture.Write(QStringLiteral("诗.txt"), Encode("Big5", Traditional));
    QProcess tool;
    tool.start(QStringLiteral(MX_TOOL_PATH),
               QStringList{QStringLiteral("import-texts"), fixture.TextFolder(),
                           QStringLiteral("--book"), Book, QStringLiteral("--app"),
                           fixture.Store.AppDir()} +
                   option);
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), status);
    if (status == 0) {
        const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n');
        // The first line of stdout carries the file's status, encoding, title and path.
        QCOMPARE(lines.value(0), line + u'\t' + fixture.TextFolder() + QStringLiteral("/诗.txt"));
    } else {
        const QString errors = QString::fromUtf8(tool.readAllStandardError());
        QVERIFY2(errors.startsWith(line), qPrintable(errors));
        QCOMPARE(fixture.Store.RowCount(), 0);
    }
}

void TestTextImport::GbkNamedRootFolder_data() {
    // How the folder reaches the window: typed, or answered by the folder dialog.
    QTest::addColumn<bool>("fromDialog");
    // The folder's path below the text folder, written as the user sees it.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("notice");
    const QByteArray gbk = Encode("GBK", QStringLiteral("唐诗三百首"));
    // Typed with the decoded spelling, which names nothing on disk, yet the run must find the GBK
    // folder.
    QTest::newRow("typed as the log shows GBK names") << false << "唐诗三百首"
                                                      << "导入结束！";
    // Qt's own dialogs read a name that is not UTF-8 as UTF-8 with replacement characters.
    QTest::newRow("chosen in a dialog that reads it as UTF-8")
        << true << QFile::decodeName(gbk) << "导入结束！";
    // Trailing blanks are trimmed before the folder is looked up.
    QTest::newRow("typed with blanks around") << false << "唐诗三百首  "
                                              << "导入结束！";
    // The GBK-named folder may sit in the middle of the path; only 卷一 is imported then.
    QTest::newRow("a GBK-named folder inside the path") << false << "唐诗三百首/卷一"
                                                        << "导入结束！";
    // A name with no folder behind it, in any encoding, gives the not-found notice.
    QTest::newRow("a name that is not there") << false << "宋词三百首"
                                              << "找不到路径!";
}

void TestTextImport::GbkNamedRootFolder() {
    QFETCH(bool, fromDialog);
    QFETCH(QString, shown);
    QFETCH(QString, notice);
    TImportFixture fixture;
    // A folder of a GBK name (as a Windows archive leaves it) holding a UTF-8-named folder
    // and its files; its UTF-8 spelling names nothing.
    const QByteArray gbk = Encode("GBK", QStringLiteral("唐诗三百首"));
    // The parent must exist before the nested raw folder is made, since mkdir makes one level
    // only.
    fixture.MakeRawFolder(gbk);
    fixture.WriteRawName(gbk + "/静夜思.txt", Encode("GBK", Poem));
    fixture.MakeRawFolder(gbk + "/卷一");
    fixture.WriteRawName(gbk + "/卷一/春晓.txt", Encode("UTF-8", Poem));
    // The check that the UTF-8 spelling names nothing, so a run that imports has found the folder
    // through its GBK bytes.
    QVERIFY(!QFileInfo(fixture.TextFolder() + QStringLiteral("/唐诗三百首")).exists());

    const QString folder = fixture.TextFolder() + u'/' + shown;
    TWindow window(fixture);
    if (fromDialog) {
        TFileDialogHook::QueueAnswer(folder);
        window.Form.EdtFileNameButton->trigger();
        // The dialog fills the path box and the run is started by hand, instead of through Import.
        window.Form.suiButton2->click();
    } else {
        window.Import(folder);
    }
    QCOMPARE(TMessageBoxHook::TakeShownTexts(), QStringList{notice});
    QStringList expected;
    if (notice == QStringLiteral("导入结束！")) {
        expected << QStringLiteral("春晓");
        // 静夜思 sits directly in the GBK folder, so it is expected only when that folder is the
        // root; "唐诗三百首/卷一" contains a slash and yields only 春晓.
        if (!shown.contains(u'/')) {
            expected << QStringLiteral("静夜思");
        }
    }
    QCOMPARE(fixture.StoredTitles(Book), expected);
    for (const QString &title : expected) {
        QCOMPARE(fixture.StoredText(Book, title), Poem);
    }
    // The log shows the GBK name as read in GB18030.
    for (const TRow &row : Rows(window.Form)) {
        QVERIFY2(row.Path.startsWith(fixture.TextFolder() + QStringLiteral("/唐诗三百首/")),
                 qPrintable(row.Path));
    }
}

void TestTextImport::ToolFindsAGbkNamedFolderByItsBytes() {
    TImportFixture fixture;
    const QByteArray gbk = Encode("GBK", QStringLiteral("唐诗"));
    fixture.MakeRawFolder(gbk);
    fixture.WriteRawName(gbk + "/静夜思.txt", Encode("GBK", Poem));
    const QByteArray link = QFile::encodeName(fixture.TextFolder()) + '/' + gbk + "/passwd.txt";
    // A link inside the chosen folder to a file outside it; the tool must report it and not read
    // it.
    QCOMPARE(::symlink("/etc/passwd", link.constData()), 0);
    // QProcess encodes every word as UTF-8, so the shell writes the GBK bytes itself (octal
    // escapes of printf).
    QString octal;
    for (const char byte : gbk) {
        // Each byte becomes a backslash and three octal digits, e.g. byte 0xCC gives "\314", which
        // printf turns back into that byte.
        octal +=
            QStringLiteral("\\%1").arg(static_cast<unsigned char>(byte), 3, 8, QLatin1Char('0'));
    }
    QProcess tool;
    // After -c and the script, the arguments become $0 to $3: the tool, the text folder, the book
    // and the application folder.
    tool.start(QStringLiteral("/bin/sh"),
               {QStringLiteral("-c"),
                QStringLiteral("exec \"$0\" import-texts \"$1/$(printf '%1')\" --book \"$2\" "
                               "--app \"$3\"")
                    .arg(octal),
                QStringLiteral(MX_TOOL_PATH), fixture.TextFolder(), Book, fixture.Store.AppDir()});
    QVERIFY(tool.waitForFinished(60000));
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n');
    // stderr is added to the failure message to show why the line is missing.
    QVERIFY2(lines.contains(QStringLiteral("stored\tGB18030\t静夜思\t") + fixture.TextFolder() +
                            QStringLiteral("/唐诗/静夜思.txt")),
             qPrintable(lines.join(u'\n') + errors));
    // The link to a file outside the folder is reported, not read.
    QVERIFY(lines.contains(QStringLiteral("failed\t-\t") + fixture.TextFolder() +
                           QStringLiteral("/唐诗/passwd.txt\t链接指向所选目录以外，未导入")));
    // Status 1 comes from the refused link; the GBK-named poem is the only article stored.
    QCOMPARE(tool.exitCode(), 1);
    QCOMPARE(fixture.StoredTitles(Book), QStringList{QStringLiteral("静夜思")});
}

void TestTextImport::LinkedFiles_data() {
    // Where the link "诗.txt" lies below the chosen folder, and what it points at: "TEXTS"
    // stands for the chosen folder, "OTHER" for a folder beside it.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("stored");
    QTest::newRow("a file beside it") << "诗.txt"
                                      << "TEXTS/real.txt" << true;
    QTest::newRow("by a relative path") << "诗.txt"
                                        << "real.txt" << true;
    QTest::newRow("up from a subfolder, still inside") << "sub/诗.txt"
                                                       << "../real.txt" << true;
    // From texts, ../texts/real.txt leads out and back to the same file, so it counts as inside.
    QTest::newRow("out and back in") << "诗.txt"
                                     << "../texts/real.txt" << true;
    QTest::newRow("/etc/passwd") << "诗.txt"
                                 << "/etc/passwd" << false;
    QTest::newRow("a file of another folder") << "诗.txt"
                                              << "OTHER/secret.txt" << false;
    // From sub, ../../other ends in a folder beside the chosen one.
    QTest::newRow("up and out by a relative path") << "sub/诗.txt"
                                                   << "../../other/secret.txt" << false;
    // "texts2" begins with the same characters as "texts", so this case fails if being inside were
    // judged by a string prefix.
    QTest::newRow("a folder whose name begins like the chosen one") << "诗.txt"
                                                                    << "TEXTS2/secret.txt" << false;
    // hop is itself a link to /etc/passwd, so a link to it leads out in two steps.
    QTest::newRow("a link inside that leads out") << "诗.txt"
                                                  << "TEXTS/hop" << false;
}

void TestTextImport::LinkedFiles() {
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(bool, stored);
    TImportFixture fixture;
    // base/texts is the chosen folder; base/other and base/texts2 lie beside it.
    const QString base = fixture.TextFolder();
    const QString texts = base + QStringLiteral("/texts");
    const QString secret = QStringLiteral("这是别人的秘密，不该进文章库。");
    fixture.Write(QStringLiteral("texts/real.txt"), Encode("UTF-8", Poem));
    QDir().mkpath(texts + QStringLiteral("/sub"));
    fixture.Write(QStringLiteral("other/secret.txt"), Encode("UTF-8", secret));
    fixture.Write(QStringLiteral("texts2/secret.txt"), Encode("UTF-8", secret));
    QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), texts + QStringLiteral("/hop")));
    const QString linkPath = texts + u'/' + link;
    // Relative targets are kept as written and so resolve against the folder that holds the link.
    QCOMPARE(::symlink(QFile::encodeName(QString(target)
                                             .replace(QStringLiteral("TEXTS2"), base + "/texts2")
                                             .replace(QStringLiteral("TEXTS"), texts)
                                             .replace(QStringLiteral("OTHER"), base + "/other"))
                           .constData(),
                       QFile::encodeName(linkPath).constData()),
             0);
    // isFile follows the link, so this checks every target really resolves to a file before the
    // run.
    QVERIFY(QFileInfo(linkPath).isFile());

    TWindow window(fixture);
    window.Import(texts);
    QCOMPARE(TMessageBoxHook::TakeShownTexts(), QStringList{QStringLiteral("导入结束！")});
    const QList<TRow> rows = Rows(window.Form);
    const TRow *row = RowOf(rows, QStringLiteral("/诗.txt"));
    QVERIFY(row != nullptr);
    if (stored) {
        QCOMPARE(row->Picture, 0);
        QCOMPARE(fixture.StoredText(Book, QStringLiteral("诗")), Poem);
    } else {
        QCOMPARE(row->Picture, 1);
        QCOMPARE(row->Reason, QStringLiteral("链接指向所选目录以外，未导入"));
        QVERIFY(fixture.StoredText(Book, QStringLiteral("诗")).isNull());
    }
    // Nothing from outside reached the library, whatever its title.
    for (const TStoreRow &storedRow : fixture.Store.Rows()) {
        QVERIFY(!storedRow.Text.contains(QStringLiteral("秘密")));
        QVERIFY(!storedRow.Text.contains(QStringLiteral("root:")));
    }
    // real.txt itself is stored in every case, through the folder walk.
    QVERIFY(fixture.StoredTitles(Book).contains(QStringLiteral("real")));
}

// QTEST_MAIN builds the application type the widget tests need for the forms they show.
QTEST_MAIN(TestTextImport)
#include "test_text_import.moc"
