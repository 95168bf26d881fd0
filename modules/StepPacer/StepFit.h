#pragma once

#include "modules/PacerKit/WordCutter.h"

#include <QFont>
#include <QSize>
#include <QStringList>

// A step set into its box: the font it is drawn with and its lines, which joined give the
// step back (a line keeps the space it was broken after).
struct TFittedStep {
    QFont Font;
    QStringList Lines;
};

// Sets a step into a box so that nothing is cut. It is set at the chosen font, broken between
// its reading units (a word with the marks that stay with it), when it fits so; else at the
// largest smaller size that fits. A unit that fits no size (a long path or address) is broken
// after a / or -, and as a last resort between any two characters, never so that a line starts
// with a closing mark. The smallest size is smallestPixels.
TFittedStep FitStep(const QString &step, const QFont &chosen, const QSize &box,
                    const TWordCutter &cutter, int smallestPixels);

// A line of a step as it is drawn: the spaces it was broken after and the step's own line
// ends dropped (a space kept between Latin words), and the width it takes.
QString LineText(const QString &line);
int LineWidth(const QFontMetrics &metrics, const QString &line);
