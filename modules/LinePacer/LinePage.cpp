/*
 * Paints one page of line reading. The window hands in the lines, the first line shown and the
 * step through Show, and paintEvent draws them centred in a column no wider than MaxLineChars
 * characters. LineWidth, LinesPerPage and Measure give the layout and the pager the same geometry
 * the painting uses. Resized tells the owner when that geometry changes, so it can lay the lines
 * out again. While an article end is set, that end is painted instead of the lines.
 */
#include "LinePage.h"

#include "modules/PacerKit/ArticleEndPanel.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// A comfortable line for the eye: at most this many Chinese characters.
constexpr int MaxLineChars = 36;

} // namespace

TLinePage::TLinePage(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 200);
}

void TLinePage::SetLook(const TLook &look) {
    FLook = look;
    update();
}

int TLinePage::LineHeight() const {
    // Line spacing of 1.7: a line being read stands apart from its neighbours.
    return QFontMetrics(FLook.Font).height() * 17 / 10;
}

int TLinePage::Margin() const {
    // The column is the width less two character widths on each side, capped at MaxLineChars
    // characters, and the margin centres it. For example, at 800 px wide and 20 px a character,
    // full is 720, cap is 720 and the margin is 40. On a very narrow page LineWidth falls to its
    // floor of 1.
    const int full = width() - 2 * QFontMetrics(FLook.Font).horizontalAdvance(u'中') * 2;
    const int cap = QFontMetrics(FLook.Font).horizontalAdvance(u'中') * MaxLineChars;
    return std::max(0, (width() - std::min(full, cap)) / 2);
}

int TLinePage::LineWidth() const {
    return std::max(1, width() - 2 * Margin());
}

int TLinePage::LinesPerPage() const {
    // Half a line height is kept free before dividing, and at least one line always fits: a height
    // of 600 with lines of 34 gives (600 - 17) / 34 = 17 lines.
    return std::max(1, (height() - LineHeight() / 2) / LineHeight());
}

int TLinePage::Measure(QStringView text) const {
    return QFontMetrics(FLook.Font).horizontalAdvance(text.toString());
}

void TLinePage::Show(const QList<TLaidLine> *lines, int firstLine, const TLinePlace *place,
                     bool carriesLine) {
    FLines = lines;
    FFirstLine = firstLine;
    FCarriesLine = carriesLine;
    // The place is copied, but the lines are only pointed to: they must live as long as the page
    // may paint them.
    FHasPlace = place != nullptr;
    if (place != nullptr) {
        FPlace = *place;
    }
    update();
}

QColor TLinePage::CarriedColor() const {
    // The lines not being read are in Text when HighLight is on and in Highlight when it is off,
    // as paintEvent paints them. Averaging each channel with the background fades that colour
    // halfway.
    const QColor text = FLook.HighLight ? FLook.Text : FLook.Highlight;
    const QColor &ground = FLook.Background;
    return QColor((text.red() + ground.red()) / 2, (text.green() + ground.green()) / 2,
                  (text.blue() + ground.blue()) / 2);
}

void TLinePage::ShowEnd(const std::optional<TArticleEnd> &end) {
    FEnd = end;
    update();
}

void TLinePage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    emit Resized();
}

void TLinePage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), FLook.Background);
    if (FEnd) {
        PaintArticleEnd(painter, rect(), *FEnd, FLook.Font, FLook.Highlight, FLook.Background);
        return;
    }
    if (FLines == nullptr) {
        return;
    }
    painter.setFont(FLook.Font);
    const QFontMetrics metrics(FLook.Font);
    const int lineHeight = LineHeight();
    const int left = Margin();
    // The page's lines are centred vertically, and each baseline sits in the middle of its line's
    // extra spacing.
    const int top = (height() - LinesPerPage() * lineHeight) / 2;
    const int baselineOffset = (lineHeight - metrics.height()) / 2 + metrics.ascent();
    // Stops at the page's capacity or at the last line, whichever comes first.
    const int last = std::min<int>(FFirstLine + LinesPerPage(), FLines->size());
    for (int i = FFirstLine; i < last; ++i) {
        const QString &text = FLines->at(i).Text;
        const int y = top + (i - FFirstLine) * lineHeight + baselineOffset;
        // A step covers LineCount lines from Line, and each of them is painted in three parts.
        const bool inStep = FHasPlace && i >= FPlace.Line && i < FPlace.Line + FPlace.LineCount;
        if (!inStep) {
            // The carried fade applies only outside the step: a carried line that is being read is
            // painted as the step.
            const bool carried = FCarriesLine && i == FFirstLine;
            painter.setPen(carried           ? CarriedColor()
                           : FLook.HighLight ? FLook.Text
                                             : FLook.Highlight);
            painter.drawText(left, y, text);
            continue;
        }
        // A negative Length marks the whole line; otherwise only From up to From + Length is
        // marked. For a line of 20 characters with From 10 and Length 10, before holds 10
        // characters, part 10 and after none.
        const int from = FPlace.Length < 0 ? 0 : FPlace.From;
        const int length = FPlace.Length < 0 ? static_cast<int>(text.size()) : FPlace.Length;
        const QString before = text.left(from);
        const QString part = text.mid(from, length);
        const QString after = text.mid(from + length);
        int x = left;
        painter.setPen(FLook.HighLight ? FLook.Text : FLook.Highlight);
        painter.drawText(x, y, before);
        x += metrics.horizontalAdvance(before);
        // The part is always drawn in Highlight. With HighLight off, the rest of the line is in
        // Highlight too, so only the bar below sets the part apart.
        painter.setPen(FLook.Highlight);
        painter.drawText(x, y, part);
        const int partWidth = metrics.horizontalAdvance(part);
        if (!FLook.HighLight) {
            // No highlight: a thin bar under the part being read keeps the pace visible.
            painter.fillRect(x, top + (i - FFirstLine + 1) * lineHeight - lineHeight / 6, partWidth,
                             std::max(2, lineHeight / 18), FLook.Highlight);
        }
        x += partWidth;
        painter.setPen(FLook.HighLight ? FLook.Text : FLook.Highlight);
        painter.drawText(x, y, after);
    }
}
