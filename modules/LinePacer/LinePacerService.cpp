// The line-reading module: the reader service behind GetInstance.
#include "LineReaderWindow.h"
#include "modules/PacerKit/PacerSettings.h"
#include "reading/ArticleSource.h"
#include "reading/ReaderService.h"
#include "reading/ReadingLog.h"

#include <QApplication>
#include <QScreen>

#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace {

// The host's reading log for the next reading (AttachReadingLog); RunReading takes it.
IReadingLog *AttachedLog = nullptr;
// The host's source of the articles' lines for the next reading (AttachArticleSource).
IArticleSource *AttachedSource = nullptr;

class TLinePacerService final : public ILinePacerService {
public:
    explicit TLinePacerService(QScreen *screen) : FScreen(screen) {}

    bool QueryInterface(const char *interfaceName, void **result) override {
        if (result == nullptr) {
            return false;
        }
        if (interfaceName == nullptr || std::strcmp(interfaceName, "ILinePacerService") != 0) {
            *result = nullptr;
            return false;
        }
        AddRef();
        *result = static_cast<ILinePacerService *>(this);
        return true;
    }
    int AddRef() override { return ++FCount; }
    int Release() override {
        const int count = --FCount;
        if (count == 0) {
            delete this;
        }
        return count;
    }

    QString GetConfig() override { return FSettings.Text(); }

    void RunReading(const TArticleDTOList &articles, const QString &config, int firstArticle,
                    int modal) override {
        FSettings = TBlockSettings(config);
        // Used for this reading only: nothing of the host is kept after it.
        IReadingLog *const log = std::exchange(AttachedLog, nullptr);
        IArticleSource *const source = std::exchange(AttachedSource, nullptr);
        if (articles.isEmpty()) {
            return;
        }
        QWidget *owner = modal != 0 ? Owner() : nullptr;
        // The window, its timers and everything it made end with this scope.
        const auto window = std::make_unique<TLineReaderWindow>(articles, FSettings, owner,
                                                                TPaceClock::TNow{}, log, source);
        window->setWindowModality(modal != 0 ? Qt::ApplicationModal : Qt::NonModal);
        QScreen *screen = FScreen != nullptr ? FScreen : QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            const QRect area = screen->availableGeometry();
            window->resize(area.width() * 4 / 5, area.height() * 4 / 5);
            window->move(area.center() - window->rect().center());
        }
        if (firstArticle > 1) {
            window->GoToArticle(firstArticle - 1);
        }
        window->exec();
        FScreen = nullptr; // nothing of the host is kept after the reading
    }

private:
    ~TLinePacerService() = default;

    // The host's window the reading is modal over: the active one, else the first shown.
    static QWidget *Owner() {
        if (QWidget *active = QApplication::activeWindow()) {
            return active;
        }
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowType() == Qt::Window) {
                return window;
            }
        }
        return nullptr;
    }

    int FCount = 1;
    QScreen *FScreen;
    TBlockSettings FSettings{QString()};
};

} // namespace

extern "C" Q_DECL_EXPORT IReaderService *GetInstance(QApplication *, QScreen *screen) {
    return new TLinePacerService(screen);
}

extern "C" Q_DECL_EXPORT void AttachReadingLog(IReadingLog *log) {
    AttachedLog = log;
}
static_assert(std::is_same_v<decltype(&AttachReadingLog), TAttachReadingLog>);

extern "C" Q_DECL_EXPORT void AttachArticleSource(IArticleSource *source) {
    AttachedSource = source;
}
static_assert(std::is_same_v<decltype(&AttachArticleSource), TAttachArticleSource>);
