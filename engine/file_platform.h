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
// The running executable's full name: native, and in the ANSI code page (the window's Text).
NativePath ExecutablePath();
Text ExecutableText();

}  // namespace vevidav::platform
