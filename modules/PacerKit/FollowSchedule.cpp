#include "FollowSchedule.h"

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

void AddStep(TPaceSchedule &schedule, const QList<TReadingUnit> &units,
             const TFollowOptions &options, bool rests) {
    if (units.isEmpty()) {
        return;
    }
    TPaceStep step;
    step.Text = LayOut(units, LinesNeeded(units, options));
    step.Chars = CountReadingChars(step.Text);
    step.Rests = rests;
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

} // namespace

TPaceSchedule BuildFollowSchedule(const QStringList &lines, const TFollowOptions &options,
                                  const TWordCutter &cutter, int cpm) {
    const int wordsPerStep = std::max(1, options.WordsPerStep);
    TPaceSchedule schedule;
    // Counted characters that no step shows (an indent of full-width spaces, a line of them):
    // they go with the next step, so the steps count the article as the library does.
    int unshown = 0;
    for (const QString &line : lines) {
        unshown += CountReadingChars(line);
        const QString paragraph = line.trimmed();
        if (paragraph.isEmpty()) {
            continue;
        }
        const qsizetype firstStep = schedule.Steps.size();
        const QList<TReadingUnit> units = MakeReadingUnits(paragraph, cutter);
        QList<TReadingUnit> step;
        int words = 0;
        int characters = 0;
        int stepWords = wordsPerStep; // words this step takes at most
        for (qsizetype i = 0; i < units.size(); ++i) {
            const int weight = Weight(units[i], options.ByCharacters);
            // A word that would overfill the step starts the next one; alone, it is shown whole.
            if (words > 0 && words + weight > wordsPerStep) {
                AddStep(schedule, step, options, false);
                step.clear();
                words = characters = 0;
            }
            if (step.isEmpty()) {
                stepWords = BalancedStepWords(units, i, wordsPerStep, options.ByCharacters);
            }
            step.append(units[i]);
            words += weight;
            characters += units[i].Characters;
            // A clause ends a step that is half full, or that holds as many characters as a
            // step's words (a line of verse in two long words).
            const bool ends =
                units[i].EndsSentence || words >= stepWords ||
                (units[i].EndsClause && (2 * words >= wordsPerStep || characters >= wordsPerStep));
            // A short last word of a sentence joins the step instead of standing alone.
            if (ends && !units[i].EndsSentence && i + 1 < units.size() &&
                units[i + 1].EndsSentence && CountReadingChars(units[i + 1].Text) <= 2) {
                step.append(units[++i]);
            }
            if (ends) {
                AddStep(schedule, step, options, step.last().EndsSentence);
                step.clear();
                words = characters = 0;
            }
        }
        // The paragraph's end rests too.
        if (!step.isEmpty() && CountReadingChars(LayOut(step, 1)) == 0 &&
            firstStep < schedule.Steps.size()) {
            // Marks after the paragraph's last word ("* * *"): shown with its last step.
            schedule.Steps.last().Text += LayOut(step, 1);
            schedule.Steps.last().Rests = true;
        } else if (!step.isEmpty()) {
            AddStep(schedule, step, options, true);
        } else if (!schedule.Steps.isEmpty()) {
            schedule.Steps.last().Rests = true;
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
