// Names in messages: one message is one line whatever a name holds, and a plain
// name reads as it is.
#include "outputs/quoted_name.h"

#include <gtest/gtest.h>

#include <string>

namespace mg {
namespace {

TEST(QuotedName, PlainNamesAsTheyAreOthersQuotedAsAShellReadsThem) {
  struct Case {
    std::string name, expected;
  };
  const Case cases[] = {
      {"/tmp/trace.txt", "/tmp/trace.txt"},
      {"shots/01.png", "shots/01.png"},
      {"~user/a+b,c:d@e%f=g", "~user/a+b,c:d@e%f=g"},
      {"Bücher/Ölfarbe.gif", "Bücher/Ölfarbe.gif"},  // beyond ASCII, as it is
      {"my trace.txt", "'my trace.txt'"},
      {"it's", "'it'\\''s'"},
      {"$HOME", "'$HOME'"},
      {"", "''"},
      {"a\nb", "$'a\\nb'"},
      {"tab\there", "$'tab\\there'"},
      {"\x1b[31mred", "$'\\x1b[31mred'"},
      {"bell\x07", "$'bell\\x07'"},
      {"del\x7f", "$'del\\x7f'"},
      {"it's\n\\", "$'it\\'s\\n\\\\'"},
      {"bad\xff", "$'bad\\xff'"},                      // no UTF-8
      {"cut\xc3", "$'cut\\xc3'"},                      // a character cut short
      {"c1\xc2\x9b", "$'c1\\xc2\\x9b'"},               // U+009B, a terminal's CSI
      {"long\xe0\x80\xaf", "$'long\\xe0\\x80\\xaf'"},  // '/' written too long
  };
  for (const Case& c : cases) EXPECT_EQ(quotedName(c.name), c.expected) << c.name;
}

TEST(QuotedName, GivenTextIsAlwaysQuotedAndControlsEscapedInAnyMessage) {
  EXPECT_EQ(shellQuoted("abc"), "'abc'");
  EXPECT_EQ(shellQuoted("a\rb"), "$'a\\rb'");
  EXPECT_EQ(withEscapedControls("got a\x1b[2Jb\n"), "got a\\x1b[2Jb\\n");
  EXPECT_EQ(withEscapedControls("Grüße 'x'"), "Grüße 'x'");
}

}  // namespace
}  // namespace mg
