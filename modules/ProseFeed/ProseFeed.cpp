// libProseFeed.so: reads one text file of any encoding a Chinese user's files come in and
// hands it back as title, author and lines.
#include "textimport/ProseFeed.h"
#include "util/TextDecoding.h"

#include <QRegularExpression>

#include <atomic>
#include <cstring>

namespace {

const QString Anonymous = QStringLiteral("佚名");
// The author line is looked for among the first lines that hold anything.
constexpr int AuthorSearchLines = 10;
constexpr int MaxAuthorLength = 40;

// A copy of the text in memory of its own. The host keeps the texts after the module has been
// unloaded, so nothing handed over may point into the module's literals.
QString Owned(const QString &text) {
    return text.isEmpty() ? QString() : QString(text.constData(), text.size());
}

// The file name without its folder and its extension; a name that is all extension keeps it.
QString TitleOf(const QByteArray &path) {
    const QString name = DecodeFileName(path.mid(path.lastIndexOf('/') + 1));
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// "作者：某某" or "作者: 某某" among the first lines, blanks (full-width ones too) before it
// allowed; else "佚名". "作者认为……" is a sentence, not an author line: the colon is needed.
QString AuthorOf(const QStringList &lines) {
    static const QRegularExpression authorLine(QStringLiteral("^\\s*作者[:：]\\s*(\\S.*?)\\s*$"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    int looked = 0;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        if (++looked > AuthorSearchLines) {
            break;
        }
        const QRegularExpressionMatch match = authorLine.match(line);
        if (match.hasMatch() && match.captured(1).size() <= MaxAuthorLength) {
            return match.captured(1);
        }
    }
    return Anonymous;
}

// The name SetEncoding takes for a chosen encoding, spelled as the contract spells it; null
// for a name the loader does not know.
QString KnownEncoding(const QString &name) {
    for (const char *known : ProseFeedEncodings) {
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) {
            return QString::fromLatin1(known);
        }
    }
    return {};
}

class TProseFeed final : public IProseFeed, public IProseFeedEncoding {
public:
    bool QueryInterface(const char *interfaceName, void **result) override {
        if (result == nullptr) {
            return false;
        }
        *result = nullptr;
        if (interfaceName == nullptr) {
            return false;
        }
        if (std::strcmp(interfaceName, ProseFeedInterfaceName) == 0) {
            *result = static_cast<IProseFeed *>(this);
        } else if (std::strcmp(interfaceName, ProseFeedEncodingInterfaceName) == 0) {
            *result = static_cast<IProseFeedEncoding *>(this);
        } else {
            return false;
        }
        AddRef();
        return true;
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
        maxMegabytes = FMaxMegabytes;
        keepBlankLines = FKeepBlankLines ? 1 : 0;
    }
    void SetOptions(int maxMegabytes, int keepBlankLines) override {
        FMaxMegabytes = maxMegabytes < 1 ? -1 : maxMegabytes;
        FKeepBlankLines = keepBlankLines != 0;
    }
    int GetOption() const override { return FFindAuthor ? 1 : 0; }
    void SetOption(int findAuthor) override { FFindAuthor = findAuthor != 0; }

    std::unique_ptr<TArticleDTO> LoadFile(const QByteArray &path) override {
        TReadOptions options;
        options.MaxBytes = FMaxMegabytes < 1 ? -1 : qint64(FMaxMegabytes) << 20;
        options.KeepBlankLines = FKeepBlankLines;
        options.Encoding = FEncoding;
        TDecodedText text = ReadTextFile(path, options, FProgress);
        auto article = std::make_unique<TArticleDTO>();
        article->Title = TitleOf(path);
        article->Author = Owned(FFindAuthor ? AuthorOf(text.Lines) : Anonymous);
        article->Lines = std::move(text.Lines);
        FLastEncoding = Owned(text.Encoding);
        return article;
    }

    void SetProgressHandler(TLoadProgress handler) override { FProgress = std::move(handler); }
    QString LastEncoding() const override { return Owned(FLastEncoding); }

    bool SetEncoding(const QString &name) override {
        if (name.isEmpty()) {
            FEncoding.clear();
            return true;
        }
        const QString known = KnownEncoding(name);
        if (known.isNull()) {
            return false;
        }
        FEncoding = known;
        return true;
    }

private:
    ~TProseFeed() = default;

    std::atomic<int> FReferences{1};
    int FMaxMegabytes = -1;
    bool FKeepBlankLines = true;
    bool FFindAuthor = true;
    TLoadProgress FProgress;
    QString FLastEncoding;
    QString FEncoding; // chosen by the user; empty: found from the bytes
};

} // namespace

extern "C" __attribute__((visibility("default"))) void GetInstance(IProseFeed **loader) {
    if (loader != nullptr) {
        *loader = new TProseFeed;
    }
}
