#pragma once

class TDm;

// Bulk work (the batch and the package import) stores thousands of articles, each in a
// transaction of its own; the full-text index would write a segment at each commit and cost
// ten times the store itself. So the outermost bulk work notes in the library the largest id
// stored before it ('pending-after' in SEARCH_META, in a transaction of its own): articles
// above it are left out of the index while the work runs, and indexed together, in one
// transaction, when it ends. The note is in the file, so the rows and the index never
// disagree about which articles the index holds, also after a kill -9: the articles above
// the note are indexed before the next search.
namespace SearchPending {

// Writes the note when the index is current and has none; nothing otherwise.
void Begin(TDm &dm);
// The id after which articles are not indexed yet; -1 when every article is.
int After(TDm &dm);
// Indexes every article above the note and removes it, in the caller's transaction.
void Finish(TDm &dm);

} // namespace SearchPending
