// The outside libraries a run does not use are never loaded: an offline run opens neither the
// HTTP library nor the keyring nor the sound library, and the first call that needs one opens it.

#include <gtest/gtest.h>
#include <link.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/online/http_client.h"

namespace vellaby::test {
namespace {

bool Loaded(const std::string& soname) {
  struct Search {
    std::string name;
    bool found = false;
  } search{soname};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        const std::string path = info->dlpi_name ? info->dlpi_name : "";
        if (path.size() >= s->name.size() && path.compare(path.size() - s->name.size(), s->name.size(), s->name) == 0)
          s->found = true;
        return 0;
      },
      &search);
  return search.found;
}

TEST(LibraryLoading, TheHttpLibraryOpensWithItsFirstUse) {
  if (Loaded("libcurl.so.4")) GTEST_SKIP() << "this build links the HTTP library as usual";
  EXPECT_EQ(HttpClient::HostOf("https://example.com:8443/x?y"), "example.com:8443");
  EXPECT_TRUE(Loaded("libcurl.so.4"));
}

TEST(LibraryLoading, AnOfflineRunOpensNoOnlineKeyringOrSoundLibrary) {
  // The game itself, to the menu and a while in it, with the loader telling what it opens.
  const std::string cmd = "LD_DEBUG=files " + std::string(VELLABY_APP_BINARY) + " --headless --content " +
                          VELLABY_SOURCE_CONTENT + " --data-dir " + testing::TempDir() +
                          "/library-loading --frames 240 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  ASSERT_EQ(pclose(p), 0) << out.substr(0, 2000);
  if (out.find("file=libcurl.so.4 [0];  needed by") != std::string::npos)
    GTEST_SKIP() << "this build links the outside libraries as usual";
  ASSERT_NE(out.find("file=libstdc++.so.6"), std::string::npos) << "the loader said nothing";
  for (const char* lib : {"libcurl.so", "libsecret-1.so", "libSDL2_mixer-2.0.so", "libSDL2_ttf-2.0.so"})
    EXPECT_EQ(out.find(lib), std::string::npos) << lib << " was loaded";
}

}  // namespace
}  // namespace vellaby::test
