#pragma once

class TDm;

// Bulk work (the batch and the package import) stores thousands of articles, each in a
// transaction of its own; the full-text index would write a segment at each commit and cost
// ten times the store itself, and indexing them all when the work ends would cost as much as
// the work again. So the outermost bulk work notes in the library the largest id stored
// before it ('pending-after' in SEARCH_META, in a transaction of its own): articles above it
// are left out of the index, and a search reads them one by one. The window catches up in
// small steps when it is idle, each in one transaction that indexes the next articles above
// the note and moves it up, and removes it with the last. The note is in the file, so the
// rows and the index never disagree about which articles the index holds, also after a
// kill -9 between two steps.
namespace SearchPending {

// Writes the note when the index is current and has none; nothing otherwise.
void Begin(TDm &dm);
// The id after which articles are not indexed yet; -1 when every article is.
int After(TDm &dm);
// The number of articles above the note; 0 without one or when the index is not current.
int Remaining(TDm &dm);
// Indexes at most `most` articles above the note, in the order of their ids, and moves the
// note to the last of them (removes it when none is left), in the caller's transaction.
// Returns the articles still above the note.
int IndexNext(TDm &dm, int most);

} // namespace SearchPending
