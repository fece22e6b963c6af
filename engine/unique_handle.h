#pragma once
// One move-only owner for every kind of system handle. The traits name the handle type, the value
// that owns nothing (a function, so that INVALID_HANDLE_VALUE and -1 can be it) and how a handle
// is given back:
//   struct Traits { using Handle = ...; static Handle Empty(); static void Close(Handle); };
#include <utility>

namespace vevidav {

template <class Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::Empty(); }
  // Gives the handle up unclosed, for a caller that closes it itself and wants to know how it went.
  Handle release() { return std::exchange(handle_, Traits::Empty()); }
  void reset(Handle handle = Traits::Empty()) {
    Handle old = std::exchange(handle_, handle);
    if (old != Traits::Empty()) Traits::Close(old);
  }

 private:
  Handle handle_ = Traits::Empty();
};

// Traits for a handle whose empty value is the type's zero (a null pointer), closed by `Free`.
template <class H, auto Free>
struct NullEmptyTraits {
  using Handle = H;
  static Handle Empty() { return Handle{}; }
  static void Close(Handle handle) { Free(handle); }
};

}  // namespace vevidav
