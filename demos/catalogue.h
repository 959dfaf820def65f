// The catalogue of the seven demonstrations: for each its number in the show, a
// short name for the command line and the page, a title and a few sentences for a
// curious reader. Every display, the command line and the page take them from here.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mg {

struct DemoInfo {
  int number;                    // 1 to 7, the order of the show
  std::string_view name;         // "rossler", "sphere", ...: lower case, one word
  std::string_view title;        // "The Rössler attractor", ...: UTF-8
  std::string_view explanation;  // two to four sentences: UTF-8, plain words
};

// The seven, in the order of the show.
std::span<const DemoInfo> demoCatalogue();

// The entry of demonstration `number`, from 1 to 7.
const DemoInfo& demoInfo(int number);

// The demonstration that `text` names: its number ("5") or its short name ("fit").
// Nothing for anything else.
std::optional<int> demoNumberFor(std::string_view text);

// What demoNumberFor accepts, for a message: "1 to 7 or rossler, sphere, circle,
// hilbert, fit, lorenz, matrix".
std::string acceptedDemoNames();

}  // namespace mg
