#pragma once
// What file.cpp asks of the platform half (file_posix.cpp or file_win32.cpp): system calls only.
#include <cstddef>
#include <cstdint>

#include "engine/file.h"

namespace vevidav::platform {

// Opens an existing file for reading, sharing reading only; empty when it cannot be opened.
UniqueFile OpenForReading(const Text& path);
// Creates the file or truncates it, for writing; empty when it cannot be had.
UniqueFile CreateOrTruncate(const Text& path);
// The size of an open regular file; false for anything else or when the system cannot say.
bool RegularFileSize(FileHandleTraits::Handle file, std::uint64_t* size);
// Reads up to `size` bytes, as many calls as it takes; fewer only at the end of the file. -1 on
// failure with the system's error code.
std::int64_t ReadAll(FileHandleTraits::Handle file, char* buffer, std::size_t size, int* error);
// Closes, reporting whether the system says the data reached the file.
bool CloseReporting(FileHandleTraits::Handle file, int* error);
// Opens the lock file, making it when missing, for every split to open alike; empty when it
// cannot be had, with the system's error code.
UniqueFile OpenLockFile(const NativePath& path, int* error);
enum class LockTaken { kTaken, kBusy, kFailed };
// Locks the lock file's first byte for this open, without waiting.
LockTaken LockFirstByte(FileHandleTraits::Handle file, int* error);
// Whether the open `file` is still the file named `path`.
bool StillNamed(FileHandleTraits::Handle file, const NativePath& path);

// The running executable's full name: native, and in the ANSI code page (the window's Text).
NativePath ExecutablePath();
Text ExecutableText();

}  // namespace vevidav::platform
