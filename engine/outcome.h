#pragma once
// The outcome of a split as data: how it ended and why, the paths and numbers the words need, and
// the notes. No sentence is made here: the window (ui/split_words.cpp) and the command line
// (cli/words.cpp) each turn these kinds into their own words.
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

namespace vevidav {

// Why a step failed: a kind of our own, with the system's error code where the system gave one
// (errno on POSIX, GetLastError on Windows; 0 for none) and the file it concerns where the words
// name one.
struct Reason {
  enum class Kind : std::uint8_t {
    kSystem,          // the code says it all
    kNotRegularFile,  // a piece's name is a FIFO, a device or a socket
    kSymbolicLink,    // a piece's name is a symbolic link, never written through
    kReadOnly,        // a piece's name is a read-only file: the user's "keep this"
    kInputChanged,    // the input changed while it was read
    kNoMemory,
    kEarlierRecord,       // a record of an earlier split is still in the folder
    kNoNameToKeep,        // no free second name to keep the original `path` under
    kCannotRecord,        // the record of the split cannot be made in `path` (code)
    kCannotFlush,         // the pieces cannot be flushed to the disk (code)
    kCannotReplace,       // `path` cannot be replaced (code)
    kCannotRemoveRecord,  // the record `path` of a stopped split cannot be removed
    kCannotReadBack,      // a piece's first line cannot be read back from `path` (code)
    kLineLost,            // a piece's first line was lost with the piece before it
    kUnknown,             // the writes failed with no more said
    kCommandExited,       // a piece's command exited with status `code`
    kCommandKilled,       // a piece's command was killed by signal `code`
  };
  Kind kind = Kind::kSystem;
  int code = 0;
  std::filesystem::path path;

  bool operator==(const Reason&) const = default;
};

// The system's own reason for `code`.
inline Reason SystemReason(int code) { return {Reason::Kind::kSystem, code, {}}; }

// How a split ended. Whatever it was but kDone, the folder is as before (kCommitStopped: as
// before or as after once the next split into it finishes).
enum class Ending : std::uint8_t {
  kDone,  // every piece in place, or nothing to write
  // Refused before anything of the user's was touched:
  kRecoveryFailed,    // an earlier stopped split's commit cannot be carried out (reason)
  kFolderBusy,        // another split is writing into the folder
  kFolderUnlockable,  // no lock can be had on the folder (reason)
  kDeviceName,        // the pieces' names would be Windows devices (path: the first)
  kNameTooLong,       // a name the split needs is too long for the file system (path)
  kHeaderTooLong,     // the header is longer than kMaxHeaderBytes
  kSizeUnknown,       // pieces of equal shares asked of an input whose size is unknown (a pipe)
  // Begun and taken back:
  kInputUnreadable,  // the input cannot be opened or read (reason)
  kInputChanged,     // the input changed while it was read
  kCancelled,        // stopped from outside (Ctrl+C)
  kPiecesFailed,     // pieces could not be written (the failures)
  kFailed,           // the split itself failed (reason)
  kTooManyPieces,    // more pieces were needed than the names can number
  kNotStrictText,    // strict: the text is not what it should be; the notes say how
  // Recorded but not all carried out: the next split into the folder finishes it.
  kCommitStopped,  // reason
  // Pieces handed to a command each: the command for `path` failed or could not be run (reason).
  // The pieces before it were handed over and stay so; nothing after it was.
  kCommandFailed,
};

// What the user must know for "done" to stay true; the pieces are the same with or without it.
struct Note {
  enum class Kind : std::uint8_t {
    kStalePieces,  // pieces of an earlier run numbered `first` to `second` follow this one's
    kZeroByte,     // the text ended at byte `first`; the `second` bytes from there were not split
    kZeroByteRestUnread,  // the same in a stream, not read past byte `first`
    kNoCrLf,              // a CR or an LF but no CR LF: the whole text was one line
    kRejectedCrLf,        // `first` CR LF pairs whose CR a high byte before it took in
    kOversizedLines,  // `first` lines did not fit the byte limit alone; piece `second` is the first
  };
  Kind kind;
  std::uint64_t first = 0;
  std::uint64_t second = 0;

  bool operator==(const Note&) const = default;
};

// A piece that could not be written, and why.
struct PieceFailure {
  std::filesystem::path path;
  Reason reason;
};

// A piece took a name whose file holds bytes that are in no piece: the original is kept under a
// second name.
struct KeptOriginal {
  std::filesystem::path piece;
  std::filesystem::path kept;
};

// What a split into a folder found there of one that had been stopped, and finished or undid
// before its own work.
enum class Recovered : std::uint8_t {
  kNothing,
  kFinished,  // it had recorded its commit: carried out now
  kUndone,    // it had not: taken back
};

inline constexpr std::size_t kMaxListedFailures = 10;

struct SplitResult {
  Recovered recovered = Recovered::kNothing;
  // kFinished: the originals that earlier split kept under second names, told whatever this one
  // does (the bytes after a zero byte of its input may be only there).
  std::vector<KeptOriginal> recovered_kept;
  Ending ending = Ending::kDone;
  Reason reason;                    // for the endings that have one
  std::filesystem::path path;       // kDeviceName, kNameTooLong
  std::int64_t pieces_written = 0;  // in place; 0 unless the split succeeded
  // With a command per piece: the pieces whose commands succeeded, whatever the ending.
  std::int64_t pieces_handed = 0;
  std::int64_t pieces_failed = 0;            // kPiecesFailed: how many
  std::vector<PieceFailure> first_failures;  // the first kMaxListedFailures of them
  std::int64_t last_number = 0;              // the last piece number this split wrote or tried to
  std::vector<KeptOriginal> kept_originals;
  std::vector<Note> notes;  // only when the input was read to the end of its text

  bool Succeeded() const { return ending == Ending::kDone; }
  // Ends the split as `ending` unless something ended it before: the first cause is the one told.
  void End(Ending how, Reason why = {}) {
    if (ending != Ending::kDone) return;
    ending = how;
    reason = std::move(why);
  }
};

}  // namespace vevidav
