// The parts of the file layer that are the same on both systems, over each half's system calls.
#include <algorithm>

#include "engine/file.h"

namespace vevidav {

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

bool OutputFile::Write(const char* data, std::size_t size, Reason* reason) {
  int error = 0;
  if (WriteAll(file_.get(), data, size, &error)) return true;
  *reason = SystemReason(error);
  return false;
}

}  // namespace vevidav
