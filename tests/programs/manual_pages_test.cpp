// The manual pages (docs/man, scdoc) and the bash completion say what the programs' --help
// says: every option and command --help names is in the page's OPTIONS or COMMANDS, every
// option the page lists there is one --help names (or --help and --version, which every
// program answers), and the completion offers the options --help names and no other.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::RunProgram;

using Words = std::set<std::string>;

// Options as the programs write them: -x, --long-name, and the installer's /X: and /L1:.
Words OptionsIn(const std::string& text) {
  static const std::regex option(R"((?:^|[\s\[(|,'"])(--?[A-Za-z][A-Za-z0-9-]*|/[A-Z][0-9]?:))");
  Words found;
  for (std::sregex_iterator at(text.begin(), text.end(), option), end; at != end; ++at)
    found.insert((*at)[1].str());
  return found;
}

std::string Joined(const Words& words) {
  std::string text;
  for (const std::string& word : words) text += " " + word;
  return text;
}

// The named sections of a page, without scdoc's marks for bold and underlined text.
struct Page {
  std::string body;   // OPTIONS and COMMANDS
  std::string terms;  // the lines of those sections that a definition begins with
  Words commands;     // the first word of each term of COMMANDS
};

Page ReadPage(const fs::path& source) {
  std::istringstream in(ReadFileBytes(source));
  Page page;
  std::string line, section;
  while (std::getline(in, line)) {
    if (line.rfind("# ", 0) == 0) {
      section = line.substr(2);
      continue;
    }
    if (section != "OPTIONS" && section != "COMMANDS") continue;
    std::string plain;
    for (char c : line)
      if (c != '*' && c != '_') plain += c;
    page.body += plain + "\n";
    if (line.empty() || line[0] != '*') continue;
    page.terms += plain + "\n";
    if (section == "COMMANDS") page.commands.insert(plain.substr(0, plain.find(' ')));
  }
  return page;
}

// The commands of a --help that lists them under "commands:", two blanks in.
Words HelpCommands(const std::string& help) {
  std::istringstream in(help);
  std::string line;
  bool listing = false;
  Words commands;
  while (std::getline(in, line)) {
    if (line == "commands:") {
      listing = true;
    } else if (listing && line.empty()) {
      listing = false;
    } else if (listing && line.rfind("  ", 0) == 0 && line.size() > 2 && std::isalpha(line[2])) {
      commands.insert(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  return commands;
}

TEST(ManualPages, SayWhatHelpSays) {
  const fs::path pages = testing::SourceTree() / "docs" / "man";
  const Words everyProgram = {"--help", "-h", "--version"};
  for (const char* program : {"qweb", "qwebgen", "kexnote", "vovevare", "kexbuild", "qview",
                              "qprf", "bakepods", "qweb-install", "iqweb", "quince-cmd"}) {
    SCOPED_TRACE(program);
    const fs::path source = pages / (std::string(program) + ".1.scd");
    ASSERT_TRUE(fs::is_regular_file(source));
    const std::string help = RunProgram(program, {"--help"}).out;
    ASSERT_FALSE(help.empty());
    const Page page = ReadPage(source);
    const Words helpOptions = OptionsIn(help);

    Words missing, unknown;
    for (const std::string& option : helpOptions)
      if (OptionsIn(page.body).count(option) == 0) missing.insert(option);
    for (const std::string& option : OptionsIn(page.terms))
      if (helpOptions.count(option) == 0 && everyProgram.count(option) == 0) unknown.insert(option);
    EXPECT_TRUE(missing.empty()) << "--help names, the page does not:" << Joined(missing);
    EXPECT_TRUE(unknown.empty()) << "the page lists, --help does not name:" << Joined(unknown);
    for (const char* option : {"--help", "--version"})
      EXPECT_EQ(OptionsIn(page.terms).count(option), 1u) << option;
    EXPECT_EQ(page.commands, HelpCommands(help));
  }
}

// The words a completion offers: its lists in single quotes (compgen -W '...', options='...').
std::string OfferedWords(const std::string& script) {
  static const std::regex quoted("'([^']*)'");
  std::string words;
  for (std::sregex_iterator at(script.begin(), script.end(), quoted), end; at != end; ++at)
    words += " " + (*at)[1].str();
  return words;
}

TEST(BashCompletion, OffersTheOptionsAndCommandsHelpNames) {
  const fs::path completions = testing::SourceTree() / "data" / "linux" / "completions";
  for (const char* program : {"kexnote", "qwebgen"}) {
    SCOPED_TRACE(program);
    const std::string help = RunProgram(program, {"--help"}).out;
    const std::string offered = OfferedWords(ReadFileBytes(completions / program));
    Words options = OptionsIn(offered);
    Words named = OptionsIn(help);
    options.erase("--help");
    options.erase("--version");
    named.erase("--version");
    EXPECT_EQ(options, named) << "offered:" << Joined(options) << "\nnamed:" << Joined(named);
    for (const std::string& command : HelpCommands(help))
      EXPECT_TRUE(std::regex_search(offered, std::regex("\\b" + command + "\\b"))) << command;
  }
}

}  // namespace
}  // namespace quince
