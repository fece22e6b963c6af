#pragma once
// Files: the whole-file read and write of the primitives, the executable's folder, and the small
// streaming layer the splitter runs on. One header, a POSIX and a Win32 half.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>

#include "engine/text.h"
#include "engine/unique_handle.h"

namespace vevidav {

// An open file of the system: a HANDLE on Windows (empty at INVALID_HANDLE_VALUE), a descriptor
// elsewhere (empty at -1). Close is each half's own.
struct FileHandleTraits {
#ifdef _WIN32
  using Handle = void*;
  static Handle Empty() { return reinterpret_cast<Handle>(-1); }
#else
  using Handle = int;
  static Handle Empty() { return -1; }
#endif
  static void Close(Handle handle);
};
using UniqueFile = UniqueHandle<FileHandleTraits>;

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

// A file read front to back in blocks. Opening refuses a folder and, on Windows, a file that
// another process holds open for writing.
class InputFile {
 public:
  bool Open(const NativePath& path, std::string* reason);
  // The process's standard input (a pipe, a console, a file given with <) through a copy of its
  // handle: closing this file leaves the standard input open.
  bool OpenStandardInput(std::string* reason);
  // Bytes read into buffer, 0 at the end, -1 on failure with the system's reason.
  std::int64_t Read(char* buffer, std::size_t size, std::string* reason);
  // The size at opening, for progress and to tell a file cut short: what a regular file holds
  // from where reading starts, 0 for anything else (nothing is known of a pipe's length).
  std::uint64_t Size() const { return size_; }
  // Whether `path` names this very file (also through a hard link).
  bool IsSameFileAs(const NativePath& path) const;
  void Close();

 private:
  // Takes `file` if it is no folder, with its size and identity.
  bool Take(UniqueFile file, std::string* reason);

  UniqueFile file_;
  std::uint64_t size_ = 0;
  // The file's identity: (volume serial, file index) on Windows, (st_dev, st_ino) elsewhere.
  std::uint64_t device_ = 0;
  std::uint64_t index_ = 0;
};

// A regular file created (or truncated) for writing, opened for nobody else meanwhile. Creating
// refuses, without waiting, a name that is a folder, a device, a pipe or a socket, a symbolic link
// (it is not written through) and a read-only file.
class OutputFile {
 public:
  bool Create(const NativePath& path, std::string* reason);
  // Writes all of it, or gives false with the system's reason (a short write is a failure).
  bool Write(const char* data, std::size_t size, std::string* reason);
  // Closes; false when the system reports that the data did not reach the file.
  bool Close(std::string* reason);
  bool IsOpen() const { return static_cast<bool>(file_); }

 private:
  UniqueFile file_;
};

// Whether a piece may take the place of the file at `path`: nothing there, or a writable regular
// file that is not a link; else false with the reason. The input is checked so before it is moved
// aside for the piece of its name.
bool IsReplaceable(const NativePath& path, std::string* reason);

// One split at a time per output folder. POSIX locks the folder itself (flock); Windows holds a
// hidden lock file in it open for nobody else, which the system deletes when the handle closes,
// also when the process is killed. Nothing is left behind either way.
class FolderLock {
 public:
  enum class Outcome {
    kHeld,
    kBusy,         // another split holds the folder
    kUnavailable,  // the folder cannot be locked (missing, read-only, no locks there): go on
                   // unlocked and let the writes report what is wrong
  };

  Outcome Lock(const NativePath& dir);
  void Unlock() { file_.reset(); }

 private:
  UniqueFile file_;
};

// Renames `path` to a fresh name in the same folder, for a file still being read that is about to
// be replaced. The caller removes `*aside` when it no longer reads it.
bool MoveAside(const NativePath& path, NativePath* aside, std::string* reason);
bool RemoveFile(const NativePath& path);

}  // namespace vevidav
