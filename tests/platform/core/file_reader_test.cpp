// Whole-file reads of files the player or an author controls: regular files up to a cap, and
// everything else refused at once with its reason.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/file_reader.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

// Fills a scratch folder with one entry of each kind, reads every name through ReadRegularFile
// with a cap of 4096 bytes, and checks that the failure code, the bool conversion, the reason and
// the text's size agree.
TEST(FileReader, ReadsRegularFilesUpToTheCapAndRefusesTheRest) {
  // The process id keeps runs at the same time apart; a folder left by an earlier run with the
  // same id is cleared first.
  const fs::path dir = fs::temp_directory_path() / ("vellaby-reader-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the bytes are on file before the
  // read.
  std::ofstream(dir / "at_cap") << std::string(4096, 'a');
  std::ofstream(dir / "over_cap") << std::string(4097, 'a');
  std::ofstream(dir / "empty");
  fs::create_symlink(dir / "at_cap", dir / "link_to_file");
  // This device never reaches an end of file, so it has to be refused by its kind.
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  // A plain blocking open of a FIFO with no writer waits, so a reader that did that would hang
  // here.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  struct Case {
    const char* name;
    FileReadFailure failure;
    size_t size;
  };
  const Case cases[] = {
      {"at_cap", FileReadFailure::None, 4096},
      {"empty", FileReadFailure::None, 0},
      {"link_to_file", FileReadFailure::None, 4096},
      {"over_cap", FileReadFailure::TooLarge, 0},
      {"zero", FileReadFailure::NotRegular, 0},
      {"fifo", FileReadFailure::NotRegular, 0},
      {"folder", FileReadFailure::NotRegular, 0},
      {"dangling", FileReadFailure::Missing, 0},
      {"absent", FileReadFailure::Missing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts non-empty so that the size of 0 expected on a refusal proves the old text was
    // cleared.
    std::string text = "left over";
    const FileRead read = ReadRegularFile((dir / c.name).string(), 4096, text);
    EXPECT_EQ(read.failure, c.failure) << read.reason;
    EXPECT_EQ(static_cast<bool>(read), c.failure == FileReadFailure::None);
    EXPECT_EQ(text.size(), c.size);
    EXPECT_EQ(read.reason.empty(), c.failure == FileReadFailure::None);
  }
  // Removes the links themselves, not what they point to.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vellaby::test
