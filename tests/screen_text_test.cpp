// The screen's text: where print items land (zones, the fit rule, wrapping and
// scrolling), the characters' cells, and the font.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "screen/font.h"
#include "screen/screen.h"
#include "tests/support/show_rig.h"

namespace mg {
namespace {

using test::ShowRig;

// ---- Text: placement, zones, wrapping, scrolling ----

struct PrintStep {
  std::string text;
  Separator separator;
  int row, column;  // where its first character lands
};

struct LayoutCase {
  const char* name;
  int mode;
  std::vector<PrintStep> steps;
  TextCursor after;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class TextLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TextLayout, ItemsLandWhereTheRulesSay) {
  const LayoutCase& c = GetParam();
  ShowRig rig({.mode = c.mode});
  for (const PrintStep& step : c.steps) rig.screen.PrintText(step.text, step.separator);
  ASSERT_EQ(rig.recorder.prints.size(), c.steps.size());
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    EXPECT_EQ(rig.recorder.prints[i].row, c.steps[i].row) << "item " << i;
    EXPECT_EQ(rig.recorder.prints[i].column, c.steps[i].column) << "item " << i;
    EXPECT_EQ(rig.recorder.prints[i].text, c.steps[i].text);
  }
  EXPECT_EQ(rig.screen.cursor().row, c.after.row);
  EXPECT_EQ(rig.screen.cursor().column, c.after.column);
}

constexpr Separator kSemi = Separator::Semicolon;
constexpr Separator kZone = Separator::Zone;
constexpr Separator kNl = Separator::NewLine;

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
  for (int i = 0; i < 67; ++i) text += static_cast<char>('A' + i % 26);
  screen.PrintText(text, Separator::NewLine);
  EXPECT_EQ(screen.textRow(1), text.substr(0, 40));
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
  EXPECT_EQ(screen.textColours(1)[13], 2);  // the last zone space
  EXPECT_EQ(screen.textColours(1)[15], 0);  // never printed into
}

TEST(Screen, PrintNumberAddsOneSpace) {
  ShowRig rig;
  const test::EventRecorder& log = rig.recorder;
  rig.screen.PrintNumber(1.5f, Separator::Semicolon);
  rig.screen.PrintNumber(-0.25, Separator::Semicolon);
  ASSERT_EQ(log.prints.size(), 2u);
  EXPECT_EQ(log.prints[0].text, " 1.5 ");
  EXPECT_EQ(log.prints[1].text, "-.25 ");
  EXPECT_EQ(log.prints[1].column, 6);
}

// A character's cell holds exactly its glyph in the foreground colour.
void expectCell(const Screen& screen, int row, int column, char c, int colour) {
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
  for (int y = 0; y < 8; ++y) screen.DrawLine(0, y, 319, y);  // row 1 all lit
  screen.SetColour(12);
  screen.PrintText("Ag ", Separator::Semicolon);
  expectCell(screen, 1, 1, 'A', 12);
  expectCell(screen, 1, 2, 'g', 12);
  expectCell(screen, 1, 3, ' ', 12);
  EXPECT_EQ(screen.pixel(3 * kCellSize, 0), 9);  // the next cell untouched
  EXPECT_EQ(screen.textColours(1)[0], 12);
}

TEST(Screen, TextModeDrawsItsCharactersToo) {
  Screen screen;
  screen.PrintText("Hi", Separator::Semicolon);
  expectCell(screen, 1, 2, 'i', 7);
}

TEST(Screen, ScrollingMovesTextAndPixelsButNotTheBottomRow) {
  Screen screen;
  screen.SetMode(7);
  screen.PlotPoint(200, 100);  // text row 13, beyond the printed text
  screen.PlotPoint(6, 195);    // text row 25
  for (int i = 1; i <= 24; ++i) {
    const std::string line = std::to_string(i);
    screen.PrintText("L", Separator::Semicolon);
    screen.PrintText(line, Separator::NewLine);
  }
  // "L24" and its new line scrolled once.
  EXPECT_EQ(screen.textRow(1).substr(0, 3), "L2 ");
  EXPECT_EQ(screen.textRow(23).substr(0, 3), "L24");
  EXPECT_EQ(screen.textRow(24), std::string(40, ' '));
  expectCell(screen, 1, 1, 'L', 15);
  expectCell(screen, 1, 2, '2', 15);
  expectCell(screen, 23, 2, '2', 15);
  expectCell(screen, 23, 3, '4', 15);
  EXPECT_EQ(screen.pixel(200, 92), 15);
  EXPECT_EQ(screen.pixel(200, 100), 0);
  EXPECT_EQ(screen.pixel(6, 195), 15);
  for (int y = 184; y < 192; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(screen.pixel(x, y), 0);
  }
  EXPECT_EQ(screen.cursor().row, 24);
}

TEST(Screen, WrappingFromRow24Scrolls) {
  Screen screen;
  screen.SetMode(7);
  for (int i = 1; i <= 23; ++i) screen.PrintText("", Separator::NewLine);
  screen.PrintText("first", Separator::NewLine);  // row 24, then scrolls
  screen.PrintText(std::string(40, 'a') + "b", Separator::Semicolon);
  EXPECT_EQ(screen.textRow(22).substr(0, 5), "first");
  EXPECT_EQ(screen.textRow(23), std::string(40, 'a'));
  EXPECT_EQ(screen.textRow(24)[0], 'b');
  EXPECT_EQ(screen.cursor().row, 24);
  EXPECT_EQ(screen.cursor().column, 2);
}

// ---- Font ----

TEST(Font, EveryPrintableCharacterHasItsOwnGlyph) {
  std::set<std::array<std::uint8_t, 8>> seen;
  for (int c = 33; c <= 126; ++c) {
    const auto& bits = glyph(static_cast<char>(c));
    EXPECT_NE(bits, (std::array<std::uint8_t, 8>{})) << static_cast<char>(c);
    EXPECT_TRUE(seen.insert(bits).second) << static_cast<char>(c) << " looks like another";
  }
  EXPECT_EQ(glyph(' '), (std::array<std::uint8_t, 8>{}));
  for (char outside : {'\0', '\n', '\x7f', '\x80', '\xff'}) {
    EXPECT_EQ(glyph(outside), (std::array<std::uint8_t, 8>{}));
  }
}

}  // namespace
}  // namespace mg
