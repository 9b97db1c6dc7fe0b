#pragma once
// The committed golden values of the determinism checks (tests/data/determinism.golden): lines of
// `key = value`, with `#` comments. Run with VELLABY_UPDATE_GOLDEN=1 and a check that finds a
// different value writes it into the file, for a change that is meant to alter behaviour. The
// check still fails: a run that rewrote a golden value must never pass as if it had compared one,
// and the rewritten line is there to be reviewed in the diff before it is committed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace vellaby::test {

class GoldenFile {
 public:
  static std::string DefaultPath() { return std::string(VELLABY_TEST_DATA) + "/determinism.golden"; }

  explicit GoldenFile(std::string path = DefaultPath()) : path_(std::move(path)) {
    std::ifstream in(path_);
    EXPECT_TRUE(in) << "cannot read " << path_;
    for (std::string line; std::getline(in, line);) lines_.push_back(line);
  }

  static bool Updating() {
    const char* v = std::getenv("VELLABY_UPDATE_GOLDEN");
    return v && *v && std::string(v) != "0";
  }

  /// Every `key = value` entry, in file order.
  std::vector<std::pair<std::string, std::string>> Entries() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& l : lines_) {
      size_t eq = l.find(" = ");
      if (l.empty() || l[0] == '#' || eq == std::string::npos) continue;
      out.emplace_back(l.substr(0, eq), l.substr(eq + 3));
    }
    return out;
  }

  /// The value found must be the committed one; when updating, it is written into the file.
  void Check(const std::string& key, const std::string& found) {
    for (std::string& l : lines_) {
      if (l.rfind(key + " = ", 0) != 0) continue;
      const std::string want = l.substr(key.size() + 3);
      if (found == want) return;
      if (Updating()) {
        l = key + " = " + found;
        Save();
        ADD_FAILURE() << key << " differed from " << path_ << " (was: " << want << ", now: " << found
                      << "); the file was rewritten and must be reviewed before it is committed";
      } else {
        EXPECT_EQ(found, want) << key << " differs from " << path_
                               << " (if the change is meant, rerun with VELLABY_UPDATE_GOLDEN=1)";
      }
      return;
    }
    if (Updating()) {
      lines_.push_back(key + " = " + found);
      Save();
      ADD_FAILURE() << path_ << " had no line for '" << key << "'; the file was rewritten with "
                    << key << " = " << found << " and must be reviewed before it is committed";
    } else {
      ADD_FAILURE() << path_ << " has no line for '" << key << "'; found: " << key << " = " << found;
    }
  }

 private:
  void Save() const {
    std::ofstream out(path_, std::ios::trunc);
    for (const std::string& l : lines_) out << l << "\n";
  }
  std::string path_;
  std::vector<std::string> lines_;
};

}  // namespace vellaby::test
