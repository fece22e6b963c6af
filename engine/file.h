#pragma once
// Files: the whole-file read and write of the primitives, the executable's folder, and the small
// streaming layer the splitter runs on. One header; what is the same on both systems is written
// once (file.cpp) over the system calls of a POSIX and a Win32 half (file_platform.h).
//
// A piece another program holds open is where the two systems differ. On POSIX nothing holds a
// name: a held file is replaced or removed like any other, and its holder reads on from the old
// file. On Windows a holder that did not share delete access keeps the name from being replaced,
// renamed or removed until it closes the file: CanReplace finds that before the commit, and the
// split is refused with nothing changed. A holder that shared delete access does not: the old
// file is moved aside into the staging folder and the new one takes its name (ReplaceWhole), the
// holder reading on from the old file, which the system deletes when the holder closes it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>

#include "engine/outcome.h"
#include "engine/text.h"
#include "engine/unique_handle.h"

namespace vevidav {

// An open file of the system: a HANDLE on Windows (empty at INVALID_HANDLE_VALUE), a descriptor
// elsewhere (empty at -1). Close is each half's own.
struct FileHandleTraits {
#ifdef _WIN32
  using Handle = void*;
  // INVALID_HANDLE_VALUE, without <windows.h> in every file that includes this one.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  static Handle Empty() { return reinterpret_cast<Handle>(-1); }
#else
  using Handle = int;
  static Handle Empty() { return -1; }
#endif
  static void Close(Handle handle);
};
using UniqueFile = UniqueHandle<FileHandleTraits>;

// Writes all of it, or gives false with the system's error code (a short write is a failure).
// Each half's own; the portable parts of the file layer are written over it once.
bool WriteAll(FileHandleTraits::Handle file, const char* data, std::size_t size, int* error);

// A path as the file system takes it: UTF-16 on Windows, bytes (UTF-8) elsewhere.
using NativePath = std::filesystem::path;

// The ANSI path as the file system reads it (CP_ACP on Windows, unchanged elsewhere).
NativePath PathFromText(const Text& path);
// For messages: the path in the ANSI code page, characters it lacks replaced.
Text TextFromPath(const NativePath& path);

// The whole file, or an empty buffer when it cannot be opened, read or is empty. Never reports.
ByteBuffer ReadWholeFile(const Text& path);
// Creates or truncates the file and writes the buffers in order. False on any failure.
bool WriteWholeFile(const Text& path, std::initializer_list<std::span<const char>> buffers);

// Everything before the last separator of `module_path`, a double-byte character's second byte
// never taken for one. A name in a drive's root gives "D:"; a name without separator gives "".
Text DirectoryOfModule(const Text& module_path);
// The folder that holds the executable, without a trailing separator; fixed once per process.
Text RunDirectory();
// The same folder as a native path, so it works whatever characters its name holds.
NativePath RunDirectoryPath();

// Which file a name or a handle is: (volume serial, file index) on Windows, (st_dev, st_ino)
// elsewhere. Two names of one file (hard links) have one identity.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A file read front to back in blocks. Opening refuses a folder and, on Windows, a file that
// another process holds open for writing.
class InputFile {
 public:
  bool Open(const NativePath& path, Reason* reason);
  // The process's standard input (a pipe, a console, a file given with <) through a copy of its
  // handle: closing this file leaves the standard input open.
  bool OpenStandardInput(Reason* reason);
  // Bytes read into buffer, 0 at the end, -1 on failure with the system's reason.
  std::int64_t Read(char* buffer, std::size_t size, Reason* reason);
  // The size at opening, for progress and to tell a file cut short: what a regular file holds
  // from where reading starts, 0 for anything else (nothing is known of a pipe's length).
  std::uint64_t Size() const { return size_; }
  // Which file this is; none for a pipe or a console.
  const FileIdentity* Identity() const { return file_ && has_identity_ ? &identity_ : nullptr; }
  // Standard input given as a file that had been read in part before: those bytes are in no
  // piece.
  bool PartlyRead() const { return partly_read_; }
  // False when a file's size or modification time is no longer what it was at opening (another
  // program wrote to it meanwhile); anything that is no file is taken as unchanged.
  bool Unchanged() const;
  void Close();

 private:
  // Takes `file` if it is no folder, with its size and identity.
  bool Take(UniqueFile file, Reason* reason);
  // Standard input given as a file that had been read up to `at` already: reading goes on from
  // there, so the size counts from there, and the bytes before are in no piece.
  void ReadingStartsAt(std::uint64_t at);

  UniqueFile file_;
  std::uint64_t size_ = 0;
  FileIdentity identity_;
  bool has_identity_ = false;
  bool partly_read_ = false;
  // The whole file's size and modification time at opening, for Unchanged.
  std::uint64_t opened_size_ = 0;
  std::int64_t opened_time_ = 0;
};

// What is under a name that a piece is to take.
struct ExistingFile {
  // kReplaceable: a regular file that is not read-only and no link; anything else is not
  // replaced and `refusal` says why.
  enum class Kind { kNone, kReplaceable, kRefused };
  Kind kind = Kind::kNone;
  Reason refusal;
  bool is_input = false;  // the name is `input`'s (its own or a hard link)
};
// `input` may be null: nothing is then the input.
ExistingFile InspectExisting(const NativePath& path, const FileIdentity* input);

// A file written from its start, opened for nobody else meanwhile.
class OutputFile {
 public:
  enum class Created { kCreated, kExists, kFailed };
  // Creates `path` only if no file of that name exists (not even a link or a folder): kExists
  // then, without touching it. Others may read a `shared` file meanwhile (on Windows nobody else
  // may open the others).
  Created CreateNew(const NativePath& path, bool shared, Reason* reason);
  // Writes all of it, or gives false with the system's reason (a short write is a failure).
  bool Write(const char* data, std::size_t size, Reason* reason);
  // Reads back `size` bytes written earlier, from `offset`.
  bool ReadAt(std::uint64_t offset, char* buffer, std::size_t size, Reason* reason);
  // Cuts the file to `size` bytes and goes on writing at its end.
  bool Truncate(std::uint64_t size, Reason* reason);
  // The bytes are on the disk, not only in the system's cache.
  bool Sync(Reason* reason);
  // Closes; false when the system reports that the data did not reach the file.
  bool Close(Reason* reason);
  bool IsOpen() const { return static_cast<bool>(file_); }

 private:
  UniqueFile file_;
};

// Puts the complete file `from` in the place of `to` in one step: whoever opens `to` finds the
// old file or the new one, never a mix. On Windows the new file takes the old one's attributes,
// and an old file that a program holds open (letting it be deleted) is moved aside into
// `from`'s folder first, where the holder reads on from it.
bool ReplaceWhole(const NativePath& from, const NativePath& to, Reason* reason);
// Whether `to` can be replaced now: on Windows no program holds it open without letting it be
// deleted. Touches nothing.
bool CanReplace(const NativePath& to, Reason* reason);
// A second name for an existing file; false without touching anything if `link` exists.
bool LinkFile(const NativePath& existing, const NativePath& link, bool* exists, Reason* reason);
// Renames without replacing: false if `to` exists.
bool RenameFile(const NativePath& from, const NativePath& to, Reason* reason);
bool RemoveFile(const NativePath& path);
// Makes the folder `path` (hidden on Windows) unless it is there; false when it cannot be had or
// the name is taken by something that is no folder.
bool MakeHiddenFolder(const NativePath& path, Reason* reason);
// The folder's entries (names made, renamed, removed) are on the disk. POSIX only: NTFS logs
// them itself.
bool SyncFolder(const NativePath& path, Reason* reason);
// Everything written to the file system that holds `path` is on the disk (POSIX syncfs). On
// Windows, where there is no such call, each staged file is flushed as it is closed instead.
bool SyncFileSystem(const NativePath& path, Reason* reason);
// Whether the file system would refuse the name `path` as too long (the name itself, or on
// Windows the whole path).
bool NameTooLong(const NativePath& path);

// What a system error code (errno, GetLastError) is about: the words of our own for it where the
// system has none in the user's language.
enum class SystemErrorKind : std::uint8_t {
  kOther,
  kDiskFull,
  kInUse,  // another program holds the file
  kAccessDenied,
  kNotFound,
  kNameTooLong,
  kIsFolder,
  kDeviceError,  // the disk or the device failed (I/O error)
  kReaderGone,   // a pipe whose reader went away
};
SystemErrorKind KindOfSystemError(int code);
#ifdef _WIN32
// The system's own text for an error code in `language` (a LANGID; 0 lets the system choose),
// without line end or full stop, so that it reads inside a sentence; empty when it has none.
std::wstring SystemMessage(int code, std::uint16_t language);
#endif
// The calling thread's last system error code: errno, or GetLastError on Windows.
int LastSystemError();

// What tells this run of the system from the next (Linux's boot id): a split's record made in
// this run may be trusted for what it wrote without flushing, as only a power cut loses that.
// Empty where the system does not say.
std::string SystemRunId();

// One split at a time per output folder, honoured by the Linux and the Windows program alike (a
// shared folder, or Wine on one machine): an exclusive lock on the first byte of a lock file of
// our own, a POSIX record lock (which Samba and Wine map to and from Windows byte-range locks)
// or LockFileEx. The lock file is never truncated or removed by a split; the system releases the
// lock however the process ends. A split that takes back a folder it made removes the lock file
// with it, so a lock counts only on the file that still has the name: one taken on a file removed
// meanwhile (opened just before) is let go and the name opened again.
class FolderLock {
 public:
  enum class Outcome {
    kHeld,
    kBusy,         // another split holds the folder
    kUnavailable,  // no lock can be had (the reason says why): nothing is split
  };

  Outcome Lock(const NativePath& lock_file, Reason* reason);
  Outcome Lock(const NativePath& lock_file) {
    Reason ignored;
    return Lock(lock_file, &ignored);
  }
  void Unlock() { file_.reset(); }

 private:
  UniqueFile file_;
};

// Tests replace the lock file between its open and its lock; null in the program.
extern void (*g_lock_file_opened)();

}  // namespace vevidav
