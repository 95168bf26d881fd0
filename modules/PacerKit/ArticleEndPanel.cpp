/*
 * Paints an article's end result as a rounded panel centred in a field. It builds the lines first:
 * the heading, the article figures, an optional whole-reading line, and a dimmed keys line. It
 * measures each line wrapped to the field's width less padding, then sizes and places the panel
 * from those boxes. It draws each line into the height it measured.
 */
#include "ArticleEndPanel.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// Blends channel by channel, `share` of a and the rest of b: 0.6 gives 60% text and 40%
// background. The result is opaque.
QColor Mix(const QColor &a, const QColor &b, double share) {
    return QColor::fromRgbF(float(a.redF() * share + b.redF() * (1 - share)),
                            float(a.greenF() * share + b.greenF() * (1 - share)),
                            float(a.blueF() * share + b.blueF() * (1 - share)));
}

QFont Sized(const QFont &face, int pixels, bool bold = false) {
    QFont font = face;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

struct TPanelLine {
    QString Text;
    QFont Font;
    QColor Colour;
};

} // namespace

void PaintArticleEnd(QPainter &painter, const QRect &field, const TArticleEnd &end,
                     const QFont &face, const QColor &text, const QColor &background) {
    const QColor dim = Mix(text, background, 0.6);
    QList<TPanelLine> lines{{end.Heading(), Sized(face, 30, true), text},
                            {end.ArticleLine(), Sized(face, 20), text}};
    if (!end.WholeLine().isEmpty()) {
        lines.append({end.WholeLine(), Sized(face, 20, true), text});
    }
    lines.append({end.KeysLine(), Sized(face, 16), dim});

    const int padding = 24;
    const int gap = 12;
    // At least 1, so a field narrower than both paddings still gives a valid wrap width.
    const int width = std::max(1, field.width() - 2 * padding);
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    // Measure first: the panel is as wide as its widest line, as high as its lines.
    int panelWidth = 0;
    int panelHeight = 0;
    QList<QRect> boxes;
    for (const TPanelLine &line : lines) {
        const QRect box =
            QFontMetrics(line.Font).boundingRect(QRect(0, 0, width, 10000), flags, line.Text);
        boxes.append(box);
        panelWidth = std::max(panelWidth, box.width());
        panelHeight += box.height();
    }
    // The gaps go between lines only. For example, heights 40+28+28+22 = 118, plus 3×12 gaps and
    // 48 padding, make 202.
    panelHeight += gap * static_cast<int>(lines.size() - 1);
    QRect panel(0, 0, std::min(field.width(), panelWidth + 2 * padding), panelHeight + 2 * padding);
    panel.moveCenter(field.center());
    // A panel taller than the field would centre above its top. Pinning the top keeps the heading
    // in view, and the bottom may overflow.
    panel.moveTop(std::max(field.top(), panel.top()));

    // Saved and restored, so the caller's pen, brush, font and hints come back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Mix(text, background, 0.3), 1));
    painter.setBrush(Mix(text, background, 0.04));
    // Shrunk by a pixel, so the 1-pixel border stays inside the panel.
    painter.drawRoundedRect(panel.adjusted(0, 0, -1, -1), 8, 8);
    int y = panel.top() + padding;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        painter.setFont(lines[i].Font);
        painter.setPen(lines[i].Colour);
        painter.drawText(
            QRect(panel.left() + padding, y, panel.width() - 2 * padding, boxes[i].height()), flags,
            lines[i].Text);
        y += boxes[i].height() + gap;
    }
    painter.restore();
}
