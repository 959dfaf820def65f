// The option values that the command line and the web page's address share.
#include "app/option_values.h"

#include <gtest/gtest.h>

namespace mg {
namespace {

TEST(OptionValuesTest, ClockTakesExactlyTwoDigitsEachOfATimeThatADayHas) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // A rejected row breaks the form by a field one past its top value (24, 60, 60), by length, by
  // separator, by a space at either end, or by a character that is no digit. "+1" keeps the length
  // right, so only a check of each character catches it.
  const Case cases[] = {
      {"00:00:00.00", true},
      {"23:59:59.99", true},
      {"12:34:56.78", true},
      {"24:00:00.00", false},
      {"12:60:00.00", false},
      {"12:00:60.00", false},
      {"1:02:03.04", false},
      {"12:34:56", false},
      {"12:34:56.7", false},
      {"12:34:56.789", false},
      {"12:34:56,78", false},
      {"12-34-56.78", false},
      {" 12:34:56.78", false},
      {"12:34:56.78 ", false},
      {"+1:34:56.78", false},
      {"12:3a:56.78", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(parseClock(c.text).has_value(), c.accepted) << c.text;
  // Four different values show up swapped fields, and 08 and 09 would fail if a leading zero meant
  // octal.
  const TimeOfDay t = *parseClock("07:08:09.10");
  EXPECT_EQ(t.hours, 7);
  EXPECT_EQ(t.minutes, 8);
  EXPECT_EQ(t.seconds, 9);
  EXPECT_EQ(t.hundredths, 10);
}

TEST(OptionValuesTest, ClockTextIsWhatTheClockOptionReads) {
  EXPECT_EQ(clockText({7, 8, 9, 10}), "07:08:09.10");
  EXPECT_EQ(clockText({0, 0, 0, 0}), "00:00:00.00");
  EXPECT_EQ(clockText({23, 59, 59, 99}), "23:59:59.99");
  // Goes from fields to text, back to fields and to text again, so the two functions must agree on
  // every field.
  const TimeOfDay back = *parseClock(clockText({12, 34, 56, 78}));
  EXPECT_EQ(clockText(back), "12:34:56.78");
}

TEST(OptionValuesTest, CountLengthTakesDecimalDigitsUpToOneSecond) {
  EXPECT_EQ(parseCountLength("0"), std::chrono::nanoseconds(0));
  EXPECT_EQ(parseCountLength("000000001000"), std::chrono::nanoseconds(1000));
  EXPECT_EQ(parseCountLength("1000000000"), std::chrono::nanoseconds(1'000'000'000));
  // Leading zeros don't count towards the limit, so it is the value that is checked, not the
  // number of digits.
  EXPECT_EQ(parseCountLength("00000000000001000000000"), std::chrono::nanoseconds(1'000'000'000));
  // Beyond a second the show's pauses and its recording would overflow 64 bits.
  for (const char* bad : {"", "1000000001", "9999999999", "999999999999", "1000000000000",
                          "99999999999999999999999", "-5", "+5", "1.5", " 5", "5 ", "1e3", "abc"})
    EXPECT_FALSE(parseCountLength(bad).has_value()) << bad;
}

TEST(OptionValuesTest, ARefusalNamesTheOptionWhatItTakesAndWhatItGot) {
  // The middle of the message is kCountLengthAccepted itself, so rewording that constant changes
  // the text expected here.
  EXPECT_EQ(badValueMessage("count-ns", kCountLengthAccepted, "abc"),
            "count-ns: expected a whole number of nanoseconds from 0 to 1000000000 (one second), "
            "got 'abc'");
}

}  // namespace
}  // namespace mg
