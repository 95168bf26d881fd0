#pragma once

#include "ReadingResult.h"

#include <QColor>
#include <QFont>
#include <QRect>

class QPainter;

// Paints the end of an article in the middle of a reading field, the same in both windows: the
// heading large, the figures below it, the keys that go on dimmed. The panel keeps to the
// field, its text wrapping where the field is narrow. `face` gives the family; the sizes are
// the panel's own, so the result reads the same at any type size of the reading.
void PaintArticleEnd(QPainter &painter, const QRect &field, const TArticleEnd &end,
                     const QFont &face, const QColor &text, const QColor &background);
