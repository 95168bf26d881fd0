#include "StepView.h"

#include "modules/PacerKit/ArticleEndPanel.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QColor Mix(const QColor &a, const QColor &b, double share) {
    return QColor::fromRgbF(float(a.redF() * share + b.redF() * (1 - share)),
                            float(a.greenF() * share + b.greenF() * (1 - share)),
                            float(a.blueF() * share + b.blueF() * (1 - share)));
}

// The lines one under another, each centred, the block placed in the box as aligned.
void PaintLines(QPainter &painter, const TStepView::TPlacedStep &placed) {
    const QFontMetrics metrics(placed.Fitted.Font);
    const int blockHeight = int(placed.Fitted.Lines.size()) * metrics.lineSpacing();
    int top = placed.Box.top();
    if (placed.Alignment & Qt::AlignBottom) {
        top = placed.Box.bottom() + 1 - blockHeight;
    } else if (placed.Alignment & Qt::AlignVCenter) {
        top = placed.Box.top() + (placed.Box.height() - blockHeight) / 2;
    }
    for (const QString &line : placed.Fitted.Lines) {
        const int width = LineWidth(metrics, line);
        const QRect lineBox(placed.Box.left() + (placed.Box.width() - width) / 2, top, width,
                            metrics.lineSpacing());
        painter.drawText(lineBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                         LineText(line));
        top += metrics.lineSpacing();
    }
}

} // namespace

TStepView::TStepView(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 200);
}

void TStepView::SetLook(const QFont &font, const QColor &text, const QColor &background,
                        int lineCount) {
    FFont = font;
    FText = text;
    FBackground = background;
    FLineCount = std::max(1, lineCount);
    update();
}

void TStepView::SetSteps(const QString &previous, const QString &current, const QString &next) {
    if (previous == FPrevious && current == FCurrent && next == FNext) {
        return;
    }
    FPrevious = previous;
    FCurrent = current;
    FNext = next;
    update();
}

void TStepView::SetEnd(const std::optional<TArticleEnd> &end) {
    const bool same = end.has_value() == FEnd.has_value() && (!end || end->Text() == FEnd->Text());
    if (!same) {
        FEnd = end;
        update();
    }
}

void TStepView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), FBackground);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (FEnd) {
        PaintArticleEnd(painter, rect(), *FEnd, FFont, FText, FBackground);
        return;
    }

    const TLayout layout = Layout();
    const QColor dim = Mix(FText, FBackground, 0.35);
    for (const TPlacedStep *placed : {&layout.Previous, &layout.Current, &layout.Next}) {
        painter.setFont(placed->Fitted.Font);
        painter.setPen(placed == &layout.Current ? FText : dim);
        PaintLines(painter, *placed);
    }
}

TStepView::TLayout TStepView::Layout() const {
    // The current step's box: as many lines as a step has, centred, never moving; the dimmed
    // steps above and below keep at least a sixth of the field each. A step that needs more
    // room than its box has is set smaller.
    const QFontMetrics metrics(FFont);
    QFont small = FFont;
    small.setPixelSize(std::max(12, FFont.pixelSize() * 55 / 100));
    const QFontMetrics smallMetrics(small);
    const int previewHeight = std::min(
        smallMetrics.lineSpacing() * FLineCount + smallMetrics.lineSpacing(), height() / 6);
    const int lineHeight = metrics.lineSpacing();
    const int boxHeight =
        std::min(lineHeight * FLineCount + lineHeight / 2, height() - 2 * previewHeight);
    const int margin = width() / 20;
    const QRect current(margin, (height() - boxHeight) / 2, width() - 2 * margin, boxHeight);
    const QRect above(margin, current.top() - previewHeight, current.width(), previewHeight);
    const QRect below(margin, current.bottom() + 1, current.width(), previewHeight);
    // Below the smallest sizes a step is no longer read at a glance; the previews may go
    // smaller than the step, as they are only there to keep the eye's place.
    constexpr int SmallestStepPixels = 16;
    constexpr int SmallestPreviewPixels = 10;
    return {
        {above, FitStep(FPrevious, small, above.size(), FCutter, SmallestPreviewPixels),
         Qt::AlignHCenter | Qt::AlignBottom},
        {current, FitStep(FCurrent, FFont, current.size(), FCutter, SmallestStepPixels),
         Qt::AlignCenter},
        {below, FitStep(FNext, small, below.size(), FCutter, SmallestPreviewPixels),
         Qt::AlignHCenter | Qt::AlignTop},
    };
}
