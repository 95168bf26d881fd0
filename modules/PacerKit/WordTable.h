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

// The model of unknown words (jieba's finalseg): a hidden Markov model whose states 0..3 (B,
// M, E, S) say where a character stands in a word: begins one, in its middle, ends it, or
// is a word alone. Log probabilities; UnknownNever for what cannot happen.
constexpr double UnknownNever = -3.14e100;
extern const double UnknownStart[4];
extern const double UnknownTransition[4][4];
extern const int UnknownCharCount;
extern const char16_t UnknownChars[];  // ordered
extern const double UnknownEmission[]; // 4 a character of UnknownChars, by state
