/*
 * Maps each message key to its fixed Chinese text and hands it out, with an optional single
 * substitution. The table is built once, on the first lookup, and only read after that. Texts
 * written with %d or %s get their figure from the two-argument overloads here. Texts written with
 * %1, %2 are returned with those markers still in place, and the caller fills them through
 * QString::arg.
 */
#include "app/Const.h"

#include "app/Addresses.h"

#include <QHash>

namespace Const {

namespace {

// A function-local static is built on the first call, and the language makes that build
// thread-safe. Every later call returns the same table.
const QHash<int, QString> &Table() {
    // The download line is the only entry put together at run time: its fixed text is joined with
    // Addresses::DownloadPage, read as UTF-8. In ResumeOneQuestion, "%2%（" keeps a literal percent
    // sign after the figure, because QString::arg replaces only a % followed by digits.
    static const QHash<int, QString> table = {
        {ReadmeDownloadLine, QStringLiteral("eap文件需要用\"明心轩阅读器\"打开，下载地址：") +
                                 QString::fromUtf8(Addresses::DownloadPage)},
        {Exporting, QStringLiteral("正在导出 ")},
        {Compressing, QStringLiteral("正在压缩 ")},
        {Importing, QStringLiteral("正在导入 ")},
        {Decompressing, QStringLiteral("正在解压 ")},
        {BadFileFormat, QStringLiteral("文件格式不对！")},
        {DamagedFile, QStringLiteral("文件受损，无法打开后面的文章！")},
        {Saved, QStringLiteral("已经保存!")},
        {BatchImportDone, QStringLiteral("导入结束！")},
        {WordCountNotice, QStringLiteral("共%d个字")},
        {TooLongQuestion,
         QStringLiteral("本篇文章超过%d字，建议您分篇保存，以优化性能。是否继续保存？")},
        {BatchImportHint,
         QStringLiteral("处理指定目录下的所有文本文件，以文件名作为文章标题、文件内容作为正文保存"
                        "。大文章会自动分割为每篇10万字的小文章。")},
        {PleaseWait, QStringLiteral("正在处理，请稍候...")},
        {ChooseBook, QStringLiteral("请选择一本书！")},
        {ChooseArticles, QStringLiteral("请先选择一篇或者多篇文章！")},
        {DeleteQuestion, QStringLiteral("即将删除%d篇文章，是否继续？")},
        {EmptyBookTip,
         QStringLiteral("没有文章的书目不会被持久保存，如果要保存，请在此书目下添加文章！")},
        {ChooseFolder, QStringLiteral("请选择文件所在的书目")},
        {PathNotFound, QStringLiteral("找不到路径!")},
        {EmptyBookName, QStringLiteral("书目不能为空!")},
        {ExportDone, QStringLiteral("导出完成!")},
        {ImportDone, QStringLiteral("导入完成!")},
        {SaveEditsQuestion, QStringLiteral("文章已修改，是否保存？")},
        {TextLoaderMissing, QStringLiteral("找不到文本导入模块，无法导入文章！")},
        {ReadOnlyNoImport, QStringLiteral("文章库是只读的，不能导入文章！")},
        {ReadOnlyLibraryImport,
         QStringLiteral("文章库是只读的，不能导入文章包！请检查文章库文件和所在文件夹的写权限。")},
        {ReadOnlyLibrary,
         QStringLiteral("文章库 %s 是只读的（文件或其所在的文件夹不可写）。\n"
                        "可以查看和阅读其中的文章，但不能添加、修改、删除或导入文章。")},
        {EncodingRefused,
         QStringLiteral("文本导入模块不支持指定编码 %s，没有导入任何文章。请把编码选为“自动”。")},
        {LinkLeadsOutside, QStringLiteral("链接指向所选目录以外，未导入")},
        {PackageStoreFailed,
         QStringLiteral("文章库无法保存文章《%s》，导入已停止（在它之前的文章已经保存）。原因：")},
        {PackageRecordTooLong,
         QStringLiteral("文章包中的文章《%s》太长，文章库无法保存（一篇文章最多%d字节）。"
                        "没有导入任何文章。")},
        {PackageNotAFile, QStringLiteral("%s 不是普通文件，不能作为文章包打开！")},
        {ExportOutsideCodePage,
         QStringLiteral("下列文章含有代码页936（GBK）以外的字符，已按GB18030写入，没有丢失；"
                        "但只能读代码页936的阅读器打不开这个文章包：")},
        {ExportControlsDropped,
         QStringLiteral("下列文章含有XML不能保存的控制字符，导出时已去掉这些字符：")},
        {HistoryExported, QStringLiteral("已导出%d条阅读记录。")},
        {HistoryExportFailed, QStringLiteral("阅读记录没有导出。原因：%s")},
        {HistorySinceInvalid, QStringLiteral("日期 %s 不对，请写成 YYYY-MM-DD，例如 2026-03-01。")},
        {HistoryNoRecords,
         QStringLiteral("还没有阅读记录。读完一篇文章后，这里会显示速度和理解成绩。")},
        {HistoryReadOnly,
         QStringLiteral("文章库是只读的：这里显示已有的记录，新的阅读不会被记录。")},
        {BackupDone, QStringLiteral("文章库已备份到 %s")},
        {BackupFailed, QStringLiteral("备份文章库失败，没有写出备份文件。原因：%s")},
        {BackupIntoLibrary, QStringLiteral("%s 是文章库自己的文件，不能用作备份文件。")},
        {RestoreRefused, QStringLiteral("没有恢复文章库，当前的文章库没有任何改动。原因：%s")},
        {RestoreLibraryInUse,
         QStringLiteral("文章库 %s 正被另一个程序使用，不能替换。请先关闭使用它的程序。")},
        {RestoreSameFile, QStringLiteral("%s 就是正在使用的文章库。")},
        {RestoreKept, QStringLiteral("原来的文章库保留为 %s")},
        {RestoreReadFailed, QStringLiteral("读 %s 失败")},
        {RestoreReadOnly,
         QStringLiteral("文章库 %s 是只读的（文件或其所在的文件夹不可写），不能用备份替换它。")},
        {LibraryFileFilter, QStringLiteral("文章库 (*.db)|*.db|所有文件 (*)|*")},
        {ReadingTextNotRead,
         QStringLiteral("阅读中有文章的正文没能从文章库读出，这些文章显示为空白：\n%s")},
        // The texts below take their figures through QString::arg (%1, %2, ...).
        {RestoreQuestion, QStringLiteral("用备份 %1 替换当前的文章库吗？\n"
                                         "当前的文章库会保留为 %2。")},
        {RestoreDone, QStringLiteral("文章库已恢复：%1 本书，%2 篇文章。")},
        {RestoreNotAFile, QStringLiteral("%1 是一个%2，不是文章库文件。")},
        {BackupDefaultName, QStringLiteral("明心轩文章库-%1.db")},
        {ResumeOneQuestion,
         QStringLiteral("《%1》上次读到 %2%（第 %3 字）。\n接着上次的地方读，还是从头读？")},
        {ResumeSeveralQuestion,
         QStringLiteral("有 %1 篇文章上次没有读完：\n%2\n接着上次的地方读，还是从头读？")},
        {ResumeArticleLine, QStringLiteral("《%1》读到 %2%（第 %3 字）")},
        {ResumeGoOn, QStringLiteral("接着读")},
        {ResumeFromStart, QStringLiteral("从头读")},
        {RecordNotStored,
         QStringLiteral("这次阅读的记录没有全部保存下来（阅读本身和阅读设置不受影响）：\n%1")},
        {ReadCountLine, QStringLiteral("已读%1次")},
        {LastPaceLine, QStringLiteral("上次 %1 字/分钟")},
        {ToolLibraryMissing,
         QStringLiteral("文章库 %1 不存在，什么也没有做。\n"
                        "请用 --app 指明程序目录（其中的 db/Lumo.db 就是文章库），"
                        "或者加上 --create 在这里新建一个空的文章库。")},
        {ToolNothingToExport, QStringLiteral("文章库 %1 中没有文章可以导出，没有写文章包 %2。")},
        {ToolNoSuchBook, QStringLiteral("文章库 %1 中没有书目“%2”，没有写文章包 %3。")},
        {ToolTwoLibraries, QStringLiteral("只能指定一个文章库：--app 给了 %1 次。")},
    };
    return table;
}

} // namespace

QString Message(int key) {
    // QHash::value gives a default-constructed, empty QString for a key the table lacks, so a
    // wrong key shows as a blank text instead of failing.
    return Table().value(key);
}

QString Message(int key, int number) {
    // Every %d in the text is replaced, not just the first. For example, DeleteQuestion with 3
    // gives "即将删除3篇文章，是否继续？".
    return Message(key).replace(QStringLiteral("%d"), QString::number(number));
}

// Each overload starts again from the stored text. So a text holding both %s and %d, such as
// PackageRecordTooLong, has only one kind of marker filled by any single call here.
QString Message(int key, const QString &text) {
    return Message(key).replace(QStringLiteral("%s"), text);
}

} // namespace Const
