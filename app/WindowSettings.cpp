/*
 * Reads and writes the main window's placement as integer strings in the [Window] section of a
 * profile file. Reading needs Left, Top, Width and Height as numbers with a positive size, or
 * yields nothing. Maximized and TreeWidth fall back when missing.
 */
#include "app/WindowSettings.h"

#include "util/ProfileFile.h"

namespace {

const QString WindowSection = QStringLiteral("Window");

std::optional<int> ReadNumber(const TProfileFile &profile, const QString &key) {
    bool ok = false;
    // A missing key reads as an empty string, whose toInt fails, so absent or garbled values
    // differ from a stored 0.
    const int value = profile.ReadString(WindowSection, key, {}).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

std::optional<TWindowPlacement> ReadWindowPlacement(const TProfileFile &profile) {
    const std::optional<int> left = ReadNumber(profile, QStringLiteral("Left"));
    const std::optional<int> top = ReadNumber(profile, QStringLiteral("Top"));
    const std::optional<int> width = ReadNumber(profile, QStringLiteral("Width"));
    const std::optional<int> height = ReadNumber(profile, QStringLiteral("Height"));
    if (!left || !top || !width || !height || *width <= 0 || *height <= 0) {
        return std::nullopt; // a window of no size is no placement: the first start's rules
    }
    TWindowPlacement placement;
    placement.Normal = QRect(*left, *top, *width, *height);
    // Missing Maximized means maximized; any nonzero number also does.
    placement.Maximized = ReadNumber(profile, QStringLiteral("Maximized")).value_or(1) != 0;
    // Negative widths become 0, which Restore takes as keeping the design's width.
    placement.TreeWidth = qMax(0, ReadNumber(profile, QStringLiteral("TreeWidth")).value_or(0));
    return placement;
}

void WriteWindowPlacement(TProfileFile &profile, const TWindowPlacement &placement) {
    const auto write = [&profile](const char *key, int value) {
        profile.WriteString(WindowSection, QLatin1String(key), QString::number(value));
    };
    write("Left", placement.Normal.x());
    write("Top", placement.Normal.y());
    write("Width", placement.Normal.width());
    write("Height", placement.Normal.height());
    write("Maximized", placement.Maximized ? 1 : 0);
    write("TreeWidth", placement.TreeWidth);
}
