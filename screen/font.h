// The program's 8 x 8 font: the glyph that fills a text cell for each printable
// ASCII character.
#pragma once

#include <array>
#include <cstdint>

namespace mg {

// The 8 x 8 glyph of a printable ASCII character: eight rows, bit 7 the leftmost
// pixel. Characters outside 32..126 show as a blank cell.
const std::array<std::uint8_t, 8>& glyph(char c);

}  // namespace mg
