#pragma once

// How common each Chinese character is, made at build time from a word list's frequencies
// (util/make_han_costs.py): the cost of a character is -log2 of its share of all characters,
// in half bits. Traditional characters cost what their simplified forms cost.

constexpr char32_t HanCostFirst = 0x3400;
constexpr char32_t HanCostLast = 0x9FFF;
// A character the word list never holds, and one outside the table.
constexpr int HanUnseenCost = 2 * 26;

extern const unsigned char HanCostTable[HanCostLast - HanCostFirst + 1];

// The cost of a Chinese character in half bits.
inline int HanCost(char32_t u) {
    return u >= HanCostFirst && u <= HanCostLast ? HanCostTable[u - HanCostFirst] : HanUnseenCost;
}
