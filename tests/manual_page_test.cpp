// The manual page, data/mathgallery.1, says what --help says: the same options, keys
// and exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "tests/support/files.h"
#include "tests/support/program_runner.h"

namespace mg {
namespace {

std::string helpText() {
  const test::TempFolder folder("manual");
  return test::runProgram("--help", folder).out;
}

// The manual page as words: roff's escaped minus signs as minus signs, font changes
// and the quotes around macro arguments gone.
std::string manualText() {
  const std::string raw =
      test::readFile(std::filesystem::path(MATHGALLERY_SOURCE_DIR) / "data" / "mathgallery.1");
  std::string text = std::regex_replace(raw, std::regex(R"(\\-)"), "-");
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  return std::regex_replace(text, std::regex("\""), "");
}

// The part of `text` from the line `heading` to the next line matching `next`.
std::string section(const std::string& text, const std::string& heading, const std::regex& next) {
  const std::size_t start = text.find(heading);
  if (start == std::string::npos) return {};
  const std::string rest = text.substr(start + heading.size());
  std::smatch m;
  return std::regex_search(rest, m, next) ? rest.substr(0, m.position(0)) : rest;
}

std::set<std::string> matches(const std::string& text, const std::regex& pattern, int group = 0) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it)
    found.insert((*it)[group]);
  return found;
}

const std::regex kOption(R"(--?[a-z][a-z0-9-]*)");

TEST(ManualPage, HasEveryOptionOfTheHelpAndNoOther) {
  const std::string help = helpText();
  ASSERT_NE(help.find("--count-ns"), std::string::npos) << "no help from the program";
  const std::string options = section(help, "Options:", std::regex("\n\n"));
  const std::string manual = section(manualText(), ".SH OPTIONS", std::regex(R"(\n\.SH )"));
  ASSERT_FALSE(manual.empty());
  // The help's options are the first words of its option lines; the manual's those
  // of its .TP entries.
  std::set<std::string> helpOptions;
  for (const std::string& line : matches(options, std::regex(R"(\n  ((-[a-z],)?--[a-z-]+))"), 1)) {
    for (const std::string& option : matches(line, kOption)) helpOptions.insert(option);
  }
  const std::set<std::string> manualOptions =
      matches(manual, std::regex(R"(\.TP\n\.[BIR]+ ([^\n]*))"), 1);
  std::set<std::string> manualNames;
  for (const std::string& entry : manualOptions) {
    for (const std::string& option : matches(entry, kOption)) manualNames.insert(option);
  }
  EXPECT_GE(helpOptions.size(), 15u);
  EXPECT_EQ(manualNames, helpOptions);
}

TEST(ManualPage, HasEveryKeyAndExitStatusOfTheHelp) {
  const std::string help = helpText();
  const std::string manual = manualText();
  const std::string keys =
      section(help, "Keys, in the window, the terminal and the page:\n", std::regex("\n\n"));
  const std::string manualKeys = section(manual, ".SH KEYS", std::regex(R"(\n\.SH )"));
  ASSERT_FALSE(keys.empty());
  int keyCount = 0;
  // "  Escape, Q      end the program": the names before the description.
  for (const std::string& names : matches("\n" + keys, std::regex(R"(\n  (.+?)  +)"), 1)) {
    for (const std::string& key : matches(names, std::regex(R"([^ ,/]+)"))) {
      ++keyCount;
      EXPECT_NE(manualKeys.find(key), std::string::npos) << "key " << key;
    }
  }
  EXPECT_GE(keyCount, 11);

  const std::string statuses = section(help, "Exit status:\n", std::regex("\n\n"));
  const std::set<std::string> helpStatuses = matches(statuses, std::regex(R"((^|\n)  (\d+) )"), 2);
  const std::set<std::string> manualStatuses =
      matches(section(manual, ".SH EXIT STATUS", std::regex(R"(\n\.SH )")),
              std::regex(R"(\.TP\n\.B (\d+))"), 1);
  EXPECT_EQ(helpStatuses, (std::set<std::string>{"0", "1", "2", "130", "143"}));
  EXPECT_EQ(manualStatuses, helpStatuses);
}

}  // namespace
}  // namespace mg
