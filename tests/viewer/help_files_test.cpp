// The help library and the user's guide that install with the viewer: every panel the
// program asks for is there, the guide opens at the topic the program names, and every
// link between pages leads to a page that exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/test_support.h"

namespace quince::testing {
namespace {

namespace fs = std::filesystem;

void ExpectLinksResolve(const fs::path& folder) {
  const std::regex link("HREF=\"([^\"#]+)\"", std::regex::icase);
  int pages = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    ++pages;
    const std::string text = ReadFileBytes(entry.path());
    EXPECT_NE(text.find("<TITLE>"), std::string::npos) << entry.path();
    EXPECT_NE(text.find("charset=UTF-8"), std::string::npos) << entry.path();
    for (std::sregex_iterator at(text.begin(), text.end(), link), end; at != end; ++at) {
      EXPECT_TRUE(fs::exists(folder / (*at)[1].str())) << entry.path() << " links to " << (*at)[1];
    }
  }
  EXPECT_GT(pages, 1) << folder;
}

TEST(HelpFilesTest, PanelsTheProgramAsksForAreThere) {
  const fs::path library = SourceTree() / "data" / "help" / "QWEB.HLP";
  // General help, the view dialog's panels by view type, extended help, keys, the File
  // Options dialog, the Save As dialog, the index and using help.
  for (const char* panel : {"500", "700", "701", "702", "703", "704", "705", "706", "790", "795", "1200",
                            "256", "INDEX", "0"}) {
    EXPECT_TRUE(fs::exists(library / (std::string(panel) + ".htm"))) << panel;
  }
  ExpectLinksResolve(library);
}

TEST(HelpFilesTest, TheGuideOpensAtItsOverview) {
  const fs::path guide = SourceTree() / "data" / "help" / "QWEBMAN.INF";
  EXPECT_TRUE(fs::exists(guide / "Overview.htm"));
  ExpectLinksResolve(guide);
}

}  // namespace
}  // namespace quince::testing
