#pragma once

#include <functional>

class QWidget;

// Calls `done` once, on the window's thread, right after the window's first paint has reached
// the screen: the moment a start-up is over for the user.
void AfterFirstPaint(QWidget *window, std::function<void()> done);
