#include <cstdint>
#include <cstring>

#include "engine/line_end.h"

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define VEVIDAV_X86 1
#endif

namespace vevidav {
namespace {

#ifdef VEVIDAV_X86
// Bit i set when data[i] is CR and data[i + 1] LF, for i in [0, 64): reads 65 bytes. Compiled for
// SSE2 even where the target does not assume it (i686); called only where the processor has it.
__attribute__((target("sse2"))) std::uint64_t CrLfCandidates(const char* data) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t candidates = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const char* at = data + 16 * k;
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    auto bits = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, cr), _mm_cmpeq_epi8(next, lf))));
    candidates |= std::uint64_t{bits} << (16 * k);
  }
  return candidates;
}

// Bit i set when data[i] is LF, for i in [0, 64).
__attribute__((target("sse2"))) std::uint64_t LfCandidates(const char* data) {
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t candidates = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * k));
    auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, lf)));
    candidates |= std::uint64_t{bits} << (16 * k);
  }
  return candidates;
}

bool ProcessorHasSse2() {
#ifdef __SSE2__
  return true;
#else
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2");
#endif
}

bool g_wide_search = ProcessorHasSse2();
#else
bool g_wide_search = false;
#endif

}  // namespace

bool LineEndScanner::WideSearch() { return g_wide_search; }

bool LineEndScanner::UseWideSearchForTesting(bool wide) {
  bool old = g_wide_search;
#ifdef VEVIDAV_X86
  g_wide_search = wide && ProcessorHasSse2();
#else
  (void)wide;
#endif
  return old;
}

bool StartsCharacter(const char* data, std::size_t from, std::size_t to, bool from_starts) {
  std::size_t run_start = to;
  while (run_start > from && static_cast<unsigned char>(data[run_start - 1]) >= 0x80) --run_start;
  std::size_t run = to - run_start;
  // The run is preceded by a byte below 0x80, or by `from` itself when it starts a character:
  // it then starts on a character and pairs up from its first byte.
  if (run_start > from || from_starts) return run % 2 == 0;
  // `from` is the second byte of a pair, so the run pairs up from its second byte.
  return run > 0 && (run - 1) % 2 == 0;
}

std::int64_t LineEndScanner::Skip(const char* data, std::size_t size, std::size_t from,
                                  std::int64_t wanted, std::size_t* last_end) {
  if (lf_) return SkipLf(data, size, from, wanted, last_end);
  std::int64_t found = 0;
  if (size == 0) return found;
  // `scan` is where the pair rule was last known to hold: at_start_ says whether it starts a
  // character. Each CR LF found is a line end when its CR starts a character.
  std::size_t scan = from;
  auto take = [&](std::size_t cr) {
    bool starts = !pair_rule_ || StartsCharacter(data, scan, cr, at_start_);
    // Whether the CR starts a character or ends a pair, the position after it starts one.
    at_start_ = true;
    scan = starts ? cr + 2 : cr + 1;
    if (starts) {
      *last_end = scan;
      ++found;
    } else {
      ++rejected_;
    }
  };

  std::size_t p = from;
#ifdef VEVIDAV_X86
  // Lines are short: test 64 positions for CR-followed-by-LF at a time rather than start a
  // search per line.
  if (g_wide_search) {
    for (; p + 65 <= size; p += 64) {
      for (std::uint64_t candidates = CrLfCandidates(data + p); candidates != 0;
           candidates &= candidates - 1) {
        take(p + static_cast<std::size_t>(__builtin_ctzll(candidates)));
        if (found == wanted) return found;
      }
    }
  }
#endif
  while (p + 1 < size) {
    const void* at = std::memchr(data + p, '\r', size - 1 - p);
    if (at == nullptr) break;
    std::size_t cr_at = static_cast<std::size_t>(static_cast<const char*>(at) - data);
    p = cr_at + 1;
    if (data[p] != '\n') continue;
    take(cr_at);
    if (found == wanted) return found;
  }

  if (scan < size) at_start_ = StartsCharacter(data, scan, size, at_start_);
  return found;
}

std::int64_t LineEndScanner::SkipLf(const char* data, std::size_t size, std::size_t from,
                                    std::int64_t wanted, std::size_t* last_end) {
  std::int64_t found = 0;
  std::size_t p = from;
#ifdef VEVIDAV_X86
  if (g_wide_search) {
    for (; p + 64 <= size; p += 64) {
      for (std::uint64_t candidates = LfCandidates(data + p); candidates != 0;
           candidates &= candidates - 1) {
        *last_end = p + static_cast<std::size_t>(__builtin_ctzll(candidates)) + 1;
        if (++found == wanted) return found;
      }
    }
  }
#endif
  while (p < size) {
    const void* at = std::memchr(data + p, '\n', size - p);
    if (at == nullptr) break;
    p = static_cast<std::size_t>(static_cast<const char*>(at) - data) + 1;
    *last_end = p;
    if (++found == wanted) return found;
  }
  return found;
}

}  // namespace vevidav
