// mx_step_fit_count FILE: how many follow-reading steps of a text (line 1 title, line 2
// author, the rest the text) the reading field at 1024×768 sets smaller than the chosen size,
// and how many a plain word-wrapped box of the chosen size would have cut, at every type size.
#include "modules/PacerKit/PacerSettings.h"
#include "modules/PacerKit/ReadingFont.h"
#include "modules/StepPacer/StepReading.h"
#include "modules/StepPacer/StepReadingForm.h"
#include "modules/StepPacer/StepView.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>

#include <cstdio>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mx_step_fit_count FILE\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    TArticleDTO article;
    article.Title = lines.value(0);
    article.Author = lines.value(1);
    article.Lines = lines.mid(2);
    const TArticleDTOList articles{article};
    for (int size = FontSizeBottomStep; size <= FontSizeTopStep; ++size) {
        TFlashSettings settings(
            QStringLiteral(R"(<flashConfig fontSize="%1" beepOnRefresh="0"/>)").arg(size));
        TStepReading reading(articles, settings, [] { return qint64(0); });
        reading.OpenArticle(0);
        TStepReadingForm window(reading, nullptr, nullptr);
        window.resize(1024, 768);
        window.show();
        QApplication::processEvents();
        auto *view = window.findChild<TStepView *>(QStringLiteral("view"));
        QFont chosen =
            ChooseReadingFont(settings.FontName(), FontPixelSize(size) * FollowFontMagnification);
        const QFontMetrics metrics(chosen);
        const QList<TPaceStep> &steps = reading.Schedule().Steps;
        int smaller = 0, wrappedCut = 0;
        for (const TPaceStep &step : steps) {
            view->SetSteps(QString(), step.Text, QString());
            const TStepView::TPlacedStep current = view->Layout().Current;
            smaller += current.Fitted.Font.pixelSize() < chosen.pixelSize();
            // What a word-wrapping box of the chosen size needs: more than the box is cut.
            const int lineHeight = metrics.lineSpacing();
            const QRect box(current.Box.left(), 0, current.Box.width(),
                            lineHeight * settings.LineCount() + lineHeight / 2);
            const QRect need =
                metrics.boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, step.Text);
            wrappedCut += need.height() > box.height() || need.width() > box.width();
        }
        std::printf("size %d: %lld steps, cut by a word-wrapped box %d, set smaller or broken %d\n",
                    size, static_cast<long long>(steps.size()), wrappedCut, smaller);
    }
    return 0;
}
