// The screen's modes, palettes and colours, and how it clears: what a mode change
// resets, and when the picture is reported as about to be wiped.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "tests/support/comparisons.h"
#include "tests/support/faults.h"
#include "tests/support/show_rig.h"

namespace mg {
namespace {

using test::EventKind;
using test::FaultsWith;
using test::SamePicture;
using test::ShowRig;

// What tells a wipe apart: mode changes, clears, the drawing between them, wipes.
const std::initializer_list<EventKind> kWipeEvents{EventKind::Mode, EventKind::Clear,
                                                   EventKind::Line, EventKind::Wipe};

// ---- Modes ----

TEST(Screen, StartsInTextModeWith80ColumnsEmptyAndBlack) {
  Screen screen;
  EXPECT_EQ(screen.mode(), 0);
  EXPECT_EQ(screen.columns(), 80);
  // 80 columns across 640 pixels make each text cell 8 pixels wide, and 25 rows in 200 pixels make
  // it 8 high.
  EXPECT_EQ(screen.width(), 640);
  EXPECT_EQ(screen.height(), 200);
  EXPECT_EQ(screen.colour(), 7);
  EXPECT_EQ(screen.cursor().row, 1);
  EXPECT_EQ(screen.cursor().column, 1);
  EXPECT_EQ(screen.pixels().size(), 640u * 200u);
  EXPECT_EQ(test::litPixels(screen), 0);
  // Row 25 is the bottom row. A row nothing was printed on reads as spaces to the full width, not
  // as an empty string.
  EXPECT_EQ(screen.textRow(25), std::string(80, ' '));
  EXPECT_FALSE(screen.drawnSinceWipe());
}

// One row of the mode table. The numbers in info are width, height, colours, columns and default
// colour, so {320, 200, 4, 40, 3} is a 320 x 200 picture with 4 colours, 40 text columns and
// colour 3 to start with.
struct ModeCase {
  int before;  // the mode selected first, from start-up
  int mode;
  ModeInfo info;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in failure
// messages, so it must stay in the namespace of ModeCase.
void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << "mode " << c.mode << " after mode " << c.before;
}

class ModeTable : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeTable, SizesGridAndDefaultColour) {
  const ModeCase& c = GetParam();
  Screen screen;
  // The earlier mode matters only to text mode, whose width follows from it: 0 after 7 has 40
  // columns and 320 pixels, 0 after 2 has 80 and 640. Where before is 0 this selects the start-up
  // mode again.
  screen.SetMode(c.before);
  screen.SetMode(c.mode);
  EXPECT_EQ(screen.mode(), c.mode);
  EXPECT_EQ(screen.width(), c.info.width);
  EXPECT_EQ(screen.height(), c.info.height);
  EXPECT_EQ(screen.columns(), c.info.columns);
  EXPECT_EQ(screen.colour(), c.info.defaultColour);
  EXPECT_EQ(screen.pixels().size(), static_cast<std::size_t>(c.info.width * c.info.height));
  EXPECT_EQ(screen.textRow(1).size(), static_cast<std::size_t>(c.info.columns));
  // Only the colour count is compared, which the table gives as 16 for text mode at both widths,
  // so the column count of 0 passed here does not matter.
  EXPECT_EQ(Screen::modeInfo(c.mode, 0).colours, c.info.colours);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeTable,
    ::testing::Values(ModeCase{0, 7, {320, 200, 16, 40, 15}}, ModeCase{0, 1, {320, 200, 4, 40, 3}},
                      ModeCase{0, 2, {640, 200, 2, 80, 1}},
                      // Text mode keeps 40 columns only after a 40-column mode.
                      ModeCase{7, 0, {320, 200, 16, 40, 7}}, ModeCase{1, 0, {320, 200, 16, 40, 7}},
                      ModeCase{2, 0, {640, 200, 16, 80, 7}}),
    [](const ::testing::TestParamInfo<ModeCase>& info) {
      // GoogleTest allows only letters, digits and underscores in these names and needs them
      // unique. The earlier mode keeps the three cases of mode 0 apart.
      return "Mode" + std::to_string(info.param.mode) + "After" + std::to_string(info.param.before);
    });

TEST(Screen, InvalidModeIsAnIllegalFunctionCall) {
  for (int mode : {-1, 3, 4, 8}) {
    Screen screen;
    EXPECT_THAT([&] { screen.SetMode(mode); }, FaultsWith(kIllegalFunctionCall));
    // A refused mode leaves the screen in the mode it had.
    EXPECT_EQ(screen.mode(), 0);
  }
}

TEST(Screen, SelectingTheCurrentModeChangesNothingButIsReported) {
  ShowRig rig({.mode = 7});
  rig.screen.SetColour(4);
  // Four characters from column 1 leave the cursor in column 5, and the semicolon keeps it on the
  // line.
  rig.screen.PrintText("KEEP", Separator::Semicolon);
  const std::vector<std::uint8_t> before = rig.screen.pixels();
  rig.screen.SetMode(7);
  EXPECT_TRUE(SamePicture(before, rig.screen.pixels(), rig.screen.width()));
  EXPECT_EQ(rig.screen.colour(), 4);
  EXPECT_EQ(rig.screen.cursor().column, 5);
  EXPECT_TRUE(rig.screen.drawnSinceWipe());
  // The first "mode 7" comes from the rig's own set-up, the second from the repeated call. Neither
  // a clear nor a wipe stands between them, though text had been printed.
  EXPECT_EQ(rig.recorder.log(kWipeEvents), (std::vector<std::string>{"mode 7", "mode 7"}));
}

TEST(Screen, ChangingModeResetsColourCursorAndWindow) {
  ShowRig rig({.mode = 7});
  rig.screen.SetWorldWindow(0, 0, 1, 1);
  rig.screen.SetColour(3);
  rig.screen.PrintText("ABC", Separator::Semicolon);
  rig.screen.SetMode(1);
  EXPECT_EQ(rig.screen.colour(), 3);  // the default of mode 1
  EXPECT_EQ(rig.screen.cursor().column, 1);
  EXPECT_EQ(test::litPixels(rig.screen), 0);
  EXPECT_EQ(rig.screen.textRow(1), std::string(40, ' '));
  // No window: coordinates are pixels again.
  rig.screen.PlotPoint(10, 20);
  // In the 0 to 1 window set above, (10, 20) would lie far off the screen, so having a pixel at
  // all shows that the window is gone.
  ASSERT_TRUE(rig.recorder.points.back().pixel.has_value());
  EXPECT_EQ(rig.recorder.points.back().pixel->column, 10);
  EXPECT_EQ(rig.recorder.points.back().pixel->row, 20);
}

TEST(Screen, Palettes) {
  Screen screen;
  // Colour 6 is brown: its green is 0x55, where an even dark yellow would have 0xAA.
  EXPECT_EQ(screen.rgb(6), (Rgb{0xAA, 0x55, 0x00}));
  screen.SetMode(7);
  EXPECT_EQ(screen.rgb(0), (Rgb{0, 0, 0}));
  EXPECT_EQ(screen.rgb(9), (Rgb{0x55, 0x55, 0xFF}));
  EXPECT_EQ(screen.rgb(15), (Rgb{0xFF, 0xFF, 0xFF}));
  screen.SetMode(1);
  // The four colours of mode 1 have their own numbering: 1 is light cyan here, while the 16-colour
  // palette has that colour at 11.
  EXPECT_EQ(screen.rgb(1), (Rgb{0x55, 0xFF, 0xFF}));
  EXPECT_EQ(screen.rgb(2), (Rgb{0xFF, 0x55, 0xFF}));
  EXPECT_EQ(screen.rgb(3), (Rgb{0xFF, 0xFF, 0xFF}));
  screen.SetMode(2);
  EXPECT_EQ(screen.rgb(1), (Rgb{0xFF, 0xFF, 0xFF}));
}

TEST(Screen, PaletteHasOneEntryForEachColourNumberOfTheMode) {
  Screen screen;
  for (const int mode : {0, 7, 1, 2}) {
    screen.SetMode(mode);
    const std::span<const Rgb> palette = screen.palette();
    const int colours = Screen::modeInfo(mode, screen.columns()).colours;
    // This must stop the test on a mismatch, since the loop below indexes the span up to the
    // colour count.
    ASSERT_EQ(static_cast<int>(palette.size()), colours) << "mode " << mode;
    EXPECT_EQ(palette[0], (Rgb{0, 0, 0})) << "mode " << mode << ": the background is black";
    for (int n = 0; n < colours; ++n) EXPECT_EQ(screen.rgb(n), palette[n]) << "colour " << n;
    // Looking up a number outside the palette gives black, while selecting such a number with
    // SetColour is a fault.
    EXPECT_EQ(screen.rgb(colours), (Rgb{0, 0, 0})) << "mode " << mode << ": past the palette";
    EXPECT_EQ(screen.rgb(-1), (Rgb{0, 0, 0}));
  }
}

TEST(Screen, ColourMustBeOneOfTheMode) {
  struct Case {
    int mode;
    int highest;
  };
  for (const Case c : {Case{7, 15}, Case{1, 3}, Case{2, 1}, Case{0, 15}}) {
    Screen screen;
    screen.SetMode(c.mode);
    screen.SetColour(c.highest);
    EXPECT_EQ(screen.colour(), c.highest);
    EXPECT_THAT([&] { screen.SetColour(c.highest + 1); }, FaultsWith(kIllegalFunctionCall));
    EXPECT_THAT([&] { screen.SetColour(-1); }, FaultsWith(kIllegalFunctionCall));
    // Both refused calls leave the colour that was set before them.
    EXPECT_EQ(screen.colour(), c.highest);
  }
}

TEST(Screen, TextModeHasNoGraphics) {
  Screen screen;
  // The coordinates lie within the 640 x 200 picture, so it is the mode that is refused and not
  // the position.
  EXPECT_THAT([&] { screen.PlotPoint(1, 1); }, FaultsWith(kIllegalFunctionCall));
  EXPECT_THAT([&] { screen.DrawLine(1, 1, 5, 5); }, FaultsWith(kIllegalFunctionCall));
}

// ---- Clearing and the picture before a wipe ----

TEST(Screen, AboutToWipeOnlyWhenSomethingWasMadeSinceTheLastWipe) {
  ShowRig rig({.mode = 7});
  rig.screen.ClearScreen();        // nothing made yet
  rig.screen.PlotPoint(1e30f, 0);  // off the screen still counts
  rig.screen.ClearScreen();
  rig.screen.ClearScreen();
  rig.screen.PrintText("X", Separator::NewLine);
  rig.screen.SetMode(7);  // same mode: no wipe
  rig.screen.SetMode(2);
  rig.screen.SetMode(7);  // nothing made in mode 2
  rig.screen.DrawLine(0, 0, 10, 0);
  rig.screen.SetMode(1);
  // Each "wipe" comes just before the clear or mode change that causes it. The point and the
  // printed X are not among the logged kinds, but they show through the wipes before the second
  // "cls" and before "mode 2".
  EXPECT_EQ(rig.recorder.log(kWipeEvents),
            (std::vector<std::string>{"mode 7", "cls", "wipe", "cls", "cls", "mode 7", "wipe",
                                      "mode 2", "mode 7", "line", "wipe", "mode 1"}));
  ASSERT_EQ(rig.recorder.lines.size(), 1u);
  // The log names a line without its colour, so that is checked here: 15, the default restored on
  // the return to mode 7.
  EXPECT_EQ(rig.recorder.lines[0].colour, 15);
}

TEST(Screen, AboutToWipeSeesThePictureStillThere) {
  ShowRig rig({.mode = 7});
  rig.screen.PlotPoint(3, 4);
  rig.screen.ClearScreen();
  ASSERT_EQ(rig.recorder.pictures.size(), 1u);
  EXPECT_EQ(rig.recorder.pictures[0].kind, EventKind::Wipe);
  // The picture was kept while the wipe was being announced, so it still has the point that the
  // screen itself has lost by now.
  EXPECT_EQ(rig.recorder.pictures[0].picture.at(3, 4), 15);
  EXPECT_EQ(rig.screen.pixel(3, 4), 0);
  EXPECT_FALSE(rig.screen.drawnSinceWipe());
}

TEST(Screen, ClearScreenInTextModeClearsTheTextArea) {
  Screen screen;
  // Thirty lines are more than the text area holds, so the screen has scrolled before it is
  // cleared.
  for (int i = 0; i < 30; ++i) screen.PrintText("line", Separator::NewLine);
  screen.ClearScreen();
  EXPECT_EQ(screen.cursor().row, 1);
  EXPECT_EQ(screen.cursor().column, 1);
  EXPECT_EQ(screen.textRow(24), std::string(80, ' '));
  EXPECT_EQ(test::litPixels(screen), 0);
}

TEST(Screen, EveryChangeCountsAGeneration) {
  ShowRig rig({.mode = 7});
  // Taken after the rig has selected its mode, so that change is not counted below.
  std::uint64_t last = rig.screen.generation();
  // Tells whether the count has grown since the last look and then moves the mark, so each check
  // covers just the one call before it.
  const auto changed = [&] {
    const bool moved = rig.screen.generation() > last;
    last = rig.screen.generation();
    return moved;
  };
  rig.screen.PlotPoint(1, 1);
  EXPECT_TRUE(changed());
  rig.screen.DrawLine(1, 1, 9, 9);
  EXPECT_TRUE(changed());
  rig.screen.PrintText("A", Separator::Semicolon);
  EXPECT_TRUE(changed());
  rig.screen.ClearScreen();
  EXPECT_TRUE(changed());
  rig.screen.SetMode(2);
  EXPECT_TRUE(changed());
}

}  // namespace
}  // namespace mg
