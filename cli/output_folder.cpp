#include "cli/output_folder.h"

#include <filesystem>

#include "engine/names.h"

namespace vevidav::cli {

namespace fs = std::filesystem;

bool OutputFolder::Make(const NativePath& dir, std::error_code* error) {
  dir_ = dir;
  std::vector<NativePath> missing;  // the innermost first
  for (NativePath path = dir; !path.empty(); path = path.parent_path()) {
    std::error_code ignored;
    if (fs::exists(path, ignored)) break;
    missing.push_back(path);
    if (path == path.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // Made meanwhile by someone else: theirs, never removed by us.
    if (!fs::create_directory(*it, *error)) {
      if (*error) {
        TakeBack();
        return false;
      }
      continue;
    }
    made_.push_back(*it);
  }
  error->clear();
  return true;
}

void OutputFolder::TakeBack() {
  std::error_code error;
  if (!made_.empty() && made_.back() == dir_) {
    // The split's own folder holds its lock, which outlives every split: only that is removed,
    // and only when nothing else is there.
    const NativePath staging = StagingFolder(dir_);
    bool only_lock = true;
    for (fs::directory_iterator it(staging, error), end; !error && it != end; it.increment(error)) {
      if (it->path().filename() != LockPath(dir_).filename()) only_lock = false;
    }
    if (!only_lock) return;
    fs::remove(LockPath(dir_), error);
    fs::remove(staging, error);
  }
  while (!made_.empty()) {
    // fs::remove never removes a folder that is not empty.
    if (!fs::remove(made_.back(), error) || error) return;
    made_.pop_back();
  }
}

}  // namespace vevidav::cli
