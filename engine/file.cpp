// The parts of the file layer that are the same on both systems, over each half's system calls.
#include <algorithm>

#include "engine/file.h"
#include "engine/file_platform.h"
#include "engine/memory.h"

namespace vevidav {

void (*g_lock_file_opened)() = nullptr;

void InputFile::ReadingStartsAt(std::uint64_t at) {
  if (!has_identity_) return;
  size_ -= std::min(size_, at);
  partly_read_ = true;
}

void InputFile::Close() {
  file_.reset();
  size_ = 0;
  has_identity_ = false;
  partly_read_ = false;
}

ByteBuffer ReadWholeFile(const Text& path) {
  if (path.empty()) return {};
  UniqueFile file = platform::OpenForReading(path);
  if (!file) return {};
  ByteBuffer buffer;
  std::uint64_t size = 0;
  if (!platform::RegularFileSize(file.get(), &size) || size == 0 || size > buffer.max_size())
    return {};
  const auto total = static_cast<std::size_t>(size);
  // This read does without the buffer rather than end the program: see that the memory can be
  // had before the buffer takes it.
  void* probe = TryAllocateResult(total);
  if (probe == nullptr) return {};
  FreeResult(probe);
  buffer.resize(total);
  int error = 0;
  const std::int64_t got = platform::ReadAll(file.get(), buffer.data(), total, &error);
  if (got < 0) return {};
  buffer.resize(static_cast<std::size_t>(got));
  return buffer;
}

bool WriteWholeFile(const Text& path, std::initializer_list<std::span<const char>> buffers) {
  if (path.empty()) return false;
  UniqueFile file = platform::CreateOrTruncate(path);
  if (!file) return false;
  int error = 0;
  for (std::span<const char> buffer : buffers) {
    if (buffer.empty()) continue;
    if (!WriteAll(file.get(), buffer.data(), buffer.size(), &error)) return false;
  }
  return platform::CloseReporting(file.release(), &error);
}

Text RunDirectory() {
  static const std::string directory(DirectoryOfModule(platform::ExecutableText()).view());
  return Text(directory);
}

NativePath RunDirectoryPath() {
  // parent_path keeps a root's separator, so a folder "D:\" does not become drive-relative.
  static const NativePath directory = platform::ExecutablePath().parent_path();
  return directory;
}

bool OutputFile::Write(const char* data, std::size_t size, Reason* reason) {
  int error = 0;
  if (WriteAll(file_.get(), data, size, &error)) return true;
  *reason = SystemReason(error);
  return false;
}

FolderLock::Outcome FolderLock::Lock(const NativePath& lock_file, Reason* reason) {
  Unlock();
  // A few tries: each one that finds the file gone means another split took its folder back
  // meanwhile, which does not happen twice in a row but by a very slow start.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int error = 0;
    UniqueFile file = platform::OpenLockFile(lock_file, &error);
    if (!file) {
      *reason = SystemReason(error);
      return Outcome::kUnavailable;
    }
    if (g_lock_file_opened) g_lock_file_opened();
    switch (platform::LockFirstByte(file.get(), &error)) {
      case platform::LockTaken::kTaken:
        break;
      case platform::LockTaken::kBusy:
        return Outcome::kBusy;
      case platform::LockTaken::kFailed:
        *reason = SystemReason(error);
        return Outcome::kUnavailable;
    }
    if (platform::StillNamed(file.get(), lock_file)) {
      file_ = std::move(file);
      return Outcome::kHeld;
    }
  }
  return Outcome::kBusy;
}

}  // namespace vevidav
