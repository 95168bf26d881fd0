/*
 * Builds the message shown after an export: one paragraph for each kind of finding that lists
 * articles, separated by a blank line, or an empty string when there are none.
 */
#include "packages/ExportNotes.h"

#include "app/Const.h"

namespace {

// A long list is cut here, with the count of the rest.
constexpr qsizetype ListedArticles = 20;

QString Paragraph(int key, const QStringList &articles) {
    QString text = Const::Message(key);
    // Lists at most the first 20 articles; with 25, twenty are listed and a line gives the total,
    // 25.
    for (qsizetype i = 0; i < std::min(articles.size(), ListedArticles); ++i) {
        text += QStringLiteral("\n") + articles.at(i);
    }
    if (articles.size() > ListedArticles) {
        text += QStringLiteral("\n……等共%1篇").arg(articles.size());
    }
    return text;
}

} // namespace

QString ExportNotes(const PackageWriter::TDocumentFindings &findings) {
    QStringList paragraphs;
    if (!findings.OutsideCodePage.isEmpty()) {
        paragraphs << Paragraph(Const::ExportOutsideCodePage, findings.OutsideCodePage);
    }
    if (!findings.ControlsDropped.isEmpty()) {
        paragraphs << Paragraph(Const::ExportControlsDropped, findings.ControlsDropped);
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}
