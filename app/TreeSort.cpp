/*
 * Builds byte keys for sorting a book's article nodes and plain article lists in one of five
 * orders. Each order maps an article to a QByteArray that compares bytewise the way the order
 * wants: an ICU pinyin sort key for titles, four big-endian bytes for numbers, and an empty key
 * for the given order so that ties fall back to the order of making. SortBook stores the keys on
 * the nodes and lets Qt sort them; SortArticles sorts a list stably by the same keys.
 */
#include "app/TreeSort.h"

#include "app/TreeNodes.h"
#include "store/BlockModal.h"

#include <QTreeWidgetItem>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace {

// Counts the orders OrderNames lists and TTreeSortOrder numbers; OrderOf uses it to reject any
// other number.
constexpr int OrderCount = 5;

// ICU's Chinese collation by pinyin: 阿 < 波 < 长 < 的 ..., Latin letters beside the
// syllables they spell. Made once; a library without the collation sorts by code point.
const icu::Collator *PinyinCollator() {
    // The static initializer runs once, thread-safely under C++ rules, and a failed creation stays
    // cached as null.
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(
            icu::Collator::createInstance(icu::Locale("zh@collation=pinyin"), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return collator.get();
}

QByteArray PinyinKey(const QString &title) {
    const icu::UnicodeString text(reinterpret_cast<const UChar *>(title.utf16()),
                                  int32_t(title.size()));
    const icu::Collator *collator = PinyinCollator();
    if (collator == nullptr) {
        return title.toUtf8();
    }
    // A first guess of four bytes per UTF-16 unit plus sixteen; getSortKey returns the length it
    // needs, so a longer key is made again at that size.
    QByteArray key(int(title.size()) * 4 + 16, Qt::Uninitialized);
    int32_t length =
        collator->getSortKey(text, reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
    // A 2-unit title gets 24 bytes; if ICU needs 30, the buffer grows to 30 and the key is
    // computed again.
    if (length > key.size()) {
        key.resize(length);
        length = collator->getSortKey(text, reinterpret_cast<uint8_t *>(key.data()),
                                      int32_t(key.size()));
    }
    // ICU's key ends with a zero byte that is cut here; a length of 0 gives an empty key.
    key.resize(std::max(0, length - 1)); // without the closing zero byte
    return key;
}

// A number as four bytes that compare as the numbers do; descending turns the order round.
QByteArray NumberKey(int value, bool descending) {
    // Flipping the sign bit maps the int range onto 0..0xFFFFFFFF in order: -1 becomes 0x7FFFFFFF
    // and 0 becomes 0x80000000, so -1 sorts first.
    quint32 pattern = quint32(value) ^ 0x80000000U;
    if (descending) {
        // Inverting every bit reverses the order, so the largest value gets the smallest key.
        pattern = ~pattern;
    }
    QByteArray key(4, Qt::Uninitialized);
    // Written most significant byte first, so a bytewise compare matches numeric order.
    for (int i = 3; i >= 0; --i) {
        key[i] = char(pattern & 0xFFU);
        pattern >>= 8;
    }
    return key;
}

} // namespace

namespace TreeSort {

QStringList OrderNames() {
    return {QStringLiteral("默认顺序"), QStringLiteral("标题拼音"), QStringLiteral("字数"),
            QStringLiteral("添加顺序"), QStringLiteral("阅读次数")};
}

TTreeSortOrder OrderOf(int number) {
    // Any number outside 0..4 falls back to Given.
    return number >= 0 && number < OrderCount ? TTreeSortOrder(number) : TTreeSortOrder::Given;
}

QByteArray Key(const TArticle &article, TTreeSortOrder order) {
    switch (order) {
    case TTreeSortOrder::Given:
        return {};
    case TTreeSortOrder::Pinyin:
        return PinyinKey(article.Title);
    case TTreeSortOrder::WordCount:
        return NumberKey(article.WordCount, false);
    case TTreeSortOrder::Added:
        return NumberKey(article.Id, false);
    case TTreeSortOrder::TimesRead:
        // Descending, so the most read articles come first.
        return NumberKey(article.UseRate, true);
    }
    return {};
}

void SortBook(QTreeWidgetItem *bookNode, TTreeSortOrder order) {
    for (int i = 0; i < bookNode->childCount(); ++i) {
        QTreeWidgetItem *node = bookNode->child(i);
        // Article() checks the level before the cast, so only article nodes get a key.
        if (const TArticle *article = TreeNodes::Article(node)) {
            TreeNodes::SetSortKey(node, Key(*article, order));
        }
    }
    // The model moves the rows and keeps selection, hidden rows and ticks with them.
    bookNode->sortChildren(0, Qt::AscendingOrder);
}

void SortArticles(QList<TArticle *> &articles, TTreeSortOrder order) {
    // The given order is the list's own, so nothing moves and no keys are built.
    if (order == TTreeSortOrder::Given) {
        return;
    }
    std::vector<std::pair<QByteArray, TArticle *>> keyed;
    keyed.reserve(static_cast<size_t>(articles.size()));
    for (TArticle *article : articles) {
        keyed.emplace_back(Key(*article, order), article);
    }
    // stable_sort keeps equal keys in list order, the same tie rule that Made gives the nodes.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 0; i < articles.size(); ++i) {
        articles[i] = keyed[static_cast<size_t>(i)].second;
    }
}

} // namespace TreeSort
