#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class IBlockService;
class QWidget;
class TArticle;

// Going on where the last reading stopped: the articles of a reading whose latest record was
// left unfinished past its start, and the one question that offers to go on with them.
namespace ReadingResume {

// An article of the list whose latest reading stopped before its end and after its start.
struct TUnfinished {
    int Article = 0;          // its place in the list
    int StopOffset = 0;       // index into its lines joined with '\n'
    int CharactersBefore = 0; // counted as the library counts them, before the stop
    int Percent = 0;          // of the article's count, rounded down: never 100
};

// The lines of the article at a place of the list, read when asked; may raise.
using TLinesOf = std::function<QStringList(int article)>;

// The unfinished articles of the list, in its order. `headers` are the records of the list's
// articles, in its order; only an article whose latest reading stopped inside it is read
// (`linesOf`), so a reading of a whole library reads no text here. A store that cannot answer
// leaves the articles it cannot answer for out.
QList<TUnfinished> FindUnfinished(IBlockService &service, const QList<TArticle *> &headers,
                                  const TLinesOf &linesOf);

// The question: one article named with its place, several counted and listed.
QString QuestionText(const QList<TUnfinished> &unfinished, const QList<TArticle *> &headers);

// Asks once, when there is something to go on with, and gives each article's start offset:
// the stop offsets after "接着读", nothing (every article from its start) after "从头读".
QList<int> Offer(QWidget *parent, IBlockService &service, const QList<TArticle *> &headers,
                 const TLinesOf &linesOf);

} // namespace ReadingResume
