// The installer's switches, response files and INSTALL.CFG.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/install_options.h"
#include "support/test_support.h"

namespace quince {
namespace {

using testing::TestHome;
using testing::WriteFileBytes;

// Checks how the installer learns its settings. ParseCommandLine and ReadResponseFile both fill an
// InstallOptions, which starts with defaults that the input replaces, while ReadProductConfig
// fills a ProductConfig line by line. Wrong switches and unknown keys do not stop the reading; the
// options remember them for the caller. The file tests write their input to the drives of a
// TestHome, which therefore has to be created before a path is used.
TEST(InstallCommandLine, Switches) {
  struct Case {
    std::vector<std::string> arguments;
    bool unattended;
    std::string invalid, target, source, logFile, general, specific;
  } cases[] = {
      // A lone unknown switch leaves the run interactive; it is only remembered.
      {{"/X"}, false, "/X", "C:\\Quince", "", "Quince.Log", "", ""},
      {{"/X", "/T:D:\\Q"}, true, "/X", "D:\\Q", "", "Quince.Log", "", ""},
      {{"/l1:D:\\LOGS\\A.LOG"}, true, "", "C:\\Quince", "", "D:\\LOGS\\A.LOG", "", ""},
      {{"/L:E:\\B.LOG"}, true, "", "C:\\Quince", "", "E:\\B.LOG", "", ""},
      {{"/s:A:\\", "/g:G.RSP", "/R:S.RSP"}, true, "", "C:\\Quince", "A:\\", "Quince.Log", "G.RSP", "S.RSP"},
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    // A new object for each row, so that the defaults for target and log file show wherever no
    // switch sets them.
    InstallOptions options;
    ParseCommandLine(c.arguments, &options);
    // One known switch is enough to make the run unattended, even beside an unknown one, as the
    // second row shows. Upper and lower case are equal, and /L and /l1 set the same log file.
    EXPECT_EQ(options.unattended, c.unattended) << row;
    EXPECT_EQ(options.invalidArgument, c.invalid) << row;
    EXPECT_EQ(options.target, c.target) << row;
    EXPECT_EQ(options.source, c.source) << row;
    EXPECT_EQ(options.logFile, c.logFile) << row;
    EXPECT_EQ(options.generalResponse, c.general) << row;
    EXPECT_EQ(options.specificResponse, c.specific) << row;
  }
}

TEST(InstallResponseFile, LinesAreNormalisedAndYesNoValuesRead) {
  TestHome home;
  // The last line has its line end on purpose, as it would otherwise be set aside and not applied.
  WriteFileBytes(home.Drive('C') / "A.RSP",
                 "* a comment = with an equals sign\r\n"
                 "; another\r\n"
                 "\r\n"
                 "  Target Path = D:\\QW  \r\n"
                 "sourcepath=A:\\\r\n"
                 "AllowTargetUpdate=\r\n"
                 "AllowTargetSpaceTooLow=true\r\n"
                 "UpdateStartupCmd=yes\r\n"
                 "AllowTargetSameAsSource=0\r\n"
                 "Log1PathAndFile= D:\\LOGS\\Q.LOG\r\n");
  InstallOptions options;
  ASSERT_EQ(ReadResponseFile("C:\\A.RSP", 0, &options), 0);
  EXPECT_EQ(options.target, "D:\\QW");
  EXPECT_EQ(options.source, "A:\\");
  EXPECT_EQ(options.allowUpdate, "1");    // empty means yes
  EXPECT_EQ(options.allowLowSpace, "0");  // "true" is not "1", "Y" or "y"
  EXPECT_EQ(options.updateStartup, "1");
  EXPECT_EQ(options.allowSame, "0");
  EXPECT_EQ(options.logFile, "D:\\LOGS\\Q.LOG");
  // The comment line with an equals sign must not be reported as an unknown key.
  EXPECT_EQ(options.invalidResponseLine, "");
  EXPECT_TRUE(options.ignoredLastLines.empty());
}

// Blanks vanish from the whole key and directly after the first equals sign, but stay inside the
// value. Only the first equals sign divides the line, so "A = B = C" keeps " = C", and a line
// without one is left as it is.
TEST(InstallResponseFile, NormalisingTable) {
  struct Case {
    const char* line;
    const char* normalised;
  } cases[] = {
      {"  Target Path = D:\\QW", "TargetPath=D:\\QW"},
      {"Key=  a b  c", "Key=a b  c"},
      {"no equals sign here", "no equals sign here"},
      {"A = B = C", "A=B = C"},
  };
  for (const Case& c : cases) {
    // The function changes the string in place, so it needs a copy of the literal.
    std::string line = c.line;
    NormaliseResponseLine(&line);
    EXPECT_EQ(line, c.normalised) << c.line;
  }
}

TEST(InstallResponseFile, UnknownKeyAndLastLineWithoutLineEnd) {
  TestHome home;
  WriteFileBytes(home.Drive('C') / "A.RSP", "Foo=1\r\nTargetPath=D:\\ONE\r\nTargetPath=D:\\TWO");
  InstallOptions options;
  // The unknown key does not make the call fail; a caller has to look at invalidResponseLine as
  // well as the code.
  ASSERT_EQ(ReadResponseFile("C:\\A.RSP", 0, &options), 0);
  EXPECT_EQ(options.invalidResponseLine, "Foo=1");
  // The second target is only remembered, because its line has no line end, so the first one
  // stands.
  EXPECT_EQ(options.target, "D:\\ONE");
  ASSERT_EQ(options.ignoredLastLines.size(), 1u);
  EXPECT_EQ(options.ignoredLastLines[0], "TargetPath=D:\\TWO");
}

TEST(InstallResponseFile, SixLevelsOfIncludeAreReadAndTheSeventhRefused) {
  TestHome home;
  // L0 includes L1 ... L6 includes L7; L7 is one level too deep.
  for (int level = 0; level <= 7; ++level) {
    // The target stands before the Include line, so each deeper file replaces the value of the one
    // above it. The final target thus names the deepest file read.
    std::string text = "TargetPath=D:\\L" + std::to_string(level) + "\r\n";
    if (level < 7) text += "Include=C:\\L" + std::to_string(level + 1) + ".RSP\r\n";
    WriteFileBytes(home.Drive('C') / ("L" + std::to_string(level) + ".RSP"), text);
  }
  InstallOptions options;
  ASSERT_EQ(ReadResponseFile("C:\\L0.RSP", 0, &options), 0);
  EXPECT_EQ(options.target, "D:\\L6");
  // The refused Include is kept as an invalid line, while the call still returns 0 and the values
  // read so far stay.
  EXPECT_EQ(options.invalidResponseLine, "Include=C:\\L7.RSP");

  // Six levels below the first and no more: nothing is refused.
  WriteFileBytes(home.Drive('C') / "L6.RSP", "TargetPath=D:\\L6\r\n");
  InstallOptions within;
  ASSERT_EQ(ReadResponseFile("C:\\L0.RSP", 0, &within), 0);
  EXPECT_EQ(within.target, "D:\\L6");
  EXPECT_EQ(within.invalidResponseLine, "");
}

TEST(InstallResponseFile, MissingFileIsTheOpenError) {
  TestHome home;
  InstallOptions options;
  EXPECT_EQ(ReadResponseFile("C:\\NONE.RSP", 0, &options), 110);  // the open code
  // The level is checked before the file is opened, so the result is -1 and not the open code.
  EXPECT_EQ(ReadResponseFile("C:\\NONE.RSP", 7, &options), -1);
}

TEST(InstallResponseFile, RealAdministratorsFilesHoldKeysThisInstallerRefuses) {
  const auto shared = testing::SharedTestData();
  if (shared.empty()) GTEST_SKIP() << "no shared test data";
  TestHome home;
  // TargetPath= is one of ours; the file's other keys are another product's.
  const std::string path = (shared / "os2rsp" / "devcon12_PC3270_CIDA072.RSP").string();
  InstallOptions options;
  ASSERT_EQ(ReadResponseFile(path, 0, &options), 0);
  EXPECT_EQ(options.target, "C:\\PC3270");
  EXPECT_FALSE(options.invalidResponseLine.empty());
}

TEST(InstallConfig, LinesAndDefaults) {
  TestHome home;
  const auto dir = home.Drive('A');
  ProductConfig config;
  EXPECT_EQ(ReadProductConfig("A:", &config), 110);
  // The defaults are in place even though the file could not be opened.
  EXPECT_EQ(config.Line(1), "Quince Net");
  EXPECT_EQ(config.Line(2), "QNET.LST");
  // Empty lines are lines; a last line without its line end is not taken.
  WriteFileBytes(dir / "INSTALL.CFG", "QuinceWeb  \r\n\r\n5000\r\n0\r\n\r\niqweb\r\nQuinceWeb\r\nqweb\r\n\r\n186");
  ASSERT_EQ(ReadProductConfig("A:", &config), 0);
  EXPECT_EQ(config.Line(1), "QuinceWeb");
  // An empty line in the file overrides the default: this was "QNET.LST" before the read. Lines
  // are counted from 1.
  EXPECT_EQ(config.Line(2), "");
  EXPECT_EQ(config.Line(3), "5000");
  EXPECT_EQ(config.Line(6), "iqweb");
  EXPECT_EQ(config.Line(8), "qweb");
  EXPECT_EQ(config.Line(10), "");
}

// Reads decimal digits after optional blanks and a sign and stops at the first other character.
// "0x40" therefore gives 0, as does text without digits.
TEST(InstallConfig, Numbers) {
  struct Case {
    const char* text;
    long value;
  } cases[] = {{"186", 186}, {"  +33x", 33}, {"-5", -5}, {"", 0}, {"abc", 0}, {"0x40", 0}};
  for (const Case& c : cases) EXPECT_EQ(ConfigNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace quince
