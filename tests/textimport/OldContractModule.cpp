// A text loader written to the contract before the encoding extension: it knows no
// IProseFeedEncoding. Each article it returns lists, as its lines, every call the loader got
// before it, so a test sees what the host asked of an older module.
#include "textimport/ProseFeed.h"

#include <cstring>

namespace {

// Texts in memory of their own: the host keeps them after the module is gone.
QString Owned(const char *text) {
    return QString::fromUtf8(text);
}

class TOldLoader final : public IProseFeed {
public:
    bool QueryInterface(const char *interfaceName, void **result) override {
        FCalls << Owned("QueryInterface(%1)").arg(QString::fromUtf8(interfaceName));
        if (result == nullptr) {
            return false;
        }
        if (interfaceName != nullptr && std::strcmp(interfaceName, ProseFeedInterfaceName) == 0) {
            AddRef();
            *result = static_cast<IProseFeed *>(this);
            return true;
        }
        *result = nullptr;
        return false;
    }
    int AddRef() override { return ++FReferences; }
    int Release() override {
        const int left = --FReferences;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    void GetOptions(int &maxMegabytes, int &keepBlankLines) const override {
        maxMegabytes = -1;
        keepBlankLines = 1;
    }
    void SetOptions(int maxMegabytes, int keepBlankLines) override {
        FCalls << Owned("SetOptions(%1,%2)").arg(maxMegabytes).arg(keepBlankLines);
    }
    int GetOption() const override { return 1; }
    void SetOption(int findAuthor) override { FCalls << Owned("SetOption(%1)").arg(findAuthor); }
    std::unique_ptr<TArticleDTO> LoadFile(const QByteArray &path) override {
        FCalls << Owned("LoadFile");
        auto article = std::make_unique<TArticleDTO>();
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        article->Title = QString::fromUtf8(name.left(name.lastIndexOf('.')));
        article->Author = Owned("旧模块");
        article->Lines = FCalls;
        return article;
    }
    void SetProgressHandler(TLoadProgress handler) override {
        FCalls << Owned(handler ? "SetProgressHandler" : "SetProgressHandler(none)");
    }
    QString LastEncoding() const override { return Owned("旧"); }

private:
    ~TOldLoader() = default;

    int FReferences = 1;
    QStringList FCalls;
};

} // namespace

extern "C" __attribute__((visibility("default"))) void GetInstance(IProseFeed **loader) {
    if (loader != nullptr) {
        *loader = new TOldLoader;
    }
}
