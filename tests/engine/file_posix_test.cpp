#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/file.h"
#include "tests/support/support.h"

namespace vevidav {
namespace {

using ::vevidav::testing::TempDir;

struct DirectoryCase {
  const char* name;
  const char* module_path;
  const char* directory;
};

void PrintTo(const DirectoryCase& c, std::ostream* out) { *out << c.name; }

class DirectoryOfModuleTest : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryOfModuleTest, EverythingBeforeTheLastSeparator) {
  EXPECT_EQ(DirectoryOfModule(GetParam().module_path), Text(GetParam().directory));
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectoryOfModuleTest,
                         ::testing::Values(DirectoryCase{"Nested", "/a/b/prog", "/a/b"},
                                           DirectoryCase{"InRoot", "/prog", ""},
                                           DirectoryCase{"NoSeparator", "prog", ""},
                                           // 实时 in UTF-8: no byte of a character is ever '/'.
                                           DirectoryCase{"Utf8Folder",
                                                         "/\xE5\xAE\x9E\xE6\x97\xB6/prog",
                                                         "/\xE5\xAE\x9E\xE6\x97\xB6"}),
                         [](const auto& info) { return std::string(info.param.name); });

// /dev/full takes the open and refuses every byte, as a full disk does.
TEST(FullDisk, WritesFailWithTheReason) {
  EXPECT_FALSE(WriteWholeFile("/dev/full", {std::string("x")}));
  EXPECT_TRUE(WriteWholeFile("/dev/full", {std::string()}));  // nothing to write, nothing fails
}

// A piece file is a regular file: a device, a FIFO or a link is never opened, let alone written.
TEST(InspectExisting, RefusesWhatIsNoRegularFile) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
  std::filesystem::create_symlink(dir / "target", dir / "link");
  const struct {
    NativePath path;
    Reason::Kind refusal;
  } cases[] = {{"/dev/full", Reason::Kind::kNotRegularFile},
               {dir / "fifo", Reason::Kind::kNotRegularFile},
               {dir / "link", Reason::Kind::kSymbolicLink}};
  for (const auto& c : cases) {
    OutputFile out;
    Reason reason;
    EXPECT_EQ(out.CreateNew(c.path, false, &reason), OutputFile::Created::kExists) << c.path;
    ExistingFile existing = InspectExisting(c.path, nullptr);
    EXPECT_EQ(existing.kind, ExistingFile::Kind::kRefused) << c.path;
    EXPECT_EQ(existing.refusal, (Reason{c.refusal, 0, {}})) << c.path;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "target"));
}

}  // namespace
}  // namespace vevidav
