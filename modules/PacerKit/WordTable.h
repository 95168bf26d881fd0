#pragma once

// The Chinese word list the word cutter uses, made at build time from jieba's word list
// (make_word_table.py): a breadth-first trie of the words. The children of node i are the
// nodes WordTrieFirstChild[i] .. WordTrieFirstChild[i + 1] - 1, ordered by WordTrieLabel;
// WordTrieCost[i] is -ln of the frequency of the word ending at node i, in hundredths, or
// WordTrieNoWord.

constexpr char16_t WordTrieNoWord = 0xFFFF;

extern const int WordTrieNodes;
// The cost of a character that is no word of the list, as if seen once.
extern const int WordUnknownCost;
extern const char16_t WordTrieLabel[];
extern const char16_t WordTrieCost[];
extern const char32_t WordTrieFirstChild[];
