#pragma once

#include <QApplication>
#include <QCursor>

// The busy cursor for as long as the window cannot answer (a rebuild of the library tree, a
// deletion of many articles), also when the work ends by an exception.
class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};
