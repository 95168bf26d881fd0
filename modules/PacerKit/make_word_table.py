#!/usr/bin/env python3
"""Writes the C++ word table of the Chinese word cutter: a trie of words with their costs.

make_word_table.py WORDS MODEL OUT

WORDS is a word list with frequencies, one "word count [tag]" a line (jieba's dict.txt).
MODEL is the folder of jieba's model of unknown words (jieba/finalseg: prob_start.py,
prob_trans.py, prob_emit.py, each "P=" and a literal): the hidden Markov model whose states
B, M, E, S say where a character stands in a word (begins, middle, ends, single). It is
written as UnknownStart[4], UnknownTransition[4][4] and, for the characters UnknownChars
(ordered), their log probabilities in each state, UnknownEmission[4 * i + state].
Only words of Chinese characters of the Basic Multilingual Plane with a count above 0 are
kept: Latin words and numbers are cut by ICU. A word's cost is -ln(count / total) in
hundredths, total being the sum of all counts; a character that is no word costs -ln(1 /
total), as if seen once.

The trie is laid out breadth first: node 0 is the root, and the children of node i are the
nodes WordTrieFirstChild[i] .. WordTrieFirstChild[i + 1] - 1, ordered by their character
(WordTrieLabel). WordTrieCost[i] is the cost of the word that ends at node i, or
WordTrieNoWord. The arrays are written as string literals, which compilers read far faster
than lists of numbers.
"""
import ast
import math
import os
import sys

COST_SCALE = 100
NO_WORD = 0xFFFF

# The program's own terms, which the word list does not hold; counted as a common word.
PROGRAM_TERMS = {
    "止移跟读": 1000,
    "线式阅读": 1000,
}


def is_bmp_han(ch):
    code = ord(ch)
    return (0x3400 <= code <= 0x4DBF or 0x4E00 <= code <= 0x9FFF or 0xF900 <= code <= 0xFAFF
            or code == 0x3007)


def read_words(words_path):
    words = {}
    total = 0
    with open(words_path, encoding="utf-8") as lines:
        for line in lines:
            fields = line.split()
            if len(fields) < 2 or not fields[1].isdigit():
                continue
            count = int(fields[1])
            total += count
            if count > 0 and all(is_bmp_han(ch) for ch in fields[0]):
                words[fields[0]] = words.get(fields[0], 0) + count
    for term, count in PROGRAM_TERMS.items():
        words.setdefault(term, count)
        total += count
    return words, total


def build_trie(words, total):
    # Nodes as dicts first: label, children {char: node}, cost.
    root = {"label": 0, "children": {}, "cost": NO_WORD}
    for word, count in words.items():
        node = root
        for ch in word:
            node = node["children"].setdefault(ch, {"label": ord(ch), "children": {},
                                                    "cost": NO_WORD})
        node["cost"] = min(NO_WORD - 1, round((math.log(total) - math.log(count)) * COST_SCALE))
    labels, costs, first_child = [], [], []
    queue = [root]
    next_index = 1
    at = 0
    while at < len(queue):
        node = queue[at]
        at += 1
        labels.append(node["label"])
        costs.append(node["cost"])
        first_child.append(next_index)
        for ch in sorted(node["children"]):
            queue.append(node["children"][ch])
            next_index += 1
    first_child.append(next_index)
    return labels, costs, first_child


def write_literal(out, name, kind, prefix, values):
    out.write("const %s %s[] =\n" % (kind, name))
    for start in range(0, len(values), 32):
        out.write('    %s"%s"\n' % (prefix, "".join("\\x%x" % v for v in values[start:start + 32])))
    out.write(";\n")


STATES = "BMES"
NEVER = -3.14e100  # the model's log probability of what cannot happen


def read_model_part(model_dir, name):
    with open(os.path.join(model_dir, name), encoding="utf-8") as source:
        text = source.read()
    return ast.literal_eval(text[text.index("P=") + 2:].strip())


def write_model(out, model_dir):
    start = read_model_part(model_dir, "prob_start.py")
    transition = read_model_part(model_dir, "prob_trans.py")
    emission = read_model_part(model_dir, "prob_emit.py")
    chars = sorted({ch for state in STATES for ch in emission[state]
                    if len(ch) == 1 and ord(ch) < 0x10000})
    out.write("const double UnknownStart[4] = {%s};\n"
              % ", ".join(repr(start.get(s, NEVER)) for s in STATES))
    out.write("const double UnknownTransition[4][4] = {\n")
    for s in STATES:
        out.write("    {%s},\n" % ", ".join(repr(transition[s].get(t, NEVER)) for t in STATES))
    out.write("};\n")
    out.write("const int UnknownCharCount = %d;\n" % len(chars))
    write_literal(out, "UnknownChars", "char16_t", "u", [ord(ch) for ch in chars])
    out.write("const double UnknownEmission[] = {\n")
    for ch in chars:
        out.write("    %s,\n" % ", ".join(repr(emission[s].get(ch, NEVER)) for s in STATES))
    out.write("};\n")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    words_path, model_dir, out_path = sys.argv[1:]
    words, total = read_words(words_path)
    if not words:
        sys.exit("make_word_table.py: no Chinese words in " + words_path)
    labels, costs, first_child = build_trie(words, total)
    unknown = round(math.log(total) * COST_SCALE)
    with open(out_path, "w", encoding="utf-8") as out:
        out.write("// Made by modules/PacerKit/make_word_table.py from jieba's word list. Do not edit.\n")
        out.write('#include "modules/PacerKit/WordTable.h"\n\n')
        out.write("const int WordTrieNodes = %d;\n" % len(labels))
        out.write("const int WordUnknownCost = %d;\n" % unknown)
        # Each literal ends in a terminating zero the trie never reads.
        write_literal(out, "WordTrieLabel", "char16_t", "u", labels)
        write_literal(out, "WordTrieCost", "char16_t", "u", costs)
        write_literal(out, "WordTrieFirstChild", "char32_t", "U", first_child)
        write_model(out, model_dir)


if __name__ == "__main__":
    main()
