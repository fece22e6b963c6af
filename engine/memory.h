#pragma once
// Memory for result values (texts, byte buffers, arrays) comes from the process heap. When it
// cannot be had, the program ends through the runtime error report with the size asked for.
#include <cstddef>
#include <exception>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace vevidav {

// Returns `size` bytes from the process heap, or ends the program with the memory failure report.
void* AllocateResult(std::size_t size);
void FreeResult(void* block) noexcept;
// As AllocateResult, but gives nullptr instead of ending the program (the whole-file read uses it).
void* TryAllocateResult(std::size_t size) noexcept;
// The fatal report of memory that cannot be had ("分配 %d 字节内存失败!") naming the size asked
// for, or "?" when it is not known.
[[noreturn]] void ReportMemoryFailure(std::optional<std::size_t> size);
// `count` elements of `element` bytes, as the largest size when the product overflows.
inline std::size_t BytesFor(std::size_t count, std::size_t element) {
  return count > static_cast<std::size_t>(-1) / element ? static_cast<std::size_t>(-1)
                                                        : count * element;
}

template <class T>
struct ResultAllocator {
  using value_type = T;
  ResultAllocator() noexcept = default;
  template <class U>
  ResultAllocator(const ResultAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    // An overflowing size is asked for as the largest one, so the report still names a size.
    return static_cast<T*>(AllocateResult(BytesFor(n, sizeof(T))));
  }
  void deallocate(T* p, std::size_t) noexcept { FreeResult(p); }

  template <class U>
  bool operator==(const ResultAllocator<U>&) const noexcept {
    return true;
  }
};

// A vector of result values. The library refuses some sizes before the allocator is asked
// (std::length_error above max_size(), which on a 32-bit build is below 2^31 bytes); those end
// the program with the same memory failure report, naming the size asked for.
template <class T>
class ResultVector : public std::vector<T, ResultAllocator<T>> {
  using Base = std::vector<T, ResultAllocator<T>>;

 public:
  using Base::Base;
  using typename Base::size_type;
  explicit ResultVector(size_type n) { resize(n); }
  ResultVector(size_type n, const T& value) { resize(n, value); }

  void resize(size_type n) {
    try {
      Base::resize(n);
    } catch (const std::exception&) {
      ReportMemoryFailure(BytesFor(n, sizeof(T)));
    }
  }
  void resize(size_type n, const T& value) {
    try {
      Base::resize(n, value);
    } catch (const std::exception&) {
      ReportMemoryFailure(BytesFor(n, sizeof(T)));
    }
  }
  void reserve(size_type n) {
    try {
      Base::reserve(n);
    } catch (const std::exception&) {
      ReportMemoryFailure(BytesFor(n, sizeof(T)));
    }
  }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    try {
      return Base::emplace_back(std::forward<Args>(args)...);
    } catch (const std::exception&) {
      ReportMemoryFailure(BytesFor(this->size() + 1, sizeof(T)));
    }
  }
  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
};

}  // namespace vevidav
