// Placeholder: the screen model is being written.
#include "frame/screen.h"

namespace mg {

const std::array<std::uint8_t, 8>& glyph(char) {
  static const std::array<std::uint8_t, 8> blank{};
  return blank;
}

Screen::Screen()
    : pixels_(640 * 200),
      text_(kTextRows, std::string(80, ' ')),
      textColour_(kTextRows, std::vector<std::uint8_t>(80)) {}
void Screen::ClearScreen() {}
void Screen::SetMode(int) {}
void Screen::SetWorldWindow(Single, Single, Single, Single) {}
void Screen::SetColour(int) {}
void Screen::PlotPoint(Single, Single) {}
void Screen::DrawLine(Single, Single, Single, Single) {}
void Screen::PrintText(std::string_view, Separator) {}
void Screen::PrintNumber(Single, Separator) {}
void Screen::PrintNumber(Double, Separator) {}
Rgb Screen::rgb(int) const { return {}; }
ModeInfo Screen::modeInfo(int, int) { return {640, 200, 16, 80, 7}; }

}  // namespace mg
