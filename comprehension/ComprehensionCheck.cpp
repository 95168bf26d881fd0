#include "comprehension/ComprehensionCheck.h"

#include "app/GlobalManager.h"
#include "comprehension/ComprehensionDialog.h"
#include "modules/PacerKit/WordCutter.h"
#include "util/Tools.h"

#include <QRandomGenerator>

#include <utility>

namespace ComprehensionCheck {

namespace {

// The article's length as the library counts it: its lines' words, none across a line end.
qint64 ArticleChars(const QStringList &lines) {
    qint64 chars = 0;
    for (const QString &line : lines) {
        chars += CountWords(line);
    }
    return chars;
}

} // namespace

std::optional<int> Offer(QWidget *parent, TGlobalManager &settings, const TArticleDTO &article,
                         double paceReached) {
    if (!settings.ComprehensionCheck || ArticleChars(article.Lines) < MinArticleChars) {
        return std::nullopt;
    }
    const TWordCutter cutter;
    // A new seed each time: the same article asks other questions at its next reading.
    QList<TClozeQuestion> questions =
        Cloze::BuildQuestions(article.Lines, QRandomGenerator::global()->generate(), cutter);
    if (questions.isEmpty()) {
        return std::nullopt;
    }
    if (const auto hooked =
            TComprehensionCheckHook::Answer({article.Title, questions, paceReached})) {
        return *hooked;
    }
    TComprehensionDialog dialog(settings, article.Title, std::move(questions), paceReached, parent);
    dialog.exec();
    return dialog.Percent();
}

} // namespace ComprehensionCheck
