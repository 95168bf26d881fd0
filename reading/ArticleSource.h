#pragma once

// An extension of the reader-module contract (ReaderService.h): the texts of a reading are read
// when the reader comes to them, not all before the reading begins (a reading of a whole library
// would otherwise wait for every text and hold them all).
//
// A module offers it by exporting the C name "AttachArticleSource" (TAttachArticleSource). The
// host resolves that name after loading the module and before GetInstance; when the module
// exports it, the host calls it once with the host's source, then goes on exactly as
// ReaderService.h says, except that the articles of the list handed to RunReading carry their
// titles and authors but no lines: the module takes an article's lines from the source when it
// opens that article. A module without the name gets every article's lines in the list, as
// ReaderService.h says, and sees exactly the calls it always saw.
//
// The source belongs to the host. The module uses it only during the next RunReading and
// forgets it before RunReading returns.

#include <QStringList>

class IArticleSource {
public:
    // The lines of the article at this place of the list handed to RunReading (0 is the first),
    // as the library holds them now. Empty for a place outside the list and for an article the
    // library could not read (the host tells the user after the reading); never raises.
    virtual QStringList ArticleLines(int article) = 0;

protected:
    ~IArticleSource() = default; // the host's object; never freed through this interface
};

extern "C" {
using TAttachArticleSource = void (*)(IArticleSource *source);
}
inline constexpr const char *ArticleSourceEntryPointName = "AttachArticleSource";
