#include "ReadingRecordGenerator.h"

#include <QStringList>

#include <algorithm>
#include <random>

namespace {

// Titles and books of the readings: the NAME lines of manual pages in Chinese (manpages-zh).
const QStringList Titles = {
    QStringLiteral("ls - 列出目录内容"),
    QStringLiteral("cp - 复制文件和目录"),
    QStringLiteral("mv - 移动（重命名）文件"),
    QStringLiteral("cat - 连接文件并在标准输出上打印"),
    QStringLiteral("pwd - 输出当前工作目录的名称"),
    QStringLiteral("date - 打印或设置系统日期和时间"),
    QStringLiteral("sort - 对文本文件的行进行排序"),
    QStringLiteral("head - 输出文件的开头部分"),
    QStringLiteral("tail - 输出文件的末尾部分"),
    QStringLiteral("uniq - 报告或忽略重复的行"),
    QStringLiteral("chmod - 更改文件模式位"),
    QStringLiteral("wc - 输出每个文件的换行符、单词和字节数"),
};
const QStringList Books = {QStringLiteral("GNU coreutils 9.1"), QStringLiteral("Linux 用户手册"),
                           QStringLiteral("系统管理命令")};

} // namespace

int GenerateReadingRecords(IBlockService &service, const TRecordPlan &plan) {
    std::mt19937 random(plan.Seed);
    std::uniform_int_distribution<int> characters(300, 6000);
    std::uniform_int_distribution<int> second(0, 15 * 3600);
    std::uniform_int_distribution<int> percent(0, 5);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> noise(0, 45);
    const QDate firstDay = plan.LastDay.addDays(1 - plan.Days);
    TBulkWork bulk(service);
    for (int i = 0; i < plan.Readings; ++i) {
        // Oldest first, spread evenly over the days; reading starts between 07:00 and 22:00.
        const QDate day = firstDay.addDays(static_cast<qint64>(i) * plan.Days / plan.Readings);
        TReadingRecord record;
        record.Started = QDateTime(day, QTime(7, 0)).addSecs(second(random));
        record.Method = unit(random) < 0.55 ? 0 : 1;
        record.ArticleId = 1 + i % static_cast<int>(Titles.size());
        record.Title = Titles.at(record.ArticleId - 1);
        record.Book = Books.at(i % Books.size());
        record.Characters = characters(random);
        // A learner who gains about 6 字/分钟 a day; follow reading runs a little slower.
        const double progress = 6.0 * firstDay.daysTo(day);
        const double pace =
            std::max(120.0, 420 + progress - (record.Method == 1 ? 40 : 0) + noise(random));
        record.ActiveSeconds = record.Characters * 60.0 / pace;
        record.PaceSet = static_cast<int>(pace / 50) * 50;
        record.ReadToEnd = unit(random) < 0.9;
        if (record.ReadToEnd && unit(random) < 0.7) {
            // Five questions: a share right in steps of 20 %, mostly well understood.
            static constexpr int Scores[] = {100, 80, 80, 60, 100, 40};
            record.Comprehension = Scores[percent(random)];
        }
        service.AddReadingRecord(record);
    }
    return plan.Readings;
}
