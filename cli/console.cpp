#include "cli/console.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <string>
#else
#include <unistd.h>
#endif

namespace vevidav::cli {

#ifdef _WIN32
namespace {

// The console behind `stream`, or nullptr when it is a file, a pipe or nothing.
HANDLE ConsoleOf(std::FILE* stream) {
  int fd = _fileno(stream);
  if (fd < 0) return nullptr;
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0) return nullptr;
  return handle;
}

bool WriteToConsole(HANDLE console, std::string_view text) {
  int size = static_cast<int>(text.size());
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  // Older consoles refuse one large write; a few thousand characters at a time always pass.
  constexpr std::size_t kChunk = 8192;
  for (std::size_t at = 0; at < wide.size();) {
    auto count = static_cast<DWORD>(std::min(kChunk, wide.size() - at));
    DWORD written = 0;
    if (WriteConsoleW(console, wide.data() + at, count, &written, nullptr) == 0 || written == 0) {
      errno = EIO;
      return false;
    }
    at += written;
  }
  return true;
}

}  // namespace
#endif

bool IsConsole(std::FILE* stream) {
#ifdef _WIN32
  return ConsoleOf(stream) != nullptr;
#else
  return isatty(fileno(stream)) == 1;
#endif
}

bool WriteText(std::FILE* stream, std::string_view text) {
  if (text.empty()) return true;
#ifdef _WIN32
  if (HANDLE console = ConsoleOf(stream)) {
    // Whatever the runtime still holds for the stream goes out first, in its place.
    std::fflush(stream);
    return WriteToConsole(console, text);
  }
#endif
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

}  // namespace vevidav::cli
