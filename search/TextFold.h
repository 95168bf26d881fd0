#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The one fold of a text for finding: ASCII letters to lower case, full-width forms to their
// half-width ones (ＡＢＣ１２３ is ABC123, the ideographic space a space), traditional Chinese
// characters to simplified ones by OpenCC's character table. Every UTF-16 unit folds to one
// unit (a surrogate pair to a pair), so a position in the folded text is the same position
// in the original: a match found in the fold is highlighted in the text as it is.
class TTextFold {
public:
    // The table, built once per process (about 0.1 s: OpenCC converts each candidate
    // character alone, so that no phrase rule applies).
    static const TTextFold &Instance();

    QString Fold(const QString &text) const;
    // What the table gives for one code point.
    char32_t FoldCodePoint(char32_t codePoint) const;
    // Names the table's content: an index built with another table must be built again.
    const QByteArray &Fingerprint() const { return FFingerprint; }
    // False when OpenCC's data could not be loaded: traditional characters stay as they are.
    bool HasChineseTable() const { return FChineseTable; }

private:
    TTextFold();

    std::vector<char16_t> FBmp;                             // every BMP unit's fold
    std::vector<std::pair<char32_t, char32_t>> FSupplement; // sorted, beyond the BMP
    QByteArray FFingerprint;
    bool FChineseTable = false;
};
