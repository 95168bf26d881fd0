#!/usr/bin/python3
"""Share of follow-reading step boundaries that fall inside a word, measured against jieba.

follow_word_boundaries.py MXTOOL POETRY_DIR [--words N]... [--by-chars] [--show]

MXTOOL is a built mxtool (its `pace --method follow` prints the steps the reader shows).
POETRY_DIR is the `dist` folder of the npm package chinese-poetry (MIT; `npm pack
chinese-poetry@2.0.1` and unpack it): its 水墨唐诗 gives classical verse (the poems) and
modern prose (the notes before them). Technical text comes from manpages-zh. At least
5,000 Chinese characters of each kind are read, in a fixed order.

For each text, the step boundaries inside a paragraph (not at its start) are compared with
jieba's words (python3-jieba, the default mode with its HMM for unknown words), and with the
finest level: each word of more than two characters cut once more by jieba's own method
without the word itself (the level jieba's search mode adds). A boundary is inside a word
when the word starts before it and ends after it. Never run by ctest.
"""
import argparse
import glob
import gzip
import json
import os
import re
import subprocess
import sys
import tempfile

import jieba

MIN_CHARS = 5000
MAN_PAGES = ["man5/hostname.5.gz", "man5/os-release.5.gz", "man5/machine-id.5.gz",
             "man5/locale.conf.5.gz", "man5/journald.conf.5.gz", "man5/logind.conf.5.gz",
             "man5/resolved.conf.5.gz", "man5/nsswitch.5.gz", "man5/proc.5.gz"]
HAN = re.compile("[\u4e00-\u9fff]")


def han_count(text):
    return len(HAN.findall(text))


def poetry_texts(poetry_dir):
    verse, prose = [], []
    for path in sorted(glob.glob(os.path.join(poetry_dir, "shuimotangshi", "*.json"))):
        with open(path, encoding="utf-8") as source:
            for poem in json.load(source):
                verse.extend(line.strip() for line in poem.get("paragraphs", []) if line.strip())
                prose.extend(line.strip() for line in poem.get("prologue", "").splitlines()
                             if line.strip())
    return verse, prose


def man_text():
    lines = []
    for page in MAN_PAGES:
        path = os.path.join("/usr/share/man/zh_CN", page)
        if not os.path.exists(path):
            continue
        rendered = subprocess.run(["man", "-l", path], capture_output=True, text=True,
                                  env=dict(os.environ, MANWIDTH="2000", LANG="C.UTF-8")).stdout
        plain = subprocess.run(["col", "-b"], input=rendered, capture_output=True,
                               text=True).stdout
        for line in plain.splitlines():
            line = line.strip()
            if han_count(line) >= 4:
                lines.append(line)
    return lines


def take(lines, minimum):
    taken, count = [], 0
    for line in lines:
        if count >= minimum:
            break
        taken.append(line)
        count += han_count(line)
    if count < minimum:
        sys.exit("only %d Chinese characters, %d needed" % (count, minimum))
    return taken


def steps_of(mxtool, lines, words, by_chars):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", encoding="utf-8", delete=False) as f:
        f.write("\n".join(lines) + "\n")
        name = f.name
    try:
        command = [mxtool, "pace", "--method", "follow", "--cpm", "600", "--words", str(words)]
        out = subprocess.run(command + (["--by-chars"] if by_chars else []) + [name],
                             capture_output=True, text=True, check=True).stdout
    finally:
        os.unlink(name)
    return [row.split("\t", 2)[2] for row in out.splitlines() if row.count("\t") >= 2]


def squeeze(text):
    return re.sub(r"\s+", "", text)


def inner_boundaries(lines, steps):
    """The step boundaries inside each paragraph, as offsets into the paragraph without
    white space, and the number of steps whose characters are not the text's in its order."""
    result = []
    step = 0
    misplaced = 0
    for line in lines:
        target = squeeze(line)
        at, cuts = 0, []
        while at < len(target) and step < len(steps):
            piece = squeeze(steps[step].replace(" / ", ""))
            if not target.startswith(piece, at):
                misplaced += 1
            if at > 0:
                cuts.append(at)
            at += len(piece)
            step += 1
        result.append((line, target, cuts))
    return result, misplaced


def word_spans(words):
    spans, at = [], 0
    for word in words:
        word = squeeze(word)
        if word:
            spans.append((at, at + len(word), word))
            at += len(word)
    return spans


def finest_spans(spans):
    finer = []
    for start, end, word in spans:
        if end - start <= 2:
            finer.append((start, end, word))
            continue
        dag = jieba.dt.get_DAG(word)
        dag[0] = [j for j in dag[0] if j != len(word) - 1] or [0]
        route = {}
        jieba.dt.calc(word, dag, route)
        i = 0
        while i < len(word):
            j = route[i][1] + 1
            finer.append((start + i, start + j, word[i:j]))
            i = j
    return finer


def inside_share(paragraphs, finest, show=False):
    cuts_total = inside = 0
    for line, target, cuts in paragraphs:
        # jieba reads the line as written: a space ends a word.
        spans = word_spans(jieba.cut(line))
        if finest:
            spans = finest_spans(spans)
        inner = set()
        for start, end, _ in spans:
            inner.update(range(start + 1, end))
        cuts_total += len(cuts)
        inside += sum(1 for cut in cuts if cut in inner)
        for cut in cuts:
            if show and cut in inner:
                print("  %s|%s" % (target[max(0, cut - 8):cut], target[cut:cut + 8]))
    return inside, cuts_total


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mxtool")
    parser.add_argument("poetry_dir")
    parser.add_argument("--words", type=int, action="append")
    parser.add_argument("--by-chars", action="store_true", help="steps by characters")
    parser.add_argument("--show", action="store_true", help="print the boundaries inside words")
    args = parser.parse_args()
    jieba.setLogLevel(60)
    verse, prose = poetry_texts(args.poetry_dir)
    texts = [("prose", take(prose, MIN_CHARS)), ("verse", take(verse, MIN_CHARS)),
             ("technical", take(man_text(), MIN_CHARS))]
    for words in args.words or [5]:
        for kind, lines in texts:
            paragraphs, misplaced = inner_boundaries(
                lines, steps_of(args.mxtool, lines, words, args.by_chars))
            default_in, cuts = inside_share(paragraphs, finest=False, show=args.show)
            finest_in, _ = inside_share(paragraphs, finest=True)
            print("%-9s %d %s a step: %6d characters, %5d inner boundaries; inside a jieba "
                  "word %5.2f %% (%d), inside a finest-level word %5.2f %% (%d); %d steps out "
                  "of the text's order"
                  % (kind, words, "characters" if args.by_chars else "words", sum(han_count(l) for l in lines), cuts,
                     100.0 * default_in / max(1, cuts), default_in,
                     100.0 * finest_in / max(1, cuts), finest_in, misplaced))


if __name__ == "__main__":
    main()
