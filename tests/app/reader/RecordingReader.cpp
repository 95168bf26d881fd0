// A reader module for the launch tests: records what it receives and does what the test chose.
// Built three times: as it is, a module of the bare contract; with MX_READING_LOG, a module that
// offers the reading-log extension and reports the visits the test planned; with
// MX_ARTICLE_SOURCE, a module that offers the article-source extension and reads every
// article's lines from the host's source.
#include "ReaderRecorder.h"

#include "reading/ArticleSource.h"

#include <QApplication>
#include <QVariant>

#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

using ReaderRecorder::Record;
using ReaderRecorder::TBehaviour;

// The module's own error type: the host must not need its code after the unload.
class TModuleFailure : public std::runtime_error {
public:
    TModuleFailure() : std::runtime_error(ReaderRecorder::FailureUtf8) {}
};

struct TLifeRecord {
    TLifeRecord() { Record(QStringLiteral("loaded")); }
    ~TLifeRecord() { Record(QStringLiteral("unloaded")); }
    TLifeRecord(const TLifeRecord &) = delete;
    TLifeRecord &operator=(const TLifeRecord &) = delete;
} LifeRecord;

#ifdef MX_READING_LOG
IReadingLog *AttachedLog = nullptr;
#endif
#ifdef MX_ARTICLE_SOURCE
IArticleSource *AttachedSource = nullptr;
#endif

class TRecordingReader final : public ILinePacerService {
public:
    bool QueryInterface(const char *interfaceName, void **result) override {
        if (std::strcmp(interfaceName, "ILinePacerService") == 0 ||
            std::strcmp(interfaceName, "IStepPacerService") == 0) {
            AddRef();
            *result = this;
            return true;
        }
        return false;
    }
    int AddRef() override { return ++FCount; }
    int Release() override {
        const int count = --FCount;
        Record(QStringLiteral("Release %1").arg(count));
        if (count == 0) {
            delete this;
        }
        return count;
    }

    QString GetConfig() override {
        Record(QStringLiteral("GetConfig"));
        switch (ReaderRecorder::Behaviour()) {
        case TBehaviour::ThrowInGetConfig:
            throw TModuleFailure();
        case TBehaviour::HandBackChanged:
            // Constant data of this module: gone once the module is unloaded.
            return QStringLiteral(u"<blockConfig rate=\"12\" 颜色=\"clRed\"/>");
        default:
            return FConfig;
        }
    }

    void RunReading(const TArticleDTOList &articles, const QString &config, int firstArticle,
                    int modal) override {
        Record(QStringLiteral("RunReading"));
        ReaderRecorder::TReceived &received = ReaderRecorder::Received();
        received.Articles = articles;
        received.Config = config;
        received.FirstArticle = firstArticle;
        received.Modal = modal;
        FConfig = config;
        if (ReaderRecorder::DuringReading()) {
            ReaderRecorder::DuringReading()();
        }
#ifdef MX_ARTICLE_SOURCE
        // The source serves this reading only and is forgotten before RunReading returns.
        IArticleSource *source = std::exchange(AttachedSource, nullptr);
        if (source != nullptr) {
            for (int article = 0; article < articles.size(); ++article) {
                received.SourceLines << source->ArticleLines(article);
            }
        }
#endif
        // A reading switches the host's hints off; the host must switch them back on.
        qApp->setProperty(ReaderHintsProperty, false);
#ifdef MX_READING_LOG
        // The log serves this reading only and is forgotten before RunReading returns.
        IReadingLog *log = std::exchange(AttachedLog, nullptr);
        if (log != nullptr) {
            for (int article = 0; article < articles.size(); ++article) {
                received.StartOffsets << log->StartOffset(article);
            }
            for (const TArticleReading &visit : ReaderRecorder::PlannedVisits()) {
                log->ArticleRead(visit);
            }
        }
#endif
        if (ReaderRecorder::Behaviour() == TBehaviour::ThrowInRunReading) {
            throw TModuleFailure();
        }
    }

private:
    ~TRecordingReader() = default;
    int FCount = 1;
    QString FConfig;
};

} // namespace

extern "C" IReaderService *GetInstance(QApplication *application, QScreen *screen) {
    Record(QStringLiteral("GetInstance"));
    ReaderRecorder::Received().Application = application;
    ReaderRecorder::Received().Screen = screen;
    if (ReaderRecorder::Behaviour() == TBehaviour::ThrowInGetInstance) {
        throw TModuleFailure();
    }
    return new TRecordingReader;
}

#ifdef MX_READING_LOG
extern "C" void AttachReadingLog(IReadingLog *log) {
    Record(QStringLiteral("AttachReadingLog"));
    AttachedLog = log;
}
#endif

#ifdef MX_ARTICLE_SOURCE
extern "C" void AttachArticleSource(IArticleSource *source) {
    Record(QStringLiteral("AttachArticleSource"));
    AttachedSource = source;
}
#endif
