#pragma once

#include <QString>

#include <functional>

class QTextBrowser;
class QWidget;

// Colours of the formatted pages on the summary page (the introduction and the reading-sites
// page) that stay readable on any theme. The pages name their colours by class (warm and cool
// headings, quiet notes, links); the view gives each class a colour that suits its ground, a
// dark one on a light ground and a light one on a dark ground.
namespace PageColours {

// True when the view's text is lighter than its ground, as dark themes make it.
bool IsDarkGround(const QWidget *view);

// The document style sheet with the class colours for a ground.
QString StyleSheet(bool darkGround);

// Gives the view's document the colours for its ground now and whenever a theme changes the
// view's colours; refill then lays the page out again, so the new colours take effect.
void Follow(QTextBrowser *view, std::function<void()> refill);

} // namespace PageColours
