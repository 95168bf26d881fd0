#include "StepFit.h"

#include "modules/PacerKit/ReadingUnits.h"

#include <QFontMetrics>

#include <functional>

namespace {

// Where a line may not start: before a closing mark (避头尾), or inside a character.
bool MayStartLine(QChar c) {
    return !IsClosingMark(c) && !c.isLowSurrogate() && !c.isMark();
}

// Splits each piece at the places `mayBreakAt(text, i)` allows (a break before index i).
QStringList SplitPieces(const QStringList &pieces,
                        const std::function<bool(const QString &, int)> &mayBreakAt) {
    QStringList result;
    for (const QString &piece : pieces) {
        int start = 0;
        for (int i = 1; i < piece.size(); ++i) {
            if (mayBreakAt(piece, i) && MayStartLine(piece.at(i))) {
                result.append(piece.mid(start, i - start));
                start = i;
            }
        }
        result.append(piece.mid(start));
    }
    return result;
}

// Fills lines of the width with the pieces, as many to a line as fit; empty when a piece
// alone is wider than a line.
QStringList FillLines(const QStringList &pieces, const QFontMetrics &metrics, int width) {
    QStringList lines;
    QString line;
    for (const QString &piece : pieces) {
        const QString longer = line + piece;
        if (line.isEmpty() || LineWidth(metrics, longer) <= width) {
            line = longer;
        } else {
            lines.append(line);
            line = piece;
        }
        if (LineWidth(metrics, line) > width) {
            return {};
        }
    }
    if (!line.isEmpty() || lines.isEmpty()) {
        lines.append(line);
    }
    return lines;
}

// The lines at the largest size from the chosen one down to the smallest at which the pieces
// fit the box; no lines when they fit at no size.
TFittedStep FitPieces(const QStringList &pieces, const QFont &chosen, const QSize &box,
                      int smallestPixels) {
    QFont font = chosen;
    for (int pixels = chosen.pixelSize(); pixels >= smallestPixels;
         pixels -= std::max(1, pixels / 16)) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        const QStringList lines = FillLines(pieces, metrics, box.width());
        if (!lines.isEmpty() && lines.size() * metrics.lineSpacing() <= box.height()) {
            return {font, lines};
        }
    }
    return {font, {}};
}

} // namespace

QString LineText(const QString &line) {
    // A step of several lines is filled line by line: its own line ends join the text, with
    // a space between Latin words and none beside Chinese.
    QString text;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) != u'\n') {
            text.append(line.at(i));
        } else if (!text.isEmpty() && i + 1 < line.size() &&
                   text.back().script() != QChar::Script_Han &&
                   line.at(i + 1).script() != QChar::Script_Han) {
            text.append(u' ');
        }
    }
    return text.trimmed();
}

int LineWidth(const QFontMetrics &metrics, const QString &line) {
    return metrics.horizontalAdvance(LineText(line));
}

TFittedStep FitStep(const QString &step, const QFont &chosen, const QSize &box,
                    const TWordCutter &cutter, int smallestPixels) {
    if (step.isEmpty()) {
        return {chosen, {}};
    }
    smallestPixels = std::min(smallestPixels, chosen.pixelSize());
    QStringList units;
    for (const TReadingUnit &unit : MakeReadingUnits(step, cutter)) {
        units.append(unit.Text);
    }
    if (units.isEmpty()) {
        return {chosen, {step}};
    }
    // Smaller first; a path or address broken after / or - next; any two characters last.
    TFittedStep fitted = FitPieces(units, chosen, box, smallestPixels);
    if (!fitted.Lines.isEmpty()) {
        return fitted;
    }
    const QStringList pathPieces = SplitPieces(units, [](const QString &text, int i) {
        return text.at(i - 1) == u'/' || text.at(i - 1) == u'-';
    });
    fitted = FitPieces(pathPieces, chosen, box, smallestPixels);
    if (!fitted.Lines.isEmpty()) {
        return fitted;
    }
    // Never inside a Chinese word, though: a break between two Chinese characters waits.
    const QStringList characters = SplitPieces(pathPieces, [](const QString &text, int i) {
        return text.at(i - 1).script() != QChar::Script_Han ||
               text.at(i).script() != QChar::Script_Han;
    });
    fitted = FitPieces(characters, chosen, box, smallestPixels);
    if (!fitted.Lines.isEmpty()) {
        return fitted;
    }
    // A box too small for even one character a line: as small and as broken as allowed.
    QFont smallest = chosen;
    smallest.setPixelSize(smallestPixels);
    QStringList lines = FillLines(characters, QFontMetrics(smallest), box.width());
    return {smallest, lines.isEmpty() ? characters : lines};
}
