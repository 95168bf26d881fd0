// The two reading buttons of the article page, the training record of a reading and the
// comprehension check after it.
#include "app/MainForm.h"

#include "app/Const.h"
#include "app/GlobalManager.h"
#include "app/MessageBox.h"
#include "app/ReadingHistoryForm.h"
#include "app/ReadingLaunch.h"
#include "app/ReadingRecorder.h"
#include "app/ReadingResume.h"
#include "app/ReadingSummary.h"
#include "app/ReadingTexts.h"
#include "app/TreeNodes.h"
#include "comprehension/ComprehensionCheck.h"

#include <QApplication>
#include <QLabel>
#include <QTreeWidget>
#include <QVariant>

#include <exception>
#include <optional>

void TMainForm::RzBmpButton1Click(const QObject *sender) {
    QTreeWidgetItem *node = SelectedNode();
    if (node == nullptr || TreeNodes::Level(node) != 2) {
        return; // the buttons show only with an article selected
    }
    const int tag = sender->property("tag").toInt();
    const ReadingLaunch::TMethod &method = ReadingLaunch::MethodOfTag(tag);
    const QList<TArticle *> records =
        ReadingLaunch::ArticlesOfReading(*TreeNodes::Article(node), GetCheckedArticles());
    TReadingTexts texts(*FBlockService, records);
    // The open article's text is read before any module file is looked at: a library that
    // cannot be read ends the launch here. The other texts are read as the module needs them.
    (void)texts.Article(0);

    // A library that can only be read keeps no record and asks nothing.
    std::optional<TReadingRecorder> recorder;
    const auto logSource = [&]() -> IReadingLog * {
        if (FBlockService->IsReadOnly()) {
            return nullptr;
        }
        recorder.emplace(*FBlockService, tag, records);
        recorder->SetStartOffsets(
            ReadingResume::Offer(this, *FBlockService, records,
                                 [&texts](int article) { return texts.Article(article).Lines; }));
        return &*recorder;
    };
    std::exception_ptr failure;
    try {
        ReadingLaunch::Run(FSettings.Places().ModuleFolder(), method, texts, FSettings, qApp,
                           screen(), logSource);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!texts.ReadFailure().isEmpty()) {
        MessageBox::Notice(this, Const::Message(Const::ReadingTextNotRead, texts.ReadFailure()));
    }
    if (recorder) {
        if (!failure) {
            OfferComprehensionChecks(*recorder, texts);
        }
        if (!recorder->StoreFailure().isEmpty()) {
            MessageBox::Notice(
                this, Const::Message(Const::RecordNotStored).arg(recorder->StoreFailure()));
        }
    }
    ShowReadingSummary();
    ShowArticlesRead(records);
    if (FReadingHistoryForm != nullptr) {
        FReadingHistoryForm->Reload(); // an open 阅读记录 window shows the reading just made
    }
    RzCheckTree1->setFocus();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TMainForm::OfferComprehensionChecks(TReadingRecorder &recorder, const TReadingTexts &texts) {
    for (const TReadingRecorder::TFinished &visit : recorder.Finished()) {
        TArticleDTO article;
        try {
            article = texts.Article(visit.Article);
        } catch (const std::exception &) {
            continue; // the check is a courtesy: an article that cannot be read goes without
        }
        const std::optional<int> score =
            ComprehensionCheck::Offer(this, FSettings, article, visit.Record.PaceReached());
        if (score) {
            recorder.StoreComprehension(visit, *score);
        }
    }
}

void TMainForm::ShowReadingSummary() {
    const TArticle *article =
        FCurrentArticleNode != nullptr ? TreeNodes::Article(FCurrentArticleNode) : nullptr;
    if (article == nullptr) {
        LbReadingSummary->clear();
        return;
    }
    std::optional<TReadingRecord> last;
    try {
        last = FBlockService->LastReadingOf(article->Id);
    } catch (const std::exception &) {
        // The line is a courtesy: a library that cannot say shows the count alone.
    }
    LbReadingSummary->setText(ReadingSummaryText(article->UseRate, last));
}
