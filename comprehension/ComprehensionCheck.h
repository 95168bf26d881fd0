#pragma once

#include "app/DialogHook.h"
#include "comprehension/ClozeBuilder.h"
#include "store/ArticleDTO.h"

#include <optional>

class QWidget;
class TGlobalManager;

// The comprehension check (理解测验) offered after an article is read to its end.
namespace ComprehensionCheck {

// An article shorter than this (the library's count) is not checked.
inline constexpr int MinArticleChars = 300;

// Offers the check on the article just read, when the user has it on and the article is long
// enough, and returns the percent answered right; nothing when no check was shown or the
// reader skipped it (Esc, closing the box). `paceReached` (字/分钟) gives the effective pace
// shown with the score. Modal over `parent`.
std::optional<int> Offer(QWidget *parent, TGlobalManager &settings, const TArticleDTO &article,
                         double paceReached);

} // namespace ComprehensionCheck

// What the check was about to show, as its test hook records it.
struct TComprehensionCheckShown {
    QString Title;
    QList<TClozeQuestion> Questions;
    double PaceReached = 0;
};

// The test hook of the check: while it is installed no check window opens; every check that
// would have been shown is recorded and answered with the next queued result (a percent, or
// nothing for a skipped check; skipped when none is queued).
using TComprehensionCheckHook = TDialogHook<std::optional<int>, TComprehensionCheckShown>;
