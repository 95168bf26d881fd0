#include "packages/PackageWriter.h"

#include "app/Const.h"
#include "packages/BlockCompressor.h"
#include "packages/PackageFormat.h"
#include "packages/PackageProgress.h"
#include "store/IBlockService.h"
#include "util/Errors.h"

#include "util/CodePage.h"

#include <QIODevice>

#include <algorithm>
#include <array>

namespace PackageWriter {

namespace {

// XML 1.0 cannot carry C0 controls other than tab, LF and CR, nor U+FFFE, U+FFFF or a lone
// surrogate: a package holding one would not open anywhere, so they are left out (and the
// export says so). Sets dropped when something was left out.
QString XmlCharactersOnly(const QString &value, bool &dropped) {
    const auto allowed = [](const QString &text, qsizetype i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u < 0x20) {
            return u == u'\t' || u == u'\n' || u == u'\r';
        }
        if (u == 0xFFFE || u == 0xFFFF) {
            return false;
        }
        if (c.isHighSurrogate()) {
            return i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        }
        if (c.isLowSurrogate()) {
            return i > 0 && text.at(i - 1).isHighSurrogate();
        }
        return true;
    };
    qsizetype i = 0;
    while (i < value.size() && allowed(value, i)) {
        ++i;
    }
    if (i == value.size()) {
        return value;
    }
    dropped = true;
    QString kept = value.left(i);
    for (; i < value.size(); ++i) {
        if (allowed(value, i)) {
            kept += value.at(i);
        }
    }
    return kept;
}

// The document being built, with one encoder for all of it, and what the article being
// written holds that a reader may not take.
struct TDocument {
    QByteArray Xml;
    TCodePage936Encoder Encoder;
    bool OutsideCodePage = false;
    bool ControlsDropped = false;
};

void AppendEncoded(TDocument &document, QStringView text) {
    bool outside = false;
    document.Xml += document.Encoder.Encode(text, &outside);
    document.OutsideCodePage = document.OutsideCodePage || outside;
}

// "<Name><![CDATA[value]]></Name>", the value in one CDATA section. A value holding "]]>" is
// split there only, between "]]" and ">", into sections that a reader joins back; no other
// split is made, so a CR LF is never cut in two (a reader would see two line breaks).
void AppendElement(TDocument &document, const char *name, const QString &value) {
    const QString text = XmlCharactersOnly(value, document.ControlsDropped);
    QByteArray &xml = document.Xml;
    xml += '<';
    xml += name;
    xml += "><![CDATA[";
    // Split by characters, not bytes: 0x5D (']') is also the second byte of many characters.
    const QStringView view(text);
    qsizetype start = 0;
    for (qsizetype end = view.indexOf(u"]]>"); end >= 0; end = view.indexOf(u"]]>", start)) {
        AppendEncoded(document, view.sliced(start, end + 2 - start));
        xml += "]]><![CDATA[";
        start = end + 2;
    }
    AppendEncoded(document, view.sliced(start));
    xml += "]]></";
    xml += name;
    xml += '>';
}

void AppendElement(TDocument &document, const char *name, int value) {
    AppendElement(document, name, QString::number(value));
}

QString JoinedText(const TLineList &lines) {
    QString text;
    for (const QString &line : lines.Lines()) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

void AppendRecord(TDocument &document, const TArticle &article, const QString &text) {
    using namespace PackageFormat;
    QByteArray &xml = document.Xml;
    xml += '<';
    xml += RecordElement;
    xml += '>';
    AppendElement(document, IdElement, article.Id);
    AppendElement(document, LanguageElement, article.Lang);
    AppendElement(document, EditionNameElement, article.EditionName);
    AppendElement(document, GradeElement, article.Grade);
    AppendElement(document, TypeElement, article.Type);
    AppendElement(document, TitleElement, article.Title);
    AppendElement(document, AuthorElement, article.Author);
    AppendElement(document, DirElement, article.Dir);
    AppendElement(document, TextElement, text);
    AppendElement(document, WordCountElement, article.WordCount);
    AppendElement(document, UseRateElement, article.UseRate);
    xml += "</";
    xml += RecordElement;
    xml += '>';
}

} // namespace

QByteArray BuildPackageDocument(IBlockService &service, const QList<TArticle *> &articles,
                                IPackageProgress &progress, QStringList &readmeLines,
                                TBlockCompressor *compressor, TDocumentFindings *findings) {
    progress.SetRange(static_cast<int>(articles.size()));
    TDocument document;
    QByteArray &xml = document.Xml;
    xml += PackageFormat::Declaration;
    xml += '<';
    xml += PackageFormat::RootElement;
    xml += '>';
    const QString exporting = Const::Message(Const::Exporting);
    int done = 0;
    for (const TArticle *article : articles) {
        progress.SetLabel(exporting + article->Title);
        document.OutsideCodePage = false;
        document.ControlsDropped = false;
        AppendRecord(document, *article, JoinedText(service.GetArticleText(article->Id)));
        const QString line = QStringLiteral("[%1] %2").arg(article->Dir, article->Title);
        readmeLines.append(line);
        if (findings != nullptr) {
            if (document.OutsideCodePage) {
                findings->OutsideCodePage.append(line);
            }
            if (document.ControlsDropped) {
                findings->ControlsDropped.append(line);
            }
        }
        if (compressor != nullptr) {
            compressor->HandOverWholeBlocks(xml);
        }
        progress.SetPosition(++done);
        progress.LetMessagesThrough();
    }
    xml += "</";
    xml += PackageFormat::RootElement;
    xml += '>';
    return std::move(document.Xml);
}

void FinishCompression(TBlockCompressor &compressor, const QByteArray &document,
                       IPackageProgress &progress) {
    const qsizetype blocks = document.size() / PackageFormat::BlockSize;
    progress.SetRange(static_cast<int>(blocks));
    progress.SetLabel(Const::Message(Const::Compressing));
    compressor.HandOverRest(document);
    for (qsizetype k = 1; k <= blocks; ++k) {
        compressor.WaitForBlocks(k);
        progress.SetPosition(static_cast<int>(k));
        progress.LetMessagesThrough();
    }
    compressor.WaitForEnd();
}

void CompressToDevice(const QByteArray &document, QIODevice &device, IPackageProgress &progress) {
    TBlockCompressor compressor(device);
    FinishCompression(compressor, document, progress);
}

} // namespace PackageWriter
