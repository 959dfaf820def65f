/*
 * Drives a Screen and checks both what it holds (pixels, text rows, colours, cursor) and what it
 * reports to its observers. Tests that need the reports build a Watched, which attaches a
 * ScreenLog before it selects a mode, so the log begins with that mode change; the others mostly
 * use a bare Screen. Refused calls go through expectFault, text placement is checked from a table
 * of printed items, and lines are compared with a separate step-by-step walk. Graphics need a mode
 * other than text, and a change of mode resets colour, cursor and window, so the mode is selected
 * before anything else is set up.
 */
#include "frame/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "frame/font.h"
#include "tests/show_rig.h"

namespace mg {
namespace {

// Everything the screen reports, in the order reported.
class ScreenLog : public testing::Recorder {
 public:
  // Clears, mode changes, lines and wipes go into one list, so a test can check their order
  // against each other.
  void screenCleared() override { events.push_back("cls"); }
  void modeSet(int mode) override { events.push_back("mode " + std::to_string(mode)); }
  // Windows are kept apart from the events and do not show up in the expected sequences. The
  // corners are stored just as they arrive, before any reordering could be hidden.
  void windowSet(Single x1, Single y1, Single x2, Single y2) override {
    windows.push_back({x1, y1, x2, y2});
  }
  void lineDrawn(Single, Single, Single, Single, int colour) override {
    events.push_back("line " + std::to_string(colour));
  }
  // Called while the old picture is still on the screen. The pixels must be copied now, as they
  // are gone once the clear or mode change is done; a later wipe replaces the copy.
  void aboutToWipe(const Screen& screen) override {
    events.push_back("wipe");
    pixelsBeforeWipe = screen.pixels();
  }

  std::vector<std::string> events;
  std::vector<std::array<Single, 4>> windows;
  std::vector<std::uint8_t> pixelsBeforeWipe;
};

// A screen with its log attached. Members are built in the order they are declared, so observers
// has to stand before screen, which is constructed from it.
struct Watched {
  explicit Watched(int mode = 7) {
    // Attached before the mode is selected, so the first event in the log is this mode change.
    observers.add(&log);
    screen.SetMode(mode);
  }
  Observers observers;
  Screen screen{observers};
  ScreenLog log;
};

// Passes only if the operation throws a Fault with the text of an illegal function call. An
// exception of another type goes through and fails the test in GoogleTest.
void expectFault(const std::function<void()>& operation) {
  try {
    operation();
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    // Compares the characters of the two messages, not their addresses.
    EXPECT_STREQ(fault.what(), kIllegalFunctionCall);
  }
}

// Counts pixels of a colour other than 0, the background. A pixel drawn in colour 0 would not
// count.
int litPixels(const Screen& screen) {
  int lit = 0;
  for (std::uint8_t p : screen.pixels()) lit += p != 0;
  return lit;
}

// ---- Modes ----

TEST(Screen, StartsInTextModeWith80ColumnsEmptyAndBlack) {
  Screen screen;
  EXPECT_EQ(screen.mode(), 0);
  EXPECT_EQ(screen.columns(), 80);
  EXPECT_EQ(screen.width(), 640);
  EXPECT_EQ(screen.height(), 200);
  EXPECT_EQ(screen.colour(), 7);
  EXPECT_EQ(screen.cursor().row, 1);
  EXPECT_EQ(screen.cursor().column, 1);
  // The picture has one entry for each pixel, 128000 in this mode.
  EXPECT_EQ(screen.pixels().size(), 640u * 200u);
  EXPECT_EQ(litPixels(screen), 0);
  EXPECT_EQ(screen.textRow(25), std::string(80, ' '));
  EXPECT_FALSE(screen.dirty());
}

// One row of the mode table, with info in the order width, height, colours, columns, default
// colour. Mode 2 after start-up, for example, is 640 x 200 with 2 colours, 80 columns and colour
// 1.
struct ModeCase {
  int before;  // the mode selected first, from start-up
  int mode;
  ModeInfo info;
};

class ModeTable : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeTable, SizesGridAndDefaultColour) {
  const ModeCase& c = GetParam();
  Screen screen;
  // Selecting a mode first matters for text mode, which takes over a width of 40 columns from mode
  // 7 or 1 but has 80 after mode 2.
  screen.SetMode(c.before);
  screen.SetMode(c.mode);
  EXPECT_EQ(screen.mode(), c.mode);
  EXPECT_EQ(screen.width(), c.info.width);
  EXPECT_EQ(screen.height(), c.info.height);
  EXPECT_EQ(screen.columns(), c.info.columns);
  EXPECT_EQ(screen.colour(), c.info.defaultColour);
  EXPECT_EQ(screen.pixels().size(), static_cast<std::size_t>(c.info.width * c.info.height));
  EXPECT_EQ(screen.textRow(1).size(), static_cast<std::size_t>(c.info.columns));
  // The column count passed is 0, and only the number of colours is looked at, which does not
  // depend on the width in this table.
  EXPECT_EQ(Screen::modeInfo(c.mode, 0).colours, c.info.colours);
}

// Without a naming function GoogleTest numbers these cases from 0 in the order they are listed.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeTable,
    ::testing::Values(ModeCase{0, 7, {320, 200, 16, 40, 15}}, ModeCase{0, 1, {320, 200, 4, 40, 3}},
                      ModeCase{0, 2, {640, 200, 2, 80, 1}},
                      // Text mode keeps 40 columns only after a 40-column mode.
                      ModeCase{7, 0, {320, 200, 16, 40, 7}}, ModeCase{1, 0, {320, 200, 16, 40, 7}},
                      ModeCase{2, 0, {640, 200, 16, 80, 7}}));

TEST(Screen, InvalidModeIsAnIllegalFunctionCall) {
  for (int mode : {-1, 3, 4, 8}) {
    // A new screen for each number, so one refused mode cannot affect the check of the next.
    Screen screen;
    expectFault([&] { screen.SetMode(mode); });
    EXPECT_EQ(screen.mode(), 0);
  }
}

TEST(Screen, SelectingTheCurrentModeChangesNothingButIsReported) {
  Watched w;
  w.screen.SetColour(4);
  w.screen.PrintText("KEEP", Separator::Semicolon);
  const std::vector<std::uint8_t> before = w.screen.pixels();
  w.screen.SetMode(7);
  // Reselecting the mode must not clear: the printed text is still there pixel for pixel, and the
  // next two checks show colour and cursor kept as well.
  EXPECT_EQ(w.screen.pixels(), before);
  EXPECT_EQ(w.screen.colour(), 4);
  EXPECT_EQ(w.screen.cursor().column, 5);
  EXPECT_TRUE(w.screen.dirty());
  EXPECT_EQ(w.log.events, (std::vector<std::string>{"mode 7", "mode 7"}));
}

TEST(Screen, ChangingModeResetsColourCursorAndWindow) {
  Watched w;
  w.screen.SetWorldWindow(0, 0, 1, 1);
  w.screen.SetColour(3);
  w.screen.PrintText("ABC", Separator::Semicolon);
  w.screen.SetMode(1);
  EXPECT_EQ(w.screen.colour(), 3);  // the default of mode 1
  EXPECT_EQ(w.screen.cursor().column, 1);
  EXPECT_EQ(litPixels(w.screen), 0);
  EXPECT_EQ(w.screen.textRow(1), std::string(40, ' '));
  // No window: coordinates are pixels again.
  w.screen.PlotPoint(10, 20);
  // Inside the window from 0 to 1 this point would be far off the screen. It gets a pixel, equal
  // to its coordinates, because the change of mode dropped the window.
  ASSERT_TRUE(w.log.points.back().pixel.has_value());
  EXPECT_EQ(w.log.points.back().pixel->column, 10);
  EXPECT_EQ(w.log.points.back().pixel->row, 20);
}

TEST(Screen, Palettes) {
  Screen screen;
  EXPECT_EQ(screen.rgb(6), (Rgb{0xAA, 0x55, 0x00}));
  screen.SetMode(7);
  EXPECT_EQ(screen.rgb(0), (Rgb{0, 0, 0}));
  EXPECT_EQ(screen.rgb(9), (Rgb{0x55, 0x55, 0xFF}));
  EXPECT_EQ(screen.rgb(15), (Rgb{0xFF, 0xFF, 0xFF}));
  screen.SetMode(1);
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
    // Stops here if the sizes differ, because palette[n] below would otherwise read past the end
    // of the span.
    ASSERT_EQ(static_cast<int>(palette.size()), colours) << "mode " << mode;
    EXPECT_EQ(palette[0], (Rgb{0, 0, 0})) << "mode " << mode << ": the background is black";
    for (int n = 0; n < colours; ++n) EXPECT_EQ(screen.rgb(n), palette[n]) << "colour " << n;
    // One past the last colour, and -1, both read as black without a fault.
    EXPECT_EQ(screen.rgb(colours), (Rgb{0, 0, 0})) << "mode " << mode << ": past the palette";
    EXPECT_EQ(screen.rgb(-1), (Rgb{0, 0, 0}));
  }
}

TEST(Screen, ColourMustBeOneOfTheMode) {
  struct Case {
    int mode;
    int highest;
  };
  // The highest colour is one less than the mode's colour count, as numbering starts at 0: 4
  // colours in mode 1 give 3.
  for (const Case c : {Case{7, 15}, Case{1, 3}, Case{2, 1}, Case{0, 15}}) {
    Screen screen;
    screen.SetMode(c.mode);
    screen.SetColour(c.highest);
    EXPECT_EQ(screen.colour(), c.highest);
    expectFault([&] { screen.SetColour(c.highest + 1); });
    expectFault([&] { screen.SetColour(-1); });
    EXPECT_EQ(screen.colour(), c.highest);
  }
}

TEST(Screen, TextModeHasNoGraphics) {
  Screen screen;
  // The same calls are legal in the graphics modes; in text mode they fault before any window or
  // position comes into question.
  expectFault([&] { screen.PlotPoint(1, 1); });
  expectFault([&] { screen.DrawLine(1, 1, 5, 5); });
}

// ---- Clearing and the picture before a wipe ----

TEST(Screen, AboutToWipeOnlyWhenSomethingWasMadeSinceTheLastWipe) {
  Watched w;
  w.screen.ClearScreen();        // nothing made yet
  w.screen.PlotPoint(1e30f, 0);  // off the screen still counts
  w.screen.ClearScreen();
  w.screen.ClearScreen();
  w.screen.PrintText("X", Separator::NewLine);
  w.screen.SetMode(7);  // same mode: no wipe
  w.screen.SetMode(2);
  w.screen.SetMode(7);  // nothing made in mode 2
  w.screen.DrawLine(0, 0, 10, 0);
  w.screen.SetMode(1);
  // The first and third clears have no wipe before them, as nothing was made since the last change
  // of picture. The off-screen point brings the first wipe, the printed X the second and the line
  // the third. Points and text are not written to this list themselves.
  EXPECT_EQ(w.log.events,
            (std::vector<std::string>{"mode 7", "cls", "wipe", "cls", "cls", "mode 7", "wipe",
                                      "mode 2", "mode 7", "line 15", "wipe", "mode 1"}));
}

TEST(Screen, AboutToWipeSeesThePictureStillThere) {
  Watched w;
  w.screen.PlotPoint(3, 4);
  w.screen.ClearScreen();
  // Pixels are stored row by row from the top, so column 3 of row 4 is entry 4 * 320 + 3 = 1283.
  EXPECT_EQ(w.log.pixelsBeforeWipe[4 * 320 + 3], 15);
  EXPECT_EQ(w.screen.pixel(3, 4), 0);
  EXPECT_FALSE(w.screen.dirty());
}

TEST(Screen, ClearScreenInTextModeClearsTheTextArea) {
  Screen screen;
  // More lines than the 24 rows of the text area, so the clear has to deal with a screen that has
  // scrolled.
  for (int i = 0; i < 30; ++i) screen.PrintText("line", Separator::NewLine);
  screen.ClearScreen();
  EXPECT_EQ(screen.cursor().row, 1);
  EXPECT_EQ(screen.cursor().column, 1);
  EXPECT_EQ(screen.textRow(24), std::string(80, ' '));
  EXPECT_EQ(litPixels(screen), 0);
}

TEST(Screen, EveryChangeCountsAGeneration) {
  Watched w;
  std::uint64_t last = w.screen.generation();
  // Compares with the count at the previous look and then remembers the new one, so a change
  // cannot be credited to a later call.
  const auto changed = [&] {
    const bool moved = w.screen.generation() > last;
    last = w.screen.generation();
    return moved;
  };
  w.screen.PlotPoint(1, 1);
  EXPECT_TRUE(changed());
  w.screen.DrawLine(1, 1, 9, 9);
  EXPECT_TRUE(changed());
  w.screen.PrintText("A", Separator::Semicolon);
  EXPECT_TRUE(changed());
  w.screen.ClearScreen();
  EXPECT_TRUE(changed());
  w.screen.SetMode(2);
  EXPECT_TRUE(changed());
}

// ---- Text: placement, zones, wrapping, scrolling ----

struct PrintStep {
  // One PrintText call and the place its report should give. Rows and columns count from 1, and
  // the place is taken after the item has been moved to a new line, if it was.
  std::string text;
  Separator separator;
  int row, column;  // where its first character lands
};

// Items printed in turn on a fresh screen, and where the cursor ends. The name becomes part of the
// test's name, so it must be unique and made of letters and digits.
struct LayoutCase {
  const char* name;
  int mode;
  std::vector<PrintStep> steps;
  // The column can be one past the last: 41 in 40 columns means the row is full and the move to
  // the next has not happened yet.
  TextCursor after;
};

class TextLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TextLayout, ItemsLandWhereTheRulesSay) {
  const LayoutCase& c = GetParam();
  Watched w(c.mode);
  for (const PrintStep& step : c.steps) w.screen.PrintText(step.text, step.separator);
  // An item gives one report even when it is empty or wraps over several rows. The sizes must
  // agree before the loop indexes both lists.
  ASSERT_EQ(w.log.prints.size(), c.steps.size());
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    EXPECT_EQ(w.log.prints[i].row, c.steps[i].row) << "item " << i;
    EXPECT_EQ(w.log.prints[i].column, c.steps[i].column) << "item " << i;
    EXPECT_EQ(w.log.prints[i].text, c.steps[i].text);
  }
  // The final position also shows what the last separator did, which no later item in the table
  // would reveal.
  EXPECT_EQ(w.screen.cursor().row, c.after.row);
  EXPECT_EQ(w.screen.cursor().column, c.after.column);
}

constexpr Separator kSemi = Separator::Semicolon;
constexpr Separator kZone = Separator::Zone;
constexpr Separator kNl = Separator::NewLine;

// Zones are 14 columns wide, and one is used only if all of it fits on the line. In 40 columns the
// zone at 14 ends at 28, but the next would end at 42, so the item goes to a new line; in 80
// columns 56 + 14 = 70 fits and 70 + 14 = 84 does not. In the scrolling case 23 empty lines bring
// the cursor to row 24; the new line after "x" scrolls, so "y" lands on row 24 again.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayout,
    ::testing::Values(
        // In 40 columns only the zone at 14 is reached; the next item goes to a new line.
        LayoutCase{
            "Zones40",
            7,
            {{"A", kZone, 1, 1}, {"B", kZone, 1, 15}, {"C", kZone, 2, 1}, {"D", kSemi, 2, 15}},
            {2, 16}},
        // From the last column of zone 0 the zone at 14 is still ahead; from column 14
        // itself (0-based) the next is 28, which leaves no full zone in 40 columns.
        LayoutCase{"ZoneFromItsLastColumn40",
                   7,
                   {{"1234567890123", kZone, 1, 1}, {"x", kSemi, 1, 15}},
                   {1, 16}},
        LayoutCase{"ZoneFromAZoneStart40",
                   7,
                   {{"12345678901234", kZone, 1, 1}, {"x", kSemi, 2, 1}},
                   {2, 2}},
        // In 80 columns zones start at 0, 14, 28, 42 and 56.
        LayoutCase{"Zones80",
                   2,
                   {{"A", kZone, 1, 1},
                    {"B", kZone, 1, 15},
                    {"C", kZone, 1, 29},
                    {"D", kZone, 1, 43},
                    {"E", kZone, 1, 57},
                    {"F", kSemi, 2, 1}},
                   {2, 2}},
        // An item that does not fit in the rest of the line starts a new one...
        LayoutCase{"FitRule",
                   7,
                   {{std::string(30, 'a'), kSemi, 1, 1}, {std::string(11, 'b'), kSemi, 2, 1}},
                   {2, 12}},
        // ... one that just fits stays, filling the row to its last column.
        LayoutCase{"FitsExactly",
                   7,
                   {{std::string(30, 'a'), kSemi, 1, 1}, {std::string(10, 'b'), kSemi, 1, 31}},
                   {1, 41}},
        // From column 1 a long item is not pushed down; it wraps.
        LayoutCase{
            "Wraps67In40", 7, {{std::string(67, 'w'), kNl, 1, 1}, {"n", kSemi, 3, 1}}, {3, 2}},
        // An exactly full row, then a new line: no empty row.
        LayoutCase{"FullRowThenNewLine",
                   7,
                   {{std::string(40, 'f'), kNl, 1, 1}, {"n", kSemi, 2, 1}},
                   {2, 2}},
        // Past the end: the next character goes to the next row ...
        LayoutCase{"PastTheEndThenCharacter",
                   7,
                   {{std::string(40, 'f'), kSemi, 1, 1}, {"X", kSemi, 2, 1}},
                   {2, 2}},
        // ... a zone starts a new line ...
        LayoutCase{"PastTheEndThenZone",
                   7,
                   {{std::string(40, 'f'), kZone, 1, 1}, {"X", kSemi, 2, 1}},
                   {2, 2}},
        // ... and so does an empty item's new line, just once.
        LayoutCase{"PastTheEndThenEmptyNewLine",
                   7,
                   {{std::string(40, 'f'), kSemi, 1, 1}, {"", kNl, 1, 41}, {"X", kSemi, 2, 1}},
                   {2, 2}},
        // The text cursor never leaves the text area: row 24 scrolls.
        LayoutCase{"NewLineOnRow24Scrolls",
                   7,
                   {{"", kNl, 1, 1},    {"", kNl, 2, 1},  {"", kNl, 3, 1},  {"", kNl, 4, 1},
                    {"", kNl, 5, 1},    {"", kNl, 6, 1},  {"", kNl, 7, 1},  {"", kNl, 8, 1},
                    {"", kNl, 9, 1},    {"", kNl, 10, 1}, {"", kNl, 11, 1}, {"", kNl, 12, 1},
                    {"", kNl, 13, 1},   {"", kNl, 14, 1}, {"", kNl, 15, 1}, {"", kNl, 16, 1},
                    {"", kNl, 17, 1},   {"", kNl, 18, 1}, {"", kNl, 19, 1}, {"", kNl, 20, 1},
                    {"", kNl, 21, 1},   {"", kNl, 22, 1}, {"", kNl, 23, 1}, {"x", kNl, 24, 1},
                    {"y", kSemi, 24, 1}},
                   {24, 2}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(Screen, WrappedTextContinuesOnTheNextRow) {
  Screen screen;
  screen.SetMode(7);
  std::string text;
  // Runs through the alphabet so that a lost or doubled character at the wrap would show, which a
  // row of equal letters would hide.
  for (int i = 0; i < 67; ++i) text += static_cast<char>('A' + i % 26);
  screen.PrintText(text, Separator::NewLine);
  EXPECT_EQ(screen.textRow(1), text.substr(0, 40));
  // 67 characters leave 27 for the second row, and 13 spaces fill it up to 40.
  EXPECT_EQ(screen.textRow(2), text.substr(40) + std::string(13, ' '));
  EXPECT_EQ(screen.textRow(3), std::string(40, ' '));
}

TEST(Screen, ZoneSpacesArePrintedCharacters) {
  Screen screen;
  screen.SetMode(7);
  screen.SetColour(2);
  screen.PrintText("A", Separator::Zone);
  screen.PrintText("B", Separator::Semicolon);
  EXPECT_EQ(screen.textRow(1).substr(0, 16), "A             B ");
  // The list counts from 0: "A" is at 0, the zone's spaces at 1 to 13 and "B" at 14. The spaces
  // take the current colour, so they were printed and not just skipped.
  EXPECT_EQ(screen.textColours(1)[13], 2);  // the last zone space
  EXPECT_EQ(screen.textColours(1)[15], 0);  // never printed into
}

TEST(Screen, PrintNumberAddsOneSpace) {
  testing::Recorder log;
  Observers observers;
  observers.add(&log);
  Screen screen(observers);
  // The first number is a Single and the second a Double. A positive number has a space where the
  // minus sign would be, and a zero before the point is dropped.
  screen.PrintNumber(1.5f, Separator::Semicolon);
  screen.PrintNumber(-0.25, Separator::Semicolon);
  ASSERT_EQ(log.prints.size(), 2u);
  EXPECT_EQ(log.prints[0].text, " 1.5 ");
  EXPECT_EQ(log.prints[1].text, "-.25 ");
  // " 1.5 " takes five columns, so the next number starts in the sixth.
  EXPECT_EQ(log.prints[1].column, 6);
}

// A character's cell holds exactly its glyph in the foreground colour.
void expectCell(const Screen& screen, int row, int column, char c, int colour) {
  // A glyph is one byte for each pixel row, its highest bit leftmost. For column 2 of row 1 the
  // loops cover x from 8 to 15 and y from 0 to 7. Unlit bits are checked to be 0 too, so anything
  // left over from an earlier picture is caught.
  const auto& bits = glyph(c);
  for (int y = 0; y < kCellSize; ++y) {
    for (int x = 0; x < kCellSize; ++x) {
      const int expected = (bits[y] & (0x80 >> x)) ? colour : 0;
      ASSERT_EQ(screen.pixel((column - 1) * kCellSize + x, (row - 1) * kCellSize + y), expected)
          << c << " at " << x << "," << y;
    }
  }
}

TEST(Screen, CharactersReplaceTheirCells) {
  Screen screen;
  screen.SetMode(7);
  screen.SetColour(9);
  // Fills the cells with colour 9 first; a character that only added its lit pixels would leave 9
  // showing between them.
  for (int y = 0; y < 8; ++y) screen.DrawLine(0, y, 319, y);  // row 1 all lit
  screen.SetColour(12);
  screen.PrintText("Ag ", Separator::Semicolon);
  expectCell(screen, 1, 1, 'A', 12);
  expectCell(screen, 1, 2, 'g', 12);
  // A space has an empty glyph, yet printing it still blanks the cell.
  expectCell(screen, 1, 3, ' ', 12);
  // The three characters cover x from 0 to 23, so 24 is the first pixel beyond them.
  EXPECT_EQ(screen.pixel(3 * kCellSize, 0), 9);  // the next cell untouched
  EXPECT_EQ(screen.textColours(1)[0], 12);
}

TEST(Screen, TextModeDrawsItsCharactersToo) {
  Screen screen;
  screen.PrintText("Hi", Separator::Semicolon);
  // Checks the second cell, in colour 7, the default of text mode.
  expectCell(screen, 1, 2, 'i', 7);
}

TEST(Screen, ScrollingMovesTextAndPixelsButNotTheBottomRow) {
  Screen screen;
  screen.SetMode(7);
  // 100 / 8 is 12, so this point is in the 13th text row; at x = 200 it is clear of the short
  // strings printed below.
  screen.PlotPoint(200, 100);  // text row 13, beyond the printed text
  screen.PlotPoint(6, 195);    // text row 25
  // Line i is printed on row i, and the new line after the 24th is the first that has no row left
  // to move to.
  for (int i = 1; i <= 24; ++i) {
    const std::string line = std::to_string(i);
    screen.PrintText("L", Separator::Semicolon);
    screen.PrintText(line, Separator::NewLine);
  }
  // "L24" and its new line scrolled once.
  EXPECT_EQ(screen.textRow(1).substr(0, 3), "L2 ");
  // Each line has moved up by one row: the first is gone, "L2" is on row 1 and "L24" on row 23.
  EXPECT_EQ(screen.textRow(23).substr(0, 3), "L24");
  EXPECT_EQ(screen.textRow(24), std::string(40, ' '));
  expectCell(screen, 1, 1, 'L', 15);
  expectCell(screen, 1, 2, '2', 15);
  expectCell(screen, 23, 2, '2', 15);
  expectCell(screen, 23, 3, '4', 15);
  // Scrolling moves the pixels by one cell height, 8, so the point goes from y = 100 to 92 and its
  // old place is dark.
  EXPECT_EQ(screen.pixel(200, 92), 15);
  EXPECT_EQ(screen.pixel(200, 100), 0);
  // Row 25 lies outside the text area, so its point stays where it was drawn.
  EXPECT_EQ(screen.pixel(6, 195), 15);
  // Pixel rows 184 to 191 are text row 24, which scrolling leaves blank.
  for (int y = 184; y < 192; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(screen.pixel(x, y), 0);
  }
  EXPECT_EQ(screen.cursor().row, 24);
}

TEST(Screen, WrappingFromRow24Scrolls) {
  Screen screen;
  screen.SetMode(7);
  // Brings the cursor from row 1 to row 24 without scrolling.
  for (int i = 1; i <= 23; ++i) screen.PrintText("", Separator::NewLine);
  screen.PrintText("first", Separator::NewLine);  // row 24, then scrolls
  // The 40 letters fill row 24 and "b" needs another row, so the screen scrolls in the middle of
  // the item. "first", already moved to row 23 by its own new line, goes on to 22.
  screen.PrintText(std::string(40, 'a') + "b", Separator::Semicolon);
  EXPECT_EQ(screen.textRow(22).substr(0, 5), "first");
  EXPECT_EQ(screen.textRow(23), std::string(40, 'a'));
  EXPECT_EQ(screen.textRow(24)[0], 'b');
  EXPECT_EQ(screen.cursor().row, 24);
  EXPECT_EQ(screen.cursor().column, 2);
}

// ---- World to pixel ----

TEST(Screen, ExtendedPrecisionDecidesTheRoundingOfHalves) {
  Watched w;
  // 20 * 7.97499999999999964... is just below 159.5.
  w.screen.SetWorldWindow(-20, 35, 20, -20);
  // The origin is 20 units from the left edge of a window 40 wide, over 319 pixel steps: 20 * 319
  // / 40 is 159.5 on paper. The quotient kept in extended precision is slightly low, so the column
  // is 159.
  w.screen.PlotPoint(0, 0);
  ASSERT_TRUE(w.log.points.back().pixel.has_value());
  EXPECT_EQ(w.log.points.back().pixel->column, 159);
  // 15 * 6.63333333333333330... is just above 99.5.
  w.screen.SetWorldWindow(-22, 15, 22, -15);
  // Down from the top this is 15 * 199 / 30, or 99.5 on paper and a little more in extended
  // precision, so the row is 100.
  w.screen.PlotPoint(0, 0);
  ASSERT_TRUE(w.log.points.back().pixel.has_value());
  EXPECT_EQ(w.log.points.back().pixel->row, 100);

  // Rounded to double, both products fall exactly on the half, where only the tie
  // rule decides (and 159.5 goes to 160).
  const Double sx = asDouble(Ext(319) / Ext(40));
  const Double sy = asDouble(Ext(199) / Ext(30));
  // Volatile makes the program read the values and multiply when it runs, instead of using
  // products worked out in advance.
  const volatile Double twenty = 20, fifteen = 15;
  EXPECT_EQ(twenty * sx, 159.5);
  EXPECT_EQ(fifteen * sy, 99.5);
  // In the default rounding mode nearbyint takes a tie to the even neighbour, 160, where the
  // screen above gave 159. This is the difference that computing in Double would make.
  EXPECT_EQ(std::nearbyint(twenty * sx), 160.0);
}

TEST(Screen, WindowCornersAreReorderedAndReportedAsGiven) {
  Watched w;
  // The corners are given right to left and bottom to top, and the picture must still have x
  // growing to the right and y growing upwards.
  w.screen.SetWorldWindow(20, -20, -20, 35);
  ASSERT_EQ(w.log.windows.size(), 1u);
  EXPECT_EQ(w.log.windows[0], (std::array<Single, 4>{20, -20, -20, 35}));
  struct Case {
    Single x, y;
    int column, row;
  };
  // For the origin the row is 35 * 199 / 55 = 126.6, rounded to 127, and the column is the 159 of
  // the previous test.
  for (const Case c : {Case{-20, 35, 0, 0}, Case{20, -20, 319, 199}, Case{0, 0, 159, 127}}) {
    w.screen.PlotPoint(c.x, c.y);
    ASSERT_TRUE(w.log.points.back().pixel.has_value()) << c.x << "," << c.y;
    EXPECT_EQ(w.log.points.back().pixel->column, c.column);
    EXPECT_EQ(w.log.points.back().pixel->row, c.row);
  }
}

TEST(Screen, EqualWindowCornersAreAnIllegalFunctionCall) {
  Screen screen;
  screen.SetMode(7);
  // Equal x values would make a window of no width, and the scale divides by that width. The next
  // call does the same for the height.
  expectFault([&] { screen.SetWorldWindow(1, 0, 1, 5); });
  expectFault([&] { screen.SetWorldWindow(0, -2, 5, -2); });
  // Zero and minus zero have different bits but compare equal, so they count as the same edge.
  expectFault([&] { screen.SetWorldWindow(0.0f, 0, -0.0f, 5); });
}

TEST(Screen, PixelCoordinatesRoundTiesToEvenAndStopAtTheEdges) {
  Watched w;  // no window: coordinates are pixels
  struct Case {
    Single x, y;
    bool on;
    int column, row;
  };
  // Rounding comes before the edge test. -0.5 rounds to 0 and is on the screen, while 319.5 rounds
  // to 320 and is off. 318.5 goes down to 318 and 3.5 up to 4, both the even neighbour.
  for (const Case c :
       {Case{2.5f, 3.5f, true, 2, 4}, Case{-0.5f, 0, true, 0, 0}, Case{-0.5000001f, 0, false, 0, 0},
        Case{318.5f, 198.5f, true, 318, 198}, Case{319.49998f, 0, true, 319, 0},
        Case{319.5f, 0, false, 0, 0}, Case{0, 199.5f, false, 0, 0}, Case{-1, 5, false, 0, 0}}) {
    w.screen.PlotPoint(c.x, c.y);
    const auto& pixel = w.log.points.back().pixel;
    // Must stop the test on a mismatch, since pixel is dereferenced below when a point should be
    // on the screen.
    ASSERT_EQ(pixel.has_value(), c.on) << c.x << "," << c.y;
    if (c.on) {
      EXPECT_EQ(pixel->column, c.column) << c.x;
      EXPECT_EQ(pixel->row, c.row) << c.y;
    }
  }
}

TEST(Screen, PointsFarOffTheScreenDrawNothing) {
  Watched w;
  for (bool window : {false, true}) {
    if (window) w.screen.SetWorldWindow(-20, 35, 20, -20);
    // These values are far beyond what an int can hold, so a position has to be judged before it
    // is converted to a whole pixel.
    for (Single far : {1e30f, -1e30f, 3.4e38f, -3.4e38f}) {
      w.screen.PlotPoint(far, 0);
      EXPECT_FALSE(w.log.points.back().pixel.has_value());
      w.screen.PlotPoint(0, far);
      EXPECT_FALSE(w.log.points.back().pixel.has_value());
    }
  }
  EXPECT_EQ(litPixels(w.screen), 0);
  // No pixel was lit, yet plotting alone makes the screen count as drawn on.
  EXPECT_TRUE(w.screen.dirty());
}

// ---- Lines ----

// A plain Bresenham walk over every step, for comparison.
std::set<std::pair<int, int>> walkedLine(long x0, long y0, long x1, long y1, int w, int h) {
  std::set<std::pair<int, int>> lit;
  const long dx = x1 - x0, dy = y1 - y0;
  // The walk advances one pixel along the longer axis in each step and now and then along the
  // other. When both are equally long, x leads.
  const bool xMajor = std::labs(dx) >= std::labs(dy);
  const long steps = std::max(std::labs(dx), std::labs(dy));
  long minor = xMajor ? y0 : x0, major = xMajor ? x0 : y0;
  const long minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const long majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const long span = std::labs(xMajor ? dy : dx);
  long error = 0;  // twice the distance ahead of the ideal line, in steps
  for (long i = 0; i <= steps; ++i) {
    const long x = xMajor ? major : minor, y = xMajor ? minor : major;
    // Positions off the screen are walked as well but not kept, so clipping cannot shift the
    // pattern of steps on the visible part.
    if (x >= 0 && x < w && y >= 0 && y < h) lit.insert({static_cast<int>(x), static_cast<int>(y)});
    error += 2 * span;
    // From (5,5) to (10,7) there are 5 steps and a span of 2, so the error grows by 4 each time: 4
    // stays, 8 steps and leaves -2, then 2 stays and 6 steps. The rows are 5, 5, 6, 6, 7, 7. An
    // exact half is not greater than steps, so it stays on the old row.
    if (error > steps) {
      minor += minorStep;
      error -= 2 * steps;
    }
    major += majorStep;
  }
  return lit;
}

// Collects the lit pixels as column and row pairs, in the form walkedLine returns, whatever their
// colour.
std::set<std::pair<int, int>> litSet(const Screen& screen) {
  std::set<std::pair<int, int>> lit;
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      if (screen.pixel(x, y) != 0) lit.insert({x, y});
    }
  }
  return lit;
}

TEST(Screen, LinesMatchABresenhamWalkInEveryDirection) {
  // The fixed seed repeats the same lines in each run, so a failure can be reproduced.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> coordinate(-700, 1000);
  for (int i = 0; i < 300; ++i) {
    // The range reaches well past both sides of the 320 pixel width. Dividing by 3 brings y to
    // -233 to 333, in keeping with the 200 rows, so many lines cross an edge.
    const int x0 = coordinate(random), y0 = coordinate(random) / 3;
    const int x1 = coordinate(random), y1 = coordinate(random) / 3;
    Screen screen;
    screen.SetMode(7);
    // No window is set, so the whole numbers are pixel positions and need no rounding.
    screen.DrawLine(x0, y0, x1, y1);
    ASSERT_EQ(litSet(screen), walkedLine(x0, y0, x1, y1, 320, 200))
        << x0 << "," << y0 << " to " << x1 << "," << y1;
  }
}

TEST(Screen, LinesIncludeBothEnds) {
  Screen screen;
  screen.SetMode(7);
  screen.DrawLine(5, 5, 10, 7);
  // The longer side is 5 steps, which makes 6 pixels with both ends counted.
  EXPECT_EQ(litPixels(screen), 6);
  EXPECT_EQ(screen.pixel(5, 5), 15);
  EXPECT_EQ(screen.pixel(10, 7), 15);
  screen.ClearScreen();
  // A line of no length still lights its one point.
  screen.DrawLine(8, 8, 8, 8);
  EXPECT_EQ(litPixels(screen), 1);
}

TEST(Screen, LinesWithHugeEndsAreClipped) {
  Screen screen;
  screen.SetMode(7);
  // Far too long to walk pixel by pixel, so it must be cut to the visible part first, and the cut
  // must keep the row at exactly 100.
  screen.DrawLine(-1e30f, 100, 1e30f, 100);
  for (int x = 0; x < 320; ++x) ASSERT_EQ(screen.pixel(x, 100), 15) << x;
  EXPECT_EQ(litPixels(screen), 320);

  // Ends beyond the clip box, on the diagonal.
  screen.ClearScreen();
  screen.DrawLine(-1e9f, -1e9f, 1e9f, 1e9f);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(screen.pixel(i, i), 15) << i;
  // The diagonal leaves through the bottom after 200 rows, before it reaches the right edge.
  EXPECT_EQ(litPixels(screen), 200);

  // The largest ends there are: no fault, at most one pixel per column.
  screen.ClearScreen();
  screen.DrawLine(3.4e38f, 3.4e38f, -3.4e38f, -3.4e38f);
  screen.DrawLine(-3.4e38f, 3.4e38f, 3.4e38f, -3.4e38f);
  // Two lines of at most 320 pixels each. The exact path is left open, as it depends on how ends
  // of this size round.
  EXPECT_LE(litPixels(screen), 2 * 320);

  screen.ClearScreen();
  screen.DrawLine(1e30f, 1e30f, 2e30f, -5e30f);  // passes nowhere near
  screen.DrawLine(-1e30f, 250, 1e30f, 250);      // below the screen
  EXPECT_EQ(litPixels(screen), 0);

  // Through a window too: a steep line from far below to far above crosses x = 0.
  screen.SetWorldWindow(-20, 35, 20, -20);
  screen.DrawLine(0, -1e30f, 0, 1e30f);
  // x = 0 is column 159 in this window, and cutting the line must not move it sideways in any row.
  for (int y = 0; y < 200; ++y) ASSERT_EQ(screen.pixel(159, y), 15) << y;
  EXPECT_EQ(litPixels(screen), 200);
}

// ---- Font ----

TEST(Font, EveryPrintableCharacterHasItsOwnGlyph) {
  std::set<std::array<std::uint8_t, 8>> seen;
  // Starts at 33 because the space, 32, is blank and is checked on its own below.
  for (int c = 33; c <= 126; ++c) {
    const auto& bits = glyph(static_cast<char>(c));
    EXPECT_NE(bits, (std::array<std::uint8_t, 8>{})) << static_cast<char>(c);
    // insert reports false in second when an equal glyph is already in the set, which is how two
    // characters that look the same are found.
    EXPECT_TRUE(seen.insert(bits).second) << static_cast<char>(c) << " looks like another";
  }
  EXPECT_EQ(glyph(' '), (std::array<std::uint8_t, 8>{}));
  // Characters outside the printable range give a blank glyph. Where char is signed, '\x80' and
  // '\xff' are negative, so they cannot serve as a table index as they stand.
  for (char outside : {'\0', '\n', '\x7f', '\x80', '\xff'}) {
    EXPECT_EQ(glyph(outside), (std::array<std::uint8_t, 8>{}));
  }
}

}  // namespace
}  // namespace mg

namespace mg {
namespace {

// One end some 10^19 times further out than the other: the clipped line still
// crosses the whole screen.
TEST(ScreenLines, AnEndFarBeyondTheOtherStillDrawsTheVisiblePart) {
  Screen screen;
  screen.SetMode(7);
  screen.SetWorldWindow(-20, 35, 20, -20);
  // The ends are so far apart in size that adding the smaller to the larger with a 64-bit
  // significand gives back the larger. Clipping that worked out the near end from the far one
  // would lose it.
  screen.DrawLine(-3.4028235e38f, 0, 2e18f, 0);
  int lit = 0;
  // y = 0 falls on row 127 in this window, and both ends lie well outside -20 to 20, so the line
  // should light that row from edge to edge.
  for (int column = 0; column < screen.width(); ++column) lit += screen.pixel(column, 127) != 0;
  EXPECT_EQ(lit, screen.width());
}

}  // namespace
}  // namespace mg
