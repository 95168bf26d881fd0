#include "ArticleParagraphs.h"

#include "LineLayout.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The narrowest width, in cells, a text is taken to be wrapped at: 16 Chinese characters.
// Shorter lines are verse, headings or lists, not a wrap.
constexpr int MinWrapCells = 32;

bool IsAsciiSpace(QChar c) {
    return c == u' ' || c == u'\t';
}

QStringView TrimmedRight(QStringView line) {
    qsizetype end = line.size();
    while (end > 0 && IsAsciiSpace(line.at(end - 1))) {
        --end;
    }
    return line.left(end);
}

qsizetype IndentOf(QStringView line) {
    qsizetype i = 0;
    while (i < line.size() && IsAsciiSpace(line.at(i))) {
        ++i;
    }
    return i;
}

// Cells of the indent: a tab counts four.
int IndentCells(QStringView line) {
    int cells = 0;
    for (qsizetype i = 0; i < IndentOf(line); ++i) {
        cells += line.at(i) == u'\t' ? 4 : 1;
    }
    return cells;
}

bool IsBlank(QStringView line) {
    return line.trimmed().isEmpty();
}

// The width most full lines of the text reach: the length that a third of its lines reach or
// pass. 0 when the text has too few lines to tell.
int UsualFullCells(const QStringList &lines) {
    QList<int> lengths;
    for (const QString &line : lines) {
        if (!IsBlank(line)) {
            lengths.append(TextCells(TrimmedRight(line)));
        }
    }
    if (lengths.size() < 2) {
        return 0;
    }
    std::sort(lengths.begin(), lengths.end());
    const qsizetype n = lengths.size();
    return lengths.at(n - 1 - n / 3);
}

// Whether the text marks where its paragraphs start, by blank lines between them or by
// indents of full-width spaces: then a line that ends a sentence may still be wrapped.
bool MarksParagraphs(const QStringList &lines) {
    bool textSeen = false;
    bool blankSeen = false;
    for (const QString &line : lines) {
        if (IsBlank(line)) {
            blankSeen = textSeen;
        } else if (textSeen && (blankSeen || line.front() == QChar(0x3000))) {
            return true;
        } else {
            textSeen = true;
        }
    }
    return false;
}

bool EndsSentence(QStringView line) {
    static const QString closing = QStringLiteral("”’」』）》】〕)]\"'");
    static const QString ends = QStringLiteral("。．！？；…!?;.");
    qsizetype end = line.size();
    while (end > 0 && closing.contains(line.at(end - 1))) {
        --end;
    }
    return end > 0 && ends.contains(line.at(end - 1));
}

// A mark that starts a paragraph of its own: a list item or a heading.
bool StartsWithMark(QStringView text) {
    static const QRegularExpression mark(
        QStringLiteral("^(?:[-*+]\\s|[•●○■□◆◇▪‣⁃▶►※【#]"
                       "|\\d{1,3}(?:[.．](?!\\d)|[)）、])"
                       "|[(（](?:\\d{1,3}|[一二三四五六七八九十]{1,3})[)）]"
                       "|[一二三四五六七八九十百]{1,3}、"
                       "|[①-⑳⑴-⒇⒈-⒛]"
                       "|[a-zA-Z][.)]\\s|--?[A-Za-z][\\w-]*\\s"
                       "|第[一二三四五六七八九十百千零〇\\d]+[章节回卷部篇集条编]"
                       "|[A-Z][A-Z0-9 ]*$)"));
    return mark.match(text).hasMatch();
}

// Where the text of a list item or option begins after its mark ("-r        如果有", "1. 如果"),
// in cells: a hanging indent its continuation lines take. -1 for a line without a mark.
int HangingColumn(QStringView line) {
    const qsizetype indent = IndentOf(line);
    if (!StartsWithMark(line.mid(indent))) {
        return -1;
    }
    qsizetype at = indent;
    while (at < line.size() && !IsAsciiSpace(line.at(at))) {
        ++at;
    }
    const qsizetype markEnd = at;
    while (at < line.size() && IsAsciiSpace(line.at(at))) {
        ++at;
    }
    return at > markEnd && at < line.size() ? TextCells(line.left(at)) : -1;
}

bool StartsParagraph(QStringView line, QStringView previous) {
    if (IsBlank(line) || (line.front().isSpace() && !IsAsciiSpace(line.front()))) {
        return true; // blank, or indented by full-width spaces
    }
    const int indent = IndentCells(line);
    if (indent > IndentCells(previous) && indent != HangingColumn(previous)) {
        return true;
    }
    return StartsWithMark(line.mid(IndentOf(line)));
}

// Characters set without spaces between words: Chinese, Japanese, Korean, their marks.
bool IsWide(QChar c) {
    const char16_t u = c.unicode();
    return c.isSurrogate() || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7AF) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
           (u >= 0xFF00 && u <= 0xFFEF) || u == u'“' || u == u'”' || u == u'‘' || u == u'’' ||
           u == u'—' || u == u'…' || u == u'·';
}

bool IsAsciiLetter(QChar c) {
    return c.unicode() < 0x80 && c.isLetter();
}

// What goes between a line and its continuation.
QString Joint(QStringView line, QStringView next) {
    const QChar last = line.back();
    const QChar first = next.front();
    // A word wrapped at its hyphen: ASCII's, or U+2010 that man pages set where they hyphenate.
    if ((last == u'-' || last == u'\u2010') && line.size() >= 2 &&
        IsAsciiLetter(line.at(line.size() - 2)) && IsAsciiLetter(first)) {
        return QString();
    }
    // Chinese with Chinese or with its marks joins closely; Latin with Latin, and a Latin word
    // with a Chinese character, are set apart by a space, as mixed text is usually written.
    const bool wideMark =
        (IsWide(last) && !last.isLetterOrNumber()) || (IsWide(first) && !first.isLetterOrNumber());
    if ((IsWide(last) && IsWide(first)) || wideMark) {
        return QString();
    }
    return QStringLiteral(" ");
}

// The first piece of a line that a wrap would not have split: a Latin word, or a Chinese
// character with the closing marks that may not start a line.
int FirstPieceCells(QStringView text) {
    static const QString closing =
        QStringLiteral("，。、；：？！…—～”’）》」』】〕〉｝］,.;:?!)]}%");
    qsizetype end = 1;
    if (text.front().unicode() < 0x80) {
        while (end < text.size() && text.at(end).unicode() < 0x80 && !IsAsciiSpace(text.at(end))) {
            ++end;
        }
    } else if (text.front().isHighSurrogate() && text.size() > 1) {
        end = 2;
    }
    while (end < text.size() && closing.contains(text.at(end))) {
        ++end;
    }
    return TextCells(text.left(end));
}

// Whether the break after line is a wrap, given the next stored line.
bool IsWrap(QStringView line, QStringView next, int fullCells, bool marked) {
    const QStringView body = TrimmedRight(line);
    if (IsBlank(line) || (!marked && EndsSentence(body)) || StartsParagraph(next, line)) {
        return false;
    }
    const int cells = TextCells(body);
    const QStringView rest = next.mid(IndentOf(next));
    const int joint = static_cast<int>(Joint(body, rest).size());
    // Near the full length: not far beyond it (a line of its own), and the next word would
    // have overfilled it.
    return cells <= fullCells + fullCells / 4 + 4 &&
           cells + joint + FirstPieceCells(rest) > fullCells;
}

} // namespace

QList<TArticleParagraph> ArticleParagraphSources(const QStringList &lines) {
    const int fullCells = UsualFullCells(lines);
    const bool marked = MarksParagraphs(lines);
    const bool unwrap = fullCells >= MinWrapCells;
    QList<TArticleParagraph> paragraphs;
    TArticleParagraph paragraph;
    QStringView last; // the stored line that ends paragraph so far
    bool open = false;
    int lineOffset = 0; // where the line begins in the stored lines joined with '\n'
    for (const QString &line : lines) {
        if (unwrap && open && IsWrap(last, line, fullCells, marked)) {
            const qsizetype indent = IndentOf(line);
            const QStringView rest = QStringView(line).mid(indent);
            QString &text = paragraph.Text;
            text.truncate(text.size() - (last.size() - TrimmedRight(last).size()));
            text += Joint(TrimmedRight(last), rest);
            paragraph.Sources.append(
                TSourcePiece{static_cast<int>(text.size()), lineOffset + static_cast<int>(indent)});
            text += rest;
        } else {
            if (open) {
                paragraphs.append(paragraph);
            }
            paragraph = TArticleParagraph{line, {TSourcePiece{0, lineOffset}}};
            open = true;
        }
        last = QStringView(line);
        lineOffset += static_cast<int>(line.size()) + 1;
    }
    if (open) {
        paragraphs.append(paragraph);
    }
    return paragraphs;
}

QStringList ArticleParagraphs(const QStringList &lines) {
    QStringList paragraphs;
    for (const TArticleParagraph &paragraph : ArticleParagraphSources(lines)) {
        paragraphs.append(paragraph.Text);
    }
    return paragraphs;
}

int SourceOffset(const TSourceMap &map, int at) {
    auto piece = std::upper_bound(map.begin(), map.end(), at,
                                  [](int value, const TSourcePiece &p) { return value < p.At; });
    if (piece == map.begin()) {
        return at;
    }
    --piece;
    return piece->Offset + (at - piece->At);
}

TSourceMap SourceSlice(const TSourceMap &map, int from) {
    TSourceMap slice{TSourcePiece{0, SourceOffset(map, from)}};
    for (const TSourcePiece &piece : map) {
        if (piece.At > from) {
            slice.append(TSourcePiece{piece.At - from, piece.Offset});
        }
    }
    return slice;
}

int JoinedLength(const QStringList &lines) {
    int length = 0;
    for (const QString &line : lines) {
        length += static_cast<int>(line.size()) + 1;
    }
    return std::max(0, length - 1);
}
