#pragma once

#include <QStringView>

#include <optional>

// How likely a decoded text is to be what a Chinese user keeps in a file, as a cost in half
// bits: the sum over its characters of -log2 of how often such a character comes, plus a
// price each time the text changes script. Chinese characters cost by their frequency in a
// word list; ASCII costs nothing (every candidate encoding but UTF-16 reads it alike);
// punctuation, Latin letters with accents, Cyrillic, box drawing and the like cost what they
// would in a text; private-use and unassigned characters, C1 controls and U+FFFD cost a lot.
// Comparing the costs of the readings of the same bytes tells which encoding they are in.
// None for a text holding a NUL, which no text does.
std::optional<qint64> TextCost(QStringView text);
