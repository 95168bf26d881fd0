/*
 * Builds the article page's reading line from the read count and the latest record's pace, joining
 * whichever parts exist with a full-width comma.
 */
#include "app/ReadingSummary.h"

#include "app/Const.h"

#include <QStringList>

#include <cmath>

QString ReadingSummaryText(int timesRead, const std::optional<TReadingRecord> &last) {
    QStringList parts;
    if (timesRead > 0) {
        parts << Const::Message(Const::ReadCountLine).arg(timesRead);
    }
    if (last) {
        // llround rounds halves away from zero, so a pace of 611.5 shows as 612.
        parts << Const::Message(Const::LastPaceLine)
                     .arg(static_cast<qint64>(std::llround(last->PaceReached())));
    }
    return parts.join(QStringLiteral("，"));
}
