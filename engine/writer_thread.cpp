/*
 * Moves a sink's operations onto a worker thread in batches. The caller's thread appends each
 * operation to the job in slot handed_ % kSlots, and Flush publishes that job's size under the
 * mutex and wakes Run. Run executes the jobs strictly in order outside the lock and counts them in
 * done_. Add blocks only when the slot it needs still belongs to an unfinished job.
 */
#include "engine/writer_thread.h"

#include <algorithm>
#include <new>

namespace vevidav {

WriterThread::WriterThread(PieceSink* target)
    : target_(target), ops_(new Op[kSlots * kOpsPerJob]), thread_([this] { Run(); }) {}

WriterThread::~WriterThread() { Stop(); }

void WriterThread::Write(const char* data, std::size_t size) {
  if (size > 0) Add({Kind::kWrite, data, size, 0});
}
void WriterThread::Finish(std::int64_t lines) {
  Add({Kind::kFinish, nullptr, static_cast<std::uint64_t>(lines), 0});
}
void WriterThread::MoveTail(std::uint64_t moved, std::uint64_t dropped) {
  Add({Kind::kMoveTail, nullptr, moved, dropped});
}
void WriterThread::WriteMoved() { Add({Kind::kWriteMoved, nullptr, 0, 0}); }

std::uint64_t WriterThread::Flush() {
  if (filled_ > 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    sizes_[handed_ % kSlots] = filled_;
    ++handed_;
    filled_ = 0;
    work_.notify_one();
  }
  return handed_;
}

bool WriterThread::WaitFor(std::uint64_t job) {
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [&] { return done_ >= job; });
  return !failed_;
}

bool WriterThread::Close(Reason* failure) {
  Flush();
  Stop();
  if (failed_) *failure = failure_;
  return !failed_;
}

// A job's first operation waits for the job that last used its slot. With handed_ at 10 and kSlots
// at 8, it waits until done_ >= 3, so job 2, the last user of slot 2, is finished. While handed_
// is below 7 the target is 0 and nothing waits.
void WriterThread::Add(const Op& op) {
  // A job's slot is filled again only once the job that used it last is done.
  if (filled_ == 0) WaitFor(handed_ + 1 - std::min<std::uint64_t>(handed_ + 1, kSlots));
  ops_[(handed_ % kSlots) * kOpsPerJob + filled_++] = op;
  if (filled_ == kOpsPerJob) Flush();
}

void WriterThread::Stop() noexcept {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  work_.notify_one();
  thread_.join();
}

void WriterThread::RunJob(std::size_t slot) {
  const Op* op = ops_.get() + slot * kOpsPerJob;
  for (const Op* end = op + sizes_[slot]; op != end; ++op) {
    switch (op->kind) {
      case Kind::kWrite:
        target_->Write(op->data, static_cast<std::size_t>(op->a));
        break;
      case Kind::kFinish:
        target_->Finish(static_cast<std::int64_t>(op->a));
        break;
      case Kind::kMoveTail:
        target_->MoveTail(op->a, op->b);
        break;
      case Kind::kWriteMoved:
        target_->WriteMoved();
        break;
    }
  }
}

void WriterThread::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return done_ < handed_ || closing_; });
    // Nothing is pending here only when closing_ is set, so Stop's join returns only after every
    // handed-over job has been counted.
    if (done_ == handed_) return;
    // After a failure the later jobs are not run, but they are still counted as done, so callers
    // blocked in WaitFor are released.
    const bool failed = failed_;
    lock.unlock();
    Reason failure;
    bool ok = true;
    try {
      if (!failed) RunJob(done_ % kSlots);
    } catch (const std::bad_alloc&) {
      ok = false;
      failure = {Reason::Kind::kNoMemory, 0, {}};
    } catch (...) {
      ok = false;
      failure = {Reason::Kind::kUnknown, 0, {}};
    }
    lock.lock();
    if (!ok) {
      failed_ = true;
      failure_ = std::move(failure);
    }
    ++done_;
    finished_.notify_all();
  }
}

}  // namespace vevidav
