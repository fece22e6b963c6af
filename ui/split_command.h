#pragma once
// The split button's command: the path box's text and the line-count box's text in, the pieces
// beside the executable and one message box out.
#include <cstdint>
#include <functional>

#include "engine/file.h"
#include "engine/splitter.h"
#include "engine/text.h"

namespace vevidav {

// Who watches a split while it runs (the window, to show its progress). `progress` and `on_piece`
// are passed on as SplitOptions names them; `finished` runs just before the message is shown,
// whatever it says. Each may be empty.
struct SplitWatch {
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
  std::function<void(const PieceInfo&)> on_piece;
  std::function<void()> finished;
};

// Splits into `out_dir` and shows the report. Refuses an empty path with its own message.
void SplitIntoDirectory(const Text& path, const Text& count, const NativePath& out_dir,
                        const SplitWatch& watch = {});
// The window at its start: a split into the run directory that was stopped is finished or undone,
// and a message says which.
void RecoverRunDirectory();
// The window's command: pieces go to the run directory.
void SplitCommand(const Text& path, const Text& count, const SplitWatch& watch = {});

}  // namespace vevidav
