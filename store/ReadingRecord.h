#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One stored reading of one article: the training record. Rows outlive their article (title
// and book are kept in the row), and packages never carry them.
class TReadingRecord {
public:
    qint64 Id = 0;     // the row's id, set when stored
    QDateTime Started; // local time
    int Method = 0;    // the reading button's tag: 0 线式阅读, 1 止移跟读
    int ArticleId = 0; // the article's Id when read (the row may be gone since)
    QString Title;
    QString Book;
    qint64 Characters = 0;    // counted as the library counts them
    double ActiveSeconds = 0; // pauses excluded
    int PaceSet = 0;          // 字/分钟
    bool ReadToEnd = false;
    int StopOffset = 0;               // index into the article's lines joined with '\n'
    std::optional<int> Comprehension; // percent right in the check, when one was taken

    // Characters ÷ active minutes; 0 without active time.
    double PaceReached() const {
        return ActiveSeconds > 0 ? Characters * 60.0 / ActiveSeconds : 0.0;
    }
    // The pace reached times the share right, when a check was taken.
    std::optional<double> EffectivePace() const {
        if (!Comprehension) {
            return std::nullopt;
        }
        return PaceReached() * *Comprehension / 100.0;
    }
};
