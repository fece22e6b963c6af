#pragma once
// The output folder of -d: made, with its parents, when it is missing, and taken away again when
// the split it was made for changed nothing, so that a refused split leaves no trace.
#include <system_error>
#include <vector>

#include "engine/file.h"

namespace vevidav::cli {

class OutputFolder {
 public:
  OutputFolder() = default;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Makes whatever is missing of `dir`. False with the system's error when a folder cannot be
  // made; those it did make are then removed again.
  bool Make(const NativePath& dir, std::error_code* error);

  // Removes the folders Make made, deepest first, as long as each holds nothing but what the
  // split keeps beside its pieces (its lock); stops at the first that holds more.
  void TakeBack();

 private:
  NativePath dir_;
  std::vector<NativePath> made_;  // the outermost first
};

}  // namespace vevidav::cli
