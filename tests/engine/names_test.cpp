// The pieces' names: padding, first number and extension, the end of the numbers, and the names
// Windows would take for devices.
#include "engine/names.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/support.h"

namespace vevidav {
namespace {

// A name written as UTF-8 in a table, in the file system's encoding.
NativeString Native(const std::string& utf8) {
  return NativePath(std::u8string(utf8.begin(), utf8.end())).native();
}

PieceNaming Naming(const char* stem, int digits, std::int64_t start, const char* extension) {
  PieceNaming naming;
  naming.stem = Native(stem);
  naming.digits = digits;
  naming.start = start;
  naming.extension = Native(extension);
  return naming;
}

TEST(PieceName, PadsAndNumbersFromTheStartAcrossTheDigitsBoundary) {
  const struct {
    PieceNaming naming;
    std::int64_t k;
    const char* name;
  } cases[] = {
      {PieceNaming{}, 1, "实时库存1.txt"},
      {PieceNaming{}, 10, "实时库存10.txt"},
      {Naming("p", 2, 1, ".csv"), 1, "p01.csv"},
      {Naming("p", 2, 1, ".csv"), 9, "p09.csv"},
      {Naming("p", 2, 1, ".csv"), 10, "p10.csv"},
      {Naming("p", 2, 1, ".csv"), 99, "p99.csv"},
      {Naming("p", 3, 0, ""), 1, "p000"},
      {Naming("p", 3, 0, ""), 1000, "p999"},
      {Naming("p", 0, 0, ".txt"), 1, "p0.txt"},
      {Naming("p", 0, 98, ".txt"), 3, "p100.txt"},
      {Naming("p", 18, 1, ".txt"), 1, "p000000000000000001.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PieceName(c.naming, c.k), Native(c.name));
  }
}

TEST(MostPieces, IsWhatTheDigitsCanNumberFromTheStart) {
  const struct {
    int digits;
    std::int64_t start;
    std::int64_t most;
  } cases[] = {
      {1, 1, 9},
      {1, 0, 10},
      {1, 9, 1},
      {1, 10, 0},
      {2, 95, 5},
      {2, 1, 99},
      {3, 999, 1},
      {18, 1, kHighestNumber},
      {0, 1, kHighestNumber},
      {0, kHighestNumber, 1},
      {0, 0, kHighestNumber + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.digits) + " digits from " + std::to_string(c.start));
    EXPECT_EQ(MostPieces(Naming("p", c.digits, c.start, ".txt")), c.most);
  }
}

TEST(CheckExtension, RefusesWhatAWindowsNameCannotEndIn) {
  const struct {
    const char* extension;
    ExtensionFault fault;
  } cases[] = {
      {".txt", ExtensionFault::kNone},
      {".tar.gz", ExtensionFault::kNone},
      {"", ExtensionFault::kNone},
      {".表", ExtensionFault::kNone},
      {".a b", ExtensionFault::kNone},
      {"csv", ExtensionFault::kNoDot},
      {"_part.csv", ExtensionFault::kNoDot},
      {".", ExtensionFault::kEndsBadly},
      {".csv.", ExtensionFault::kEndsBadly},
      {".csv ", ExtensionFault::kEndsBadly},
      {"./x", ExtensionFault::kBadCharacter},
      {".\\x", ExtensionFault::kBadCharacter},
      {".c:", ExtensionFault::kBadCharacter},
      {".<", ExtensionFault::kBadCharacter},
      {".>", ExtensionFault::kBadCharacter},
      {".\"", ExtensionFault::kBadCharacter},
      {".|", ExtensionFault::kBadCharacter},
      {".?", ExtensionFault::kBadCharacter},
      {".*", ExtensionFault::kBadCharacter},
      {".\x1f", ExtensionFault::kBadCharacter},
      {".\t", ExtensionFault::kBadCharacter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    EXPECT_EQ(CheckExtension(Native(c.extension)), c.fault);
  }
}

TEST(FirstDeviceName, FindsTheNamesWindowsTakesForDevices) {
  const struct {
    PieceNaming naming;
    const char* device;  // empty: none
  } cases[] = {
      {PieceNaming{}, ""},
      {Naming("COM", 0, 1, ".txt"), "COM1.txt"},
      {Naming("lpt", 0, 9, ".txt"), "lpt9.txt"},
      {Naming("COM", 0, 0, ".txt"), "COM1.txt"},  // COM0 is none, the second piece is
      {Naming("COM", 0, 10, ".txt"), ""},
      {Naming("COM", 2, 1, ".txt"), ""},  // COM01
      {Naming("COM", 0, 1, ""), "COM1"},
      {Naming("CON", 0, 1, ".txt"), ""},  // CON1
      {Naming("CON.", 0, 1, ".txt"), "CON.1.txt"},
      {Naming("nul ", 0, 1, ".txt"), ""},  // "nul 1"
      {Naming("Aux.x", 2, 1, ".txt"), "Aux.x01.txt"},
      {Naming("COM1 .", 0, 1, ".txt"), "COM1 .1.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(NativePath(c.naming.stem).string());
    EXPECT_EQ(FirstDeviceName(c.naming), Native(c.device));
  }
}

#ifndef _WIN32
// (Windows counts the whole path, which depends on where the temporary folder is.)
TEST(FirstNameTooLong, TakesTheLongestNumberTheNamesCanReach) {
  testing::TempDir dir;
  // 240 characters of stem leave room for a few digits only, where a name has 255 bytes at most.
  const std::string stem(240, 'p');
  EXPECT_EQ(FirstNameTooLong(dir.path(), Naming(stem.c_str(), 0, 1, ".txt"), 9), NativePath());
  EXPECT_NE(FirstNameTooLong(dir.path(), Naming(stem.c_str(), 0, 1, ".txt"), 10000000000000),
            NativePath());
  // Padded to 2 digits, no text makes the names longer.
  EXPECT_EQ(FirstNameTooLong(dir.path(), Naming(stem.c_str(), 2, 1, ".txt"), 10000000000000),
            NativePath());
  // The extension counts too.
  EXPECT_NE(
      FirstNameTooLong(dir.path(),
                       Naming(stem.c_str(), 2, 1, std::string(".").append(20, 'x').c_str()), 9),
      NativePath());
}
#endif

}  // namespace
}  // namespace vevidav
