#include "packages/PackageWriter.h"

#include "app/Const.h"
#include "packages/BlockCompressor.h"
#include "packages/PackageFormat.h"
#include "packages/PackageProgress.h"
#include "store/IBlockService.h"
#include "util/Errors.h"

#include <QIODevice>
#include <QStringEncoder>

#include <algorithm>
#include <array>

namespace PackageWriter {

namespace {

// XML 1.0 cannot carry C0 controls other than tab, LF and CR, nor U+FFFE, U+FFFF or a lone
// surrogate: a package holding one would not open anywhere, so they are left out.
QString XmlCharactersOnly(const QString &value) {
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
    QString kept = value.left(i);
    for (; i < value.size(); ++i) {
        if (allowed(value, i)) {
            kept += value.at(i);
        }
    }
    return kept;
}

// Parsers refuse a single text node above 10 MB; a longer value goes out in several CDATA
// sections of at most this many characters (4 MB in code page 936), which a reader joins.
constexpr qsizetype SectionChars = qsizetype(1) << 20;

// The document being built, with one encoder for all of it: making a converter for each value
// cost more than the encoding itself. Stateless: every value is encoded on its own.
struct TDocument {
    QByteArray Xml;
    QStringEncoder Encoder{"GB18030", QStringConverter::Flag::Stateless};
};

// "<Name><![CDATA[value]]></Name>". A value holding "]]>" goes into two sections split
// between "]]" and ">", which a reader joins back.
void AppendElement(TDocument &document, const char *name, const QString &value) {
    const QString text = XmlCharactersOnly(value);
    QByteArray &xml = document.Xml;
    xml += '<';
    xml += name;
    xml += '>';
    qsizetype start = 0;
    do {
        qsizetype length = std::min(SectionChars, text.size() - start);
        if (start + length < text.size() && text.at(start + length - 1).isHighSurrogate()) {
            --length; // a surrogate pair stays in one section
        }
        QByteArray bytes = document.Encoder.encode(QStringView(text).mid(start, length));
        bytes.replace("]]>", "]]]]><![CDATA[>");
        xml += "<![CDATA[";
        xml += bytes;
        xml += "]]>";
        start += length;
    } while (start < text.size());
    xml += "</";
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
                                TBlockCompressor *compressor) {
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
        AppendRecord(document, *article, JoinedText(service.GetArticleText(article->Id)));
        readmeLines.append(QStringLiteral("[%1] %2").arg(article->Dir, article->Title));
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
