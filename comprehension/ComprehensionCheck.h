#pragma once

#include "store/ArticleDTO.h"

#include <optional>

class QWidget;
class TGlobalManager;

// The comprehension check (理解测验) offered after an article is read to its end.
namespace ComprehensionCheck {

// Offers the check on the article just read, when the user has it on and the article is long
// enough, and returns the percent answered right; nothing when no check was shown or the
// reader skipped it (Esc, closing the box). `paceReached` (字/分钟) gives the effective pace
// shown with the score. Modal over `parent`.
std::optional<int> Offer(QWidget *parent, TGlobalManager &settings, const TArticleDTO &article,
                         double paceReached);

} // namespace ComprehensionCheck
