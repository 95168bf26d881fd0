// mxtool search QUERY [--app DIR] [--scope all|title|author|text] [--limit N]: finds articles
// of the library of an application folder as the window's search box does; prints one hit a
// line (id, book, title, snippet, separated by tabs) and the total on stderr.
#include "tools/ToolLibrary.h"

#include <QHash>

namespace {

// Articles indexed in each transaction of the catch-up.
constexpr int PendingStep = 500;

const QHash<QString, TSearchScope> &ScopeNames() {
    static const QHash<QString, TSearchScope> names{
        {QStringLiteral("all"), TSearchScope::All},
        {QStringLiteral("title"), TSearchScope::Title},
        {QStringLiteral("author"), TSearchScope::Author},
        {QStringLiteral("text"), TSearchScope::Text}};
    return names;
}

// A tab or line break inside a field would break the line's columns.
QString Field(QString text) {
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            c = u' ';
        }
    }
    return text;
}

} // namespace

int SearchCommand(const QStringList &arguments) {
    QStringList args = arguments;
    const QStringList appDirs = TakeOption(args, QStringLiteral("--app"));
    const QStringList scopes = TakeOption(args, QStringLiteral("--scope"));
    const QStringList limits = TakeOption(args, QStringLiteral("--limit"));
    bool limitValid = true;
    const int limit = limits.isEmpty() ? -1 : limits.last().toInt(&limitValid);
    const QString scopeName = scopes.isEmpty() ? QStringLiteral("all") : scopes.last();
    if (args.size() != 1 || appDirs.size() > 1 || !ScopeNames().contains(scopeName) ||
        !limitValid || (!limits.isEmpty() && limit < 0)) {
        ToolErr() << "usage: mxtool search QUERY [--app DIR] [--scope all|title|author|text] "
                     "[--limit N]\n";
        return 2;
    }
    try {
        // Searching never makes a library.
        TToolLibrary library(TLibraryChoice{appDirs.value(0), false});
        IBlockService &service = library.Service();
        if (service.SearchIndexMissing()) {
            ToolErr() << "正在建立检索索引……\n";
            ToolErr().flush();
            service.BuildSearchIndex([](int done, int total) {
                ToolErr() << "\r" << done << "/" << total;
                ToolErr().flush();
            });
            ToolErr() << "\n";
        }
        // The articles an import left out of the index are read by the search itself; they
        // join the index here, in steps, so that the next search is fast.
        if (!service.IsReadOnly() && service.IndexPendingArticles(0) > 0) {
            ToolErr() << "正在为新文章建立检索索引……\n";
            ToolErr().flush();
            while (service.IndexPendingArticles(PendingStep) > 0) {
            }
        }
        const TSearchResult result =
            service.Search(args.first(), ScopeNames().value(scopeName), limit);
        for (const TSearchHit &hit : result.Hits) {
            ToolOut() << hit.Id << '\t' << Field(hit.Book) << '\t' << Field(hit.Title) << '\t'
                      << Field(hit.Snippet) << '\n';
        }
        ToolOut().flush();
        ToolErr() << "共找到 " << result.Total << " 篇文章\n";
        ToolErr().flush();
        return 0;
    } catch (const std::exception &error) {
        PrintFailure(error);
        return 1;
    }
}
