#include "comprehension/ComprehensionCheck.h"

namespace ComprehensionCheck {

std::optional<int> Offer(QWidget *, TGlobalManager &, const TArticleDTO &, double) {
    return std::nullopt; // the check is being built
}

} // namespace ComprehensionCheck
