#pragma once
// vevidav-split's way to the console. The C runtime, in its "C" locale, turns each byte written to
// a Windows console into a character of its own, so a double-byte character of the ANSI code page
// shows as two wrong ones; a console is therefore given UTF-16, and a file or a pipe the bytes.
#include <cstdio>
#include <string_view>

namespace vevidav::cli {

// Whether `stream` is a terminal: on Windows, a console.
bool IsConsole(std::FILE* stream);

// Writes `text`, console text as ConsoleText makes it (the ANSI code page on Windows, the bytes of
// the names elsewhere), to `stream`: on a Windows console as the characters it stands for, else
// byte for byte. False, with errno set, when not all of it could be written.
bool WriteText(std::FILE* stream, std::string_view text);

}  // namespace vevidav::cli
