#pragma once

#include "StepFit.h"

#include "modules/PacerKit/ReadingResult.h"
#include "modules/PacerKit/WordCutter.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QWidget>

#include <optional>

// The reading field of follow reading: the current step at one fixed place in the middle,
// the step before it above and the step after it below, smaller and dimmed, so the eye keeps
// its place, also while the reading is paused; at an article's end the field shows the result
// of the reading instead. A step too wide or too tall for its box at the chosen size is shown
// smaller, or broken where the rules allow (StepFit.h): never cut.
class TStepView : public QWidget {
    Q_OBJECT

public:
    explicit TStepView(QWidget *parent = nullptr);

    void SetLook(const QFont &font, const QColor &text, const QColor &background, int lineCount);
    void SetSteps(const QString &previous, const QString &current, const QString &next);
    void SetEnd(const std::optional<TArticleEnd> &end);
    QString Previous() const { return FPrevious; }
    QString Current() const { return FCurrent; }
    QString Next() const { return FNext; }
    const std::optional<TArticleEnd> &End() const { return FEnd; }

    // One step as the field paints it: its box and the font and lines set into it.
    struct TPlacedStep {
        QRect Box;
        TFittedStep Fitted;
        Qt::Alignment Alignment;
    };
    struct TLayout {
        TPlacedStep Previous, Current, Next;
    };
    // Where and how the three steps are painted at the field's present size.
    TLayout Layout() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont FFont;
    QColor FText = Qt::black;
    QColor FBackground = Qt::white;
    int FLineCount = 1;
    QString FPrevious, FCurrent, FNext;
    std::optional<TArticleEnd> FEnd;
    TWordCutter FCutter;
};
