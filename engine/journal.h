#pragma once
// The record of what a split changes in its folder, kept in the folder of our own beside the
// pieces. Written (and flushed) before the split touches anything of the user's, it lets the
// split itself, or the next one after a kill or a power cut, either carry every change out or
// take every change back: the folder is as before the split or as a whole split leaves it.
//
// One line an entry, names in UTF-8 as hex so that the Linux and the Windows program read each
// other's record:
//   R run         the system's run (boot) the record was made in
//   N name        a piece name that was free: the split creates that file directly (recorded
//                 ahead of the pieces, in batches, each flushed before any of its files is made)
//   M name        the split is about to make that file now (not flushed)
//   O name        it was taken after all (by another program): not ours to remove
//   S staged name a staged piece that replaces the existing file `name` (I: `name` is the input)
//   K name kept   before `name` is replaced, its original gets the second name `kept`
//   C             the commit: every piece is complete and on the disk
// Without C the record is undone (staged pieces and N files removed); with it, it is carried out
// (K, then S), each step skipped when it is already done, so that it can be repeated after any
// stop. Only what the record names is ever removed. An N file is removed only with its M, which
// a kill cannot lose: a file another program made meanwhile under a name the split never reached
// stays. Only where the record comes from another run of the system (a power cut since, or the
// other system) may an M be lost, and every N file is removed, as the split may have made it.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/file.h"
#include "engine/names.h"
#include "engine/outcome.h"

namespace vevidav {

// Which replaced files keep their original under a second name at the commit.
enum class KeepOriginals { kNone, kInput, kAll };

class Journal {
 public:
  explicit Journal(const NativePath& dir);
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  // A record begun and neither committed nor undone is undone.
  ~Journal();

  // Starts the record; the folder is locked and holds none (RecoverFolder ran).
  bool Begin(Reason* reason);
  // `name` is created directly; flushed with the next Sync, before the file is made.
  bool WillCreate(const NativeString& name, Reason* reason);
  // `name`, given to WillCreate, is about to be made.
  bool Making(const NativeString& name, Reason* reason);
  // A name given to WillCreate turned out to be taken: it is not the split's.
  bool Taken(const NativeString& name, Reason* reason);
  // A piece is written into `*staged` and replaces the file `name` at the commit.
  bool WillStage(const NativeString& name, bool is_input, NativePath* staged, Reason* reason);
  bool Sync(Reason* reason);

  enum class Committed {
    kDone,
    kRefused,  // a file cannot be replaced: nothing changed, the caller undoes
    kStopped,  // recorded, but a step failed: the next split into the folder finishes it
  };
  // Every piece complete and on the disk: checks that every replaced file can be replaced, keeps
  // originals, records the commit and carries it out. `kept` gets the second names given.
  Committed Commit(KeepOriginals keep, std::vector<KeptOriginal>* kept, Reason* reason);
  // Takes back everything recorded; every file of the split must be closed.
  void Undo();

 private:
  bool Append(const std::string& line, Reason* reason);
  bool Recorded(bool written, Reason* reason) const;
  void Remove();

  NativePath dir_;
  OutputFile file_;
  bool open_ = false;
  std::uint64_t staged_count_ = 0;
  // What was in our folder when the record began: a staging name among them is passed over.
  // (Read once: under Wine a look-up of a name not there reads the whole folder.)
  std::set<NativeString> present_;
};

// Finishes or undoes the record left in `dir` by a split that was stopped. The folder must be
// locked. False when a recorded commit cannot be carried out, with the reason. A split finished
// now gives the originals it kept under second names in `kept`, for the user to be told of them.
bool RecoverFolder(const NativePath& dir, Recovered* what, std::vector<KeptOriginal>* kept,
                   Reason* reason);

// Tests stop a split at each step of its record and commit in turn; null in the program.
extern void (*g_journal_step)();
// A step of the split outside the journal (a piece file about to be made).
void JournalStep();

}  // namespace vevidav
