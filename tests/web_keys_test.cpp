// The page's keys: the browser's key names turned into the show's requests.
#include "web/web_keys.h"

#include <gtest/gtest.h>

#include <string_view>

namespace mg {
namespace {

// Each row of a table goes through pageKeyRequest on its own, so the rows carry no state and their
// order does not matter.
TEST(PageKeys, BrowserKeyNamesAskWhatTheOtherDisplaysKeysAsk) {
  using R = UserRequest;
  struct Case {
    std::string_view key;
    // True stands for a key held down, as the failure message words it. A held space or "=" still
    // gives its request, while a held ArrowRight, "b" or Home gives None, so one long press moves
    // a single step.
    bool repeat;
    UserRequest request;
  };
  const Case cases[] = {
      {" ", false, R::EndPause},
      {" ", true, R::EndPause},
      {"n", false, R::SkipDemo},
      {"ArrowRight", false, R::SkipDemo},
      {"ArrowRight", true, R::None},
      {"Right", false, R::SkipDemo},
      {"ArrowLeft", false, R::PreviousDemo},
      {"Left", false, R::PreviousDemo},
      {"B", false, R::PreviousDemo},
      {"b", true, R::None},
      {"r", false, R::RestartDemo},
      {"R", false, R::RestartDemo},
      {"Home", false, R::RestartShow},
      {"Home", true, R::None},
      {"+", false, R::Faster},
      {"=", true, R::Faster},
      {"-", false, R::Slower},
      {"\xE2\x88\x92", false, R::Slower},
      {"p", false, R::ToggleFreeze},
      {"Pause", false, R::ToggleFreeze},
      {"Escape", false, R::Quit},
      {"q", false, R::Quit},
      {"ArrowUp", false, R::None},
      {"End", false, R::None},
      {"Enter", false, R::None},
      {"h", false, R::None},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row.
  for (const Case& c : cases)
    EXPECT_EQ(pageKeyRequest(c.key, c.repeat), c.request) << c.key << (c.repeat ? " held" : "");
}

}  // namespace
}  // namespace mg
