// The screen: a model of the colour display that the demonstrations draw and print
// on. It knows the four modes, the world window, the text grid and the picture, and
// nothing of windows or terminals; displays read it to show it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/arith.h"
#include "screen/observer.h"
#include "screen/raster.h"

namespace mg {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct TextCursor {
  int row = 1;     // 1 to 25
  int column = 1;  // 1 to columns + 1; columns + 1 means just past the end of the row
};

struct ModeInfo {
  int width;    // pixels
  int height;   // pixels
  int colours;  // colour numbers 0 .. colours - 1
  int columns;  // text columns
  int defaultColour;
};

inline constexpr int kTextRows = 25;
inline constexpr int kTextAreaRows = 24;
inline constexpr int kCellSize = 8;
inline constexpr int kZoneWidth = 14;

class Screen {
 public:
  // Mode 0 with 80 columns, empty and black; reports every operation to
  // `observers`, the show's listeners, which must outlive it.
  explicit Screen(const Observers& observers);
  Screen();  // the same, watched by no one

  // Back to the state of a new screen, still reporting to the same listeners: a
  // show that starts again starts from here. The generation goes on counting.
  void reset();

  // Services used by the demonstrations.
  void ClearScreen();
  void SetMode(int mode);
  void SetWorldWindow(Single x1, Single y1, Single x2, Single y2);
  void SetColour(int colour);
  void PlotPoint(Single x, Single y);
  void DrawLine(Single x1, Single y1, Single x2, Single y2);
  void PrintText(std::string_view text, Separator separator);
  void PrintNumber(Single value, Separator separator);
  void PrintNumber(Double value, Separator separator);

  // What a display or a snapshot reads.
  int mode() const { return mode_; }
  int width() const { return width_; }    // picture width in pixels (8 x columns in mode 0)
  int height() const { return height_; }  // 200
  int columns() const { return columns_; }
  int colour() const { return colour_; }
  TextCursor cursor() const { return cursor_; }
  // Palette index of every pixel, row by row.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::uint8_t pixel(int column, int row) const { return pixels_[row * width_ + column]; }
  // The current mode's palette: entry n is the colour of colour number n, one entry
  // for each colour number of the mode.
  std::span<const Rgb> palette() const;
  Rgb rgb(int colourNumber) const;  // palette()[colourNumber], black outside it
  // The characters printed into text row `row` (1-based) since the last clear, a
  // space for every cell never printed into; `columns()` characters long.
  const std::string& textRow(int row) const { return text_[row - 1]; }
  // The colour each text cell was printed in (0 where never printed).
  const std::vector<std::uint8_t>& textColours(int row) const { return textColour_[row - 1]; }
  // Something was drawn or printed since the picture was last wiped.
  bool drawnSinceWipe() const { return drawnSinceWipe_; }
  // Counts every change of the picture or text, for displays that redraw on change.
  std::uint64_t generation() const { return generation_; }

  static ModeInfo modeInfo(int mode, int textColumns);

 private:
  // The implementation's state; see screen.cpp.
  void wipe(bool keepLastRow);
  void newLine();
  void putChar(char c);
  // Something new on the picture: a wipe has something to lose, displays redraw.
  void markDrawn();
  // One item of text laid out from the cursor, then its separator; observers told.
  void printItem(std::string_view text, Separator separator);
  template <class Event>
  void report(Event&& event) const {
    if (observers_) observers_->notify(event);
  }

  int mode_ = 0;
  int width_ = 640;
  int height_ = 200;
  int columns_ = 80;
  int colours_ = 16;
  int colour_ = 7;
  TextCursor cursor_;
  WorldMapping world_;  // no window in force: coordinates are pixels
  std::vector<std::uint8_t> pixels_;
  std::vector<std::string> text_;
  std::vector<std::vector<std::uint8_t>> textColour_;
  bool drawnSinceWipe_ = false;
  std::uint64_t generation_ = 0;
  const Observers* observers_ = nullptr;
};

}  // namespace mg
