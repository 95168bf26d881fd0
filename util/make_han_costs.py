#!/usr/bin/env python3
"""Writes the C++ table of how often each Chinese character occurs, as a cost in half bits.

make_han_costs.py WORDS VARIANTS OUT

WORDS is a word list with frequencies, one "word count [tag]" a line (jieba's dict.txt);
each word's count is added to every character it holds. VARIANTS is Unihan's variant data
(Unihan_Variants.txt, plain or .bz2): a traditional character is as common as its
simplified form, since the word list is simplified Chinese. The cost of a character is
-log2(its share of all counts), in half bits, between 1 and MAX_COST; a character never
seen costs UNSEEN_COST. Only the code points FIRST..LAST are tabled.
"""
import bz2
import math
import sys

FIRST = 0x3400  # CJK Unified Ideographs Extension A ...
LAST = 0x9FFF  # ... to the end of CJK Unified Ideographs
MAX_COST = 254
UNSEEN_COST = 2 * 26  # rarer than anything the word list holds


def is_han(ch):
    return FIRST <= ord(ch) <= LAST


def read_counts(words_path):
    counts = {}
    with open(words_path, encoding="utf-8") as words:
        for line in words:
            fields = line.split()
            if len(fields) < 2 or not fields[1].isdigit():
                continue
            count = int(fields[1])
            for ch in fields[0]:
                if is_han(ch):
                    counts[ch] = counts.get(ch, 0) + count
    return counts


def add_traditional(counts, variants_path):
    opener = bz2.open if variants_path.endswith(".bz2") else open
    borrowed = {}
    with opener(variants_path, "rt", encoding="utf-8") as variants:
        for line in variants:
            fields = line.split("\t")
            if len(fields) < 3 or fields[1] != "kSimplifiedVariant":
                continue
            traditional = chr(int(fields[0][2:], 16))
            for field in fields[2].split():
                simplified = chr(int(field.split("<")[0][2:], 16))
                if simplified != traditional and is_han(traditional):
                    count = counts.get(simplified, 0)
                    borrowed[traditional] = max(borrowed.get(traditional, 0), count)
    for ch, count in borrowed.items():
        counts[ch] = max(counts.get(ch, 0), count)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    words_path, variants_path, out_path = sys.argv[1:]
    counts = read_counts(words_path)
    # The total before traditional forms are added: they are the same words written otherwise.
    total = sum(counts.values())
    add_traditional(counts, variants_path)
    if total == 0:
        sys.exit("make_han_costs.py: no Chinese characters in " + words_path)
    costs = []
    for code in range(FIRST, LAST + 1):
        count = counts.get(chr(code), 0)
        if count == 0:
            costs.append(UNSEEN_COST)
        else:
            half_bits = round(-2 * math.log2(count / total))
            costs.append(min(MAX_COST, max(1, half_bits)))
    with open(out_path, "w", encoding="utf-8") as out:
        out.write("// Made by util/make_han_costs.py from jieba's word frequencies and Unihan's\n")
        out.write("// variants. Do not edit.\n")
        out.write('#include "util/HanCosts.h"\n\n')
        out.write("const unsigned char HanCostTable[HanCostLast - HanCostFirst + 1] = {\n")
        for start in range(0, len(costs), 24):
            out.write("    " + ",".join(str(c) for c in costs[start:start + 24]) + ",\n")
        out.write("};\n")


if __name__ == "__main__":
    main()
