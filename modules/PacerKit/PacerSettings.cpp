/*
 * Reads and writes the attributes of a reader module's configuration element, falling back
 * attribute by attribute to a parsed default element. Every getter goes through Raw, which takes
 * the element's value or, if the attribute is missing, the default's text. The typed getters parse
 * that text; when it does not read, they parse the default alone. Setters first compare against
 * the getter and write only on a real change, so untouched settings keep their original text.
 * TFlashSettings and TBlockSettings add clamped accessors over fixed attribute names and their own
 * default elements.
 */
#include "PacerSettings.h"

#include "ConfigColor.h"
#include "PaceScale.h"
#include "ReadingFont.h"

#include <algorithm>

namespace {

// Base 10 and trimmed, so " 12 " reads as 12, while "0x10", "" or "1.5" give no value.
std::optional<int> ReadDecimal(const QString &text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// Both members start as the parsed default element, which must parse for the dereference to hold.
// A usable text then replaces FElement; otherwise the defaults stay and the flag records it.
TPacerSettings::TPacerSettings(const QString &text, const QString &elementName,
                               const QString &defaultText)
    : FElement(*TConfigElement::Parse(defaultText, elementName)),
      FDefaults(*TConfigElement::Parse(defaultText, elementName)) {
    if (auto element = TConfigElement::Parse(text, elementName)) {
        FElement = *element;
    } else {
        FStartedFromDefaults = true;
    }
}

QString TPacerSettings::Raw(const QString &attribute) const {
    return FElement.Value(attribute).value_or(DefaultRaw(attribute));
}

QString TPacerSettings::DefaultRaw(const QString &attribute) const {
    return FDefaults.Value(attribute).value_or(QString());
}

// Falls through to the default only when the stored text does not read; if the default does not
// read either, the result is 0.
int TPacerSettings::Int(const QString &attribute) const {
    if (const auto value = ReadDecimal(Raw(attribute))) {
        return *value;
    }
    return ReadDecimal(DefaultRaw(attribute)).value_or(0);
}

void TPacerSettings::SetInt(const QString &attribute, int value) {
    // A value that already reads as this number is no change and keeps its text.
    if (Int(attribute) != value) {
        FElement.SetValue(attribute, QString::number(value));
    }
}

bool TPacerSettings::Flag(const QString &attribute) const {
    return Int(attribute) != 0;
}

void TPacerSettings::SetFlag(const QString &attribute, bool value) {
    // Comparing through Flag means a stored "2" already counts as true, so SetFlag(true) leaves it
    // as "2".
    if (Flag(attribute) != value) {
        FElement.SetValue(attribute, value ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

QColor TPacerSettings::Color(const QString &attribute) const {
    if (const auto color = ParseConfigColor(Raw(attribute))) {
        return *color;
    }
    return ParseConfigColor(DefaultRaw(attribute)).value_or(QColor(Qt::black));
}

void TPacerSettings::SetColor(const QString &attribute, const QColor &color) {
    if (Color(attribute) == color.toRgb()) {
        return;
    }
    const QString current = Raw(attribute);
    // The new text follows the way the current value is written when that value parses, else the
    // way the default is written.
    const QString form = ParseConfigColor(current) ? current : DefaultRaw(attribute);
    FElement.SetValue(attribute, FormatConfigColor(color, form));
}

QString TPacerSettings::String(const QString &attribute) const {
    return Raw(attribute);
}

void TPacerSettings::SetString(const QString &attribute, const QString &value) {
    if (String(attribute) != value) {
        FElement.SetValue(attribute, value);
    }
}

// Unlike Int, looks only at the element, never the defaults. A missing or unreadable value takes
// fallback, and the result is clamped either way, e.g. commaRest="5000" gives 2000.
int TPacerSettings::IntOr(const QString &attribute, int fallback, int low, int high) const {
    const auto value = FElement.Value(attribute);
    return std::clamp(value ? ReadDecimal(*value).value_or(fallback) : fallback, low, high);
}

TPaceWeights TPacerSettings::PaceWeights() const {
    const TPaceWeights defaults;
    TPaceWeights weights;
    weights.CommaRest = IntOr(QStringLiteral("commaRest"), defaults.CommaRest, 0, 2000);
    weights.SentenceRest = IntOr(QStringLiteral("sentenceRest"), defaults.SentenceRest, 0, 2000);
    weights.ParagraphRest = IntOr(QStringLiteral("paragraphRest"), defaults.ParagraphRest, 0, 2000);
    weights.LettersPerChar =
        IntOr(QStringLiteral("lettersPerChar"), defaults.LettersPerChar, 1, 40);
    return weights;
}

// ---- follow reading

const QString TFlashSettings::ElementName = QStringLiteral("flashConfig");
const QString TFlashSettings::DefaultText = QStringLiteral(
    "<flashConfig mode=\"1\" rate=\"0\" extractWordCount=\"5\" lineCount=\"1\" fontSize=\"2\" "
    "fontColor=\"clBlack\" fontName=\"宋体\" bgColor=\"clWhite\" beepOnRefresh=\"1\"/>");

TFlashSettings::TFlashSettings(const QString &text)
    : TPacerSettings(text, ElementName, DefaultText) {}

TFlashSettings::TMode TFlashSettings::Mode() const {
    // Only a stored 0 is by characters; any other number, such as 2, reads as words.
    return Int(QStringLiteral("mode")) == ByCharacters ? ByCharacters : ByWords;
}

void TFlashSettings::SetMode(TMode mode) {
    // Mode values other than 0 read as words; they stay as they are until the mode changes.
    if (Mode() != mode) {
        SetInt(QStringLiteral("mode"), mode);
    }
}

// Clamped on reading as well as writing, so a hand-edited step outside the pace scale still yields
// a usable rate.
int TFlashSettings::Rate() const {
    return ClampPaceStep(Int(QStringLiteral("rate")));
}

void TFlashSettings::SetRate(int step) {
    SetInt(QStringLiteral("rate"), ClampPaceStep(step));
}

int TFlashSettings::ExtractWordCount() const {
    // A stored 0 or a negative count reads as 1, and anything above MaxExtractWordCount reads as
    // 40; the setter clamps the same way.
    return std::clamp(Int(QStringLiteral("extractWordCount")), 1, MaxExtractWordCount);
}

void TFlashSettings::SetExtractWordCount(int count) {
    SetInt(QStringLiteral("extractWordCount"), std::clamp(count, 1, MaxExtractWordCount));
}

int TFlashSettings::LineCount() const {
    return std::clamp(Int(QStringLiteral("lineCount")), 1, MaxLineCount);
}

void TFlashSettings::SetLineCount(int count) {
    SetInt(QStringLiteral("lineCount"), std::clamp(count, 1, MaxLineCount));
}

int TFlashSettings::FontSize() const {
    return ClampFontSizeStep(Int(QStringLiteral("fontSize")));
}

void TFlashSettings::SetFontSize(int step) {
    SetInt(QStringLiteral("fontSize"), ClampFontSizeStep(step));
}

// ---- line reading

const QString TBlockSettings::ElementName = QStringLiteral("blockConfig");
const QString TBlockSettings::DefaultText =
    QStringLiteral("<blockConfig layout=\"0\" mode=\"1\" rate=\"0\" highLight=\"1\" fontSize=\"2\" "
                   "bgColor=\"$00D8E9EC\" bgFontColor=\"$00BABABA\" lightFontColor=\"clBlack\" "
                   "fontName=\"宋体\" beepOnRefresh=\"1\"/>");

TBlockSettings::TBlockSettings(const QString &text)
    : TPacerSettings(text, ElementName, DefaultText) {}

int TBlockSettings::Rate() const {
    return ClampPaceStep(Int(QStringLiteral("rate")));
}

void TBlockSettings::SetRate(int step) {
    SetInt(QStringLiteral("rate"), ClampPaceStep(step));
}

int TBlockSettings::FontSize() const {
    return ClampFontSizeStep(Int(QStringLiteral("fontSize")));
}

void TBlockSettings::SetFontSize(int step) {
    SetInt(QStringLiteral("fontSize"), ClampFontSizeStep(step));
}
