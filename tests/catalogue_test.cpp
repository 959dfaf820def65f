// The catalogue of the demonstrations: in the show's order, and the names the
// command line and the page take.
#include "demos/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "demos/demos.h"

namespace mg {
namespace {

TEST(Catalogue, SevenEntriesInTheOrderOfTheShow) {
  const auto catalogue = demoCatalogue();
  ASSERT_EQ(catalogue.size(), showDemos().size());
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const DemoInfo& demo = catalogue[i];
    EXPECT_EQ(demo.number, static_cast<int>(i) + 1);
    EXPECT_EQ(&demoInfo(demo.number), &demo);
    // The short name is part of the name of the demonstration the show runs there.
    std::string runs = showDemos()[i].name;
    std::ranges::transform(runs, runs.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(runs.find(demo.name), std::string::npos) << demo.name << " at " << runs;
    // A caption: two to four sentences, short enough to read at a glance.
    const auto sentenceEnds = std::ranges::count(demo.explanation, '.');
    EXPECT_GE(sentenceEnds, 2) << demo.name;
    EXPECT_LE(demo.explanation.size(), 480u) << demo.name;
  }
  EXPECT_EQ(demoInfo(5).title, "Five-point polynomial fit");
  EXPECT_EQ(demoInfo(1).title, "The R\u00f6ssler attractor");
}

TEST(Catalogue, ANumberOrAShortNameNamesADemonstration) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"1", 1},  {"7", 7},   {"rossler", 1}, {"fit", 5}, {"matrix", 7},   {"0", {}},
      {"8", {}}, {"05", {}}, {"FIT", {}},    {"", {}},   {"lorenz ", {}}, {"Rössler", {}},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(demoNumberFor(text), number) << text;
  EXPECT_EQ(acceptedDemoNames(), "1 to 7 or rossler, sphere, circle, hilbert, fit, lorenz, matrix");
}

}  // namespace
}  // namespace mg
