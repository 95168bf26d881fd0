#!/usr/bin/env python3
"""Builds a corpus of real Chinese text files in every encoding a Chinese user's files come in.

make_decoding_corpus.py OUT_DIR [--seed N] [--per-bucket N]

The text is what no one here wrote: the Chinese man pages of manpages-zh (zh_CN, zh_TW) and
the message catalogues under /usr/share/locale/zh_CN and zh_TW (through msgunfmt). It is cut
into pieces of 8 to 200 characters and longer ones, and each piece is saved in GBK, GB18030,
Big5, UTF-8 with and without a byte-order mark, UTF-16LE/BE with and without one, where the
encoding can hold it. OUT_DIR/index.tsv lists: file, expected text file (UTF-8), encoding,
length bucket, source. mx_bench_decoding reads it.
"""
import argparse
import ast
import glob
import gzip
import os
import random
import re
import subprocess

BUCKETS = [("8-20", 8, 20), ("21-60", 21, 60), ("61-200", 61, 200), ("long", 1000, 20000)]
MARKS = {"utf-8-sig": b"", "utf-16-le": b"\xff\xfe", "utf-16-be": b"\xfe\xff"}
# name in the index, Python codec, byte-order mark to put first
ENCODINGS = [
    ("GBK", "gbk", b""),
    ("GB18030", "gb18030", b""),
    ("Big5", "big5", b""),
    ("UTF-8", "utf-8", b""),
    ("UTF-8+BOM", "utf-8", b"\xef\xbb\xbf"),
    ("UTF-16LE", "utf-16-le", b""),
    ("UTF-16LE+BOM", "utf-16-le", b"\xff\xfe"),
    ("UTF-16BE", "utf-16-be", b""),
    ("UTF-16BE+BOM", "utf-16-be", b"\xfe\xff"),
]
HAN = re.compile("[\u3400-\u9fff]")


def unquote(parts):
    try:
        return "".join(ast.literal_eval(part) for part in parts)
    except (ValueError, SyntaxError):
        return ""


def beyond_gbk(piece):
    """True when the piece holds box drawing or a character GBK cannot hold (four bytes)."""
    if re.search("[\u2500-\u257f]", piece):
        return True
    try:
        piece.encode("gbk")
        return False
    except UnicodeEncodeError:
        return True


def catalogue_texts(locale):
    texts = []
    for mo in sorted(glob.glob(f"/usr/share/locale/{locale}/LC_MESSAGES/*.mo")):
        out = subprocess.run(["msgunfmt", "--no-wrap", mo], capture_output=True, text=True)
        if out.returncode != 0:
            continue
        strings = []
        current = None
        for line in out.stdout.splitlines():
            if line.startswith("msgstr"):
                current = [line.split(" ", 1)[1]]
            elif line.startswith('"') and current is not None:
                current.append(line)
            else:
                if current is not None:
                    strings.append(unquote(current))
                current = None
        if current is not None:
            strings.append(unquote(current))
        text = "\n".join(s for s in strings if HAN.search(s))
        if text:
            texts.append((os.path.basename(mo) + ":" + locale, text))
    return texts


def man_texts(locale):
    texts = []
    for page in sorted(glob.glob(f"/usr/share/man/{locale}/man*/*.gz")):
        try:
            raw = gzip.open(page).read().decode("utf-8")
        except (OSError, UnicodeDecodeError):
            continue
        lines = []
        for line in raw.splitlines():
            if line.startswith((".", "'")):
                continue  # requests and comments
            line = re.sub(r"\\f[BIRP]|\\f\(..|\\\*\(..|\\-|\\&|\\e", "", line)
            lines.append(line.replace("\\", ""))
        text = "\n".join(lines).strip()
        if HAN.search(text):
            texts.append((os.path.basename(page) + ":" + locale, text))
    return texts


def cut(rng, text, low, high):
    length = rng.randint(low, min(high, len(text)))
    start = rng.randint(0, len(text) - length)
    return text[start:start + length].strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--seed", type=int, default=17)
    parser.add_argument("--per-bucket", type=int, default=1200,
                        help="pieces per encoding and length bucket")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    simplified = catalogue_texts("zh_CN") + man_texts("zh_CN")
    traditional = catalogue_texts("zh_TW") + man_texts("zh_TW")
    os.makedirs(os.path.join(args.out, "files"), exist_ok=True)
    os.makedirs(os.path.join(args.out, "expected"), exist_ok=True)
    rows = []
    serial = 0
    for name, codec, mark in ENCODINGS:
        sources = traditional if name == "Big5" else simplified + traditional
        for bucket, low, high in BUCKETS:
            pool = [s for s in sources if len(s[1]) >= low]
            made = 0
            tries = 0
            while made < args.per_bucket and tries < args.per_bucket * 50:
                tries += 1
                source, text = rng.choice(pool)
                piece = cut(rng, text, low, high)
                if len(piece) < low or not HAN.search(piece) or "\0" in piece:
                    continue
                # Half of the GB18030 pieces hold four-byte characters or box drawing.
                if name == "GB18030" and made % 2 == 0 and tries < args.per_bucket * 25:
                    if not beyond_gbk(piece):
                        continue
                try:
                    data = mark + piece.encode(codec)
                except UnicodeEncodeError:
                    continue  # the encoding cannot hold the piece
                serial += 1
                made += 1
                stem = f"{serial:06d}"
                with open(os.path.join(args.out, "files", stem + ".txt"), "wb") as f:
                    f.write(data)
                with open(os.path.join(args.out, "expected", stem + ".txt"), "wb") as f:
                    f.write(piece.encode("utf-8"))
                rows.append(f"files/{stem}.txt\texpected/{stem}.txt\t{name}\t{bucket}\t{source}")
    with open(os.path.join(args.out, "index.tsv"), "w", encoding="utf-8") as index:
        index.write("\n".join(rows) + "\n")
    print(f"{len(rows)} files in {args.out}")


if __name__ == "__main__":
    main()
