#include "FollowSchedule.h"

#include "ArticleParagraphs.h"
#include "ReadingChars.h"
#include "ReadingUnits.h"

#include <algorithm>

namespace {

// What a unit weighs against the step's size: one a word, or its characters.
int Weight(const TReadingUnit &unit, bool byCharacters) {
    return byCharacters ? unit.Characters : unit.Words;
}

// The lines a step takes: a line holds a full step's share of the words (or characters), so a
// short step takes fewer lines rather than standing as a narrow column of short ones.
int LinesNeeded(const QList<TReadingUnit> &units, const TFollowOptions &options) {
    const int lineCount = std::max(1, options.LinesPerStep);
    const int perStep = std::max(1, options.WordsPerStep);
    const int perLine = (perStep + lineCount - 1) / lineCount;
    int weight = 0;
    for (const TReadingUnit &unit : units) {
        weight += Weight(unit, options.ByCharacters);
    }
    return std::clamp((weight + perLine - 1) / perLine, 1, lineCount);
}

// The units of one step as lines of about equal length.
QString LayOut(const QList<TReadingUnit> &units, int lineCount) {
    int total = 0;
    for (const TReadingUnit &unit : units) {
        total += CountReadingChars(unit.Text);
    }
    const int lines = std::min<int>(lineCount, static_cast<int>(units.size()));
    QStringList out;
    QString line;
    int done = 0;
    for (const TReadingUnit &unit : units) {
        line += unit.Text;
        done += CountReadingChars(unit.Text);
        // Break when this line has its share of the step.
        const int share = (total * (static_cast<int>(out.size()) + 1) + lines - 1) / lines;
        if (static_cast<int>(out.size()) + 1 < lines && done >= share) {
            out.append(line.trimmed());
            line.clear();
        }
    }
    if (!line.trimmed().isEmpty() || out.isEmpty()) {
        out.append(line.trimmed());
    }
    return out.join(u'\n');
}

void AddStep(TPaceSchedule &schedule, const QList<TReadingUnit> &units, int offset,
             const TFollowOptions &options, bool rests, bool endsParagraph = false) {
    if (units.isEmpty()) {
        return;
    }
    TPaceStep step;
    step.Offset = offset;
    step.Text = LayOut(units, LinesNeeded(units, options));
    step.Chars = CountReadingChars(step.Text);
    step.Rests = rests || endsParagraph;
    step.EndsParagraph = endsParagraph;
    if (step.Chars > 0) {
        schedule.Steps.append(step);
    }
}

// The words of a step that begins at units[from]: a phrase (up to the next clause or sentence
// end) longer than a step is shared out in steps of about equal words, so a seven-character
// line of verse at five a step reads 4 + 3, never 5 + 2 with a lone word left over.
int BalancedStepWords(const QList<TReadingUnit> &units, qsizetype from, int wordsPerStep,
                      bool byCharacters) {
    int phrase = 0;
    for (qsizetype i = from; i < units.size(); ++i) {
        phrase += Weight(units[i], byCharacters);
        if (units[i].EndsSentence || units[i].EndsClause) {
            break;
        }
    }
    if (phrase <= wordsPerStep) {
        return wordsPerStep;
    }
    const int steps = (phrase + wordsPerStep - 1) / wordsPerStep;
    return (phrase + steps - 1) / steps;
}

bool EndsPhrase(const TReadingUnit &unit) {
    return unit.EndsSentence || unit.EndsClause;
}

// The weight of the units from units[from] to the phrase's end.
int PhraseWeight(const QList<TReadingUnit> &units, qsizetype from, bool byCharacters) {
    int weight = 0;
    for (qsizetype i = from; i < units.size(); ++i) {
        weight += Weight(units[i], byCharacters);
        if (EndsPhrase(units[i])) {
            break;
        }
    }
    return weight;
}

// The weight of the units from units[from] that hold its next `characters` characters.
int WeightOfCharacters(const QList<TReadingUnit> &units, qsizetype from, int characters,
                       bool byCharacters) {
    int weight = 0;
    for (qsizetype i = from; i < units.size() && characters > 0; ++i) {
        weight += Weight(units[i], byCharacters);
        characters -= units[i].Characters;
    }
    return weight;
}

// Chinese characters of a unit, or -1 when it holds anything else counted (a Latin word, a
// number) or a mark before its last character.
int HanCharacters(const TReadingUnit &unit) {
    int han = 0;
    bool marksSeen = false;
    const QString &text = unit.Text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
                               ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                               : text.at(i).unicode();
        if (c > 0xFFFF) {
            ++i;
        }
        if (QChar::script(c) == QChar::Script_Han) {
            if (marksSeen) {
                return -1;
            }
            ++han;
        } else if (QChar::isLetterOrNumber(c)) {
            return -1;
        } else {
            marksSeen = true;
        }
    }
    return han;
}

// The Chinese characters of each phrase of a paragraph of classical verse (two phrases or
// more, every one of five characters or every one of seven, each closed by a mark, nothing but
// Chinese characters and marks), or an empty list for any other paragraph.
QList<int> VersePhrases(const QList<TReadingUnit> &units) {
    QList<int> phrases;
    int phrase = 0;
    for (qsizetype i = 0; i < units.size(); ++i) {
        const int han = HanCharacters(units[i]);
        if (han < 0) {
            return {};
        }
        phrase += han;
        if (EndsPhrase(units[i])) {
            phrases.append(phrase);
            phrase = 0;
        }
    }
    // A couplet at least, every phrase closed by its mark: a single clause of seven
    // characters is as likely prose.
    const bool verse = phrase == 0 && phrases.size() >= 2 &&
                       (phrases.front() == 5 || phrases.front() == 7) &&
                       std::all_of(phrases.begin(), phrases.end(),
                                   [&phrases](int p) { return p == phrases.front(); });
    return verse ? phrases : QList<int>{};
}

// The units of a paragraph of verse cut where a phrase's caesura falls inside a word (兰叶春 is
// one word to a modern dictionary, but the line reads 兰叶 | 春葳蕤): after the second
// character of a five-character phrase, after the second and fourth of a seven-character one.
QList<TReadingUnit> CutAtCaesuras(const QList<TReadingUnit> &units, const QList<int> &phrases) {
    QList<TReadingUnit> cut;
    qsizetype phrase = 0;
    int done = 0;
    for (const TReadingUnit &unit : units) {
        TReadingUnit rest = unit;
        const QList<int> points = phrases[phrase] == 5 ? QList<int>{2} : QList<int>{2, 4};
        for (const int point : points) {
            const int inside = point - done; // characters of the unit before the caesura
            if (inside <= 0 || inside >= rest.Characters) {
                continue;
            }
            // Verse units hold Chinese characters, then marks: the caesura is a character
            // boundary of the text, counted in code points.
            qsizetype at = 0;
            for (int c = 0; c < inside; ++c) {
                at += rest.Text.at(at).isHighSurrogate() ? 2 : 1;
            }
            TReadingUnit head = rest;
            head.Text = rest.Text.left(at);
            head.Characters = inside;
            head.EndsSentence = head.EndsClause = false;
            cut.append(head);
            done += inside;
            rest.Text = rest.Text.mid(at);
            rest.Characters -= inside;
        }
        cut.append(rest);
        done += rest.Characters;
        if (EndsPhrase(unit) && phrase + 1 < phrases.size()) {
            ++phrase;
            done = 0;
        }
    }
    return cut;
}

// The characters a step of verse takes that begins `done` characters into a phrase of
// `length` (5 or 7), by the line's caesura: 2 + 3 and 4 + 3, or 2 + 2 + 3 when four
// characters are more than a step holds (fourFits false). 0 when the phrase fits one step.
int CaesuraStep(int length, int done, bool phraseFits, bool fourFits) {
    if (phraseFits) {
        return 0;
    }
    if (length == 7 && done < 4) {
        return done < 2 && !fourFits ? 2 - done : 4 - done;
    }
    if (length == 5 && done < 2) {
        return 2 - done;
    }
    return length - done;
}

} // namespace

TPaceSchedule BuildFollowSchedule(const QStringList &lines, const TFollowOptions &options,
                                  const TWordCutter &cutter, int cpm, const TPaceWeights &weights) {
    const int wordsPerStep = std::max(1, options.WordsPerStep);
    TPaceSchedule schedule;
    schedule.Weights = weights;
    // Counted characters that no step shows (an indent of full-width spaces, a line of them):
    // they go with the next step, so the steps count the article as the library does.
    int unshown = 0;
    for (const TArticleParagraph &source : ArticleParagraphSources(lines)) {
        const QString &line = source.Text;
        unshown += CountReadingChars(line);
        const QString paragraph = line.trimmed();
        if (paragraph.isEmpty()) {
            continue;
        }
        const qsizetype firstStep = schedule.Steps.size();
        QList<TReadingUnit> units = MakeReadingUnits(paragraph, cutter);
        const QList<int> versePhrases = VersePhrases(units);
        if (!versePhrases.isEmpty()) {
            units = CutAtCaesuras(units, versePhrases);
        }
        // Where each unit begins in the stored text: joined, the units give the paragraph back.
        QList<int> unitOffsets;
        int at = static_cast<int>(line.indexOf(paragraph.front()));
        for (const TReadingUnit &unit : units) {
            unitOffsets.append(SourceOffset(source.Sources, at));
            at += static_cast<int>(unit.Text.size());
        }
        int stepOffset = 0;        // of the step's first unit
        qsizetype phraseIndex = 0; // of the verse phrase being read
        int phraseDone = 0;        // its characters already in steps
        QList<TReadingUnit> step;
        int words = 0;
        int characters = 0;
        int stepWords = wordsPerStep; // words this step takes at most
        int caesura = 0;              // verse: characters this step takes, by the caesura
        for (qsizetype i = 0; i < units.size(); ++i) {
            const int weight = Weight(units[i], options.ByCharacters);
            // A word that would overfill the step starts the next one; alone, it is shown whole.
            if (words > 0 && words + weight > wordsPerStep) {
                AddStep(schedule, step, stepOffset, options, false);
                step.clear();
                words = characters = 0;
            }
            if (step.isEmpty()) {
                stepOffset = unitOffsets[i];
                stepWords = BalancedStepWords(units, i, wordsPerStep, options.ByCharacters);
                caesura = 0;
                if (!versePhrases.isEmpty()) {
                    const bool phraseFits =
                        phraseDone == 0 &&
                        PhraseWeight(units, i, options.ByCharacters) <= wordsPerStep;
                    const bool fourFits = WeightOfCharacters(units, i, 4 - phraseDone,
                                                             options.ByCharacters) <= wordsPerStep;
                    caesura =
                        CaesuraStep(versePhrases[phraseIndex], phraseDone, phraseFits, fourFits);
                }
            }
            step.append(units[i]);
            words += weight;
            characters += units[i].Characters;
            if (!versePhrases.isEmpty()) {
                phraseDone += units[i].Characters;
                if (EndsPhrase(units[i]) && phraseIndex + 1 < versePhrases.size()) {
                    ++phraseIndex;
                    phraseDone = 0;
                }
            }
            // A clause ends a step that is half full, or that holds as many characters as a
            // step's words (a line of verse in two long words); a step of verse ends at the
            // caesura.
            const bool ends =
                units[i].EndsSentence ||
                (caesura > 0 ? characters >= caesura : words >= stepWords) ||
                (units[i].EndsClause && (2 * words >= wordsPerStep || characters >= wordsPerStep));
            // A short last word of a sentence joins the step instead of standing alone.
            if (ends && !units[i].EndsSentence && i + 1 < units.size() &&
                units[i + 1].EndsSentence && CountReadingChars(units[i + 1].Text) <= 2) {
                step.append(units[++i]);
            }
            if (ends) {
                AddStep(schedule, step, stepOffset, options, step.last().EndsSentence);
                step.clear();
                words = characters = 0;
            }
        }
        // The paragraph's end rests too.
        if (!step.isEmpty() && CountReadingChars(LayOut(step, 1)) == 0 &&
            firstStep < schedule.Steps.size()) {
            // Marks after the paragraph's last word ("* * *"): shown with its last step.
            schedule.Steps.last().Text += LayOut(step, 1);
            schedule.Steps.last().Rests = schedule.Steps.last().EndsParagraph = true;
        } else if (!step.isEmpty()) {
            AddStep(schedule, step, stepOffset, options, true, true);
        } else if (firstStep < schedule.Steps.size()) {
            schedule.Steps.last().Rests = schedule.Steps.last().EndsParagraph = true;
        }
        for (qsizetype i = firstStep; i < schedule.Steps.size(); ++i) {
            unshown -= schedule.Steps[i].Chars;
        }
        if (firstStep < schedule.Steps.size()) {
            schedule.Steps[firstStep].Chars += unshown;
            unshown = 0;
        }
    }
    if (!schedule.Steps.isEmpty()) {
        schedule.Steps.last().Chars += unshown;
    }
    schedule.Link();
    schedule.Retime(cpm);
    return schedule;
}
