#include "outputs/quoted_name.h"

#include <cstdint>

namespace mg {

namespace {

// The length of the UTF-8 character that starts at `text[i]`, or 0 when the bytes
// there are no character: a stray byte, a sequence cut short or too long, a
// surrogate. C1 control characters (U+0080 to U+009F) count as no character: a
// terminal may take them for controls.
std::size_t characterLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF) return 0;
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  if (code <= 0x9F) return 0;  // C1
  return length;
}

bool isControl(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// The escape of one byte that cannot be written as it is.
std::string escape(std::uint8_t byte) {
  switch (byte) {
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    default: {
      constexpr char kDigits[] = "0123456789abcdef";
      return {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
    }
  }
}

// Runs `each` over `text`'s characters and bytes: `each(piece, plain)`, plain false
// for a control character or a byte that is no UTF-8.
template <class Each>
void forEachPiece(std::string_view text, Each each) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    const std::size_t length = byte < 0x80 ? (isControl(byte) ? 0 : 1) : characterLength(text, i);
    if (length == 0) {
      each(text.substr(i, 1), false);
      ++i;
    } else {
      each(text.substr(i, length), true);
      i += length;
    }
  }
}

bool needsEscapes(std::string_view text) {
  bool escapes = false;
  forEachPiece(text, [&](std::string_view, bool plain) { escapes = escapes || !plain; });
  return escapes;
}

bool isPlainNameCharacter(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  if (byte >= 0x80) return true;  // beyond ASCII: checked as UTF-8 apart
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("/._-+,:@%=~").find(c) != std::string_view::npos;
}

}  // namespace

std::string shellQuoted(std::string_view text) {
  if (!needsEscapes(text)) {
    std::string out(1, '\'');
    for (const char c : text) {
      if (c == '\'') {
        out.append("'\\''");
      } else {
        out += c;
      }
    }
    out += '\'';
    return out;
  }
  std::string out("$'");
  forEachPiece(text, [&](std::string_view piece, bool plain) {
    if (!plain) {
      out += escape(static_cast<std::uint8_t>(piece[0]));
    } else {
      if (piece == "'" || piece == "\\") out += '\\';
      out += piece;
    }
  });
  out += '\'';
  return out;
}

std::string quotedName(std::string_view name) {
  bool plain = !name.empty() && !needsEscapes(name);
  for (const char c : name) plain = plain && isPlainNameCharacter(c);
  return plain ? std::string(name) : shellQuoted(name);
}

std::string withEscapedControls(std::string_view text) {
  std::string out;
  forEachPiece(text, [&](std::string_view piece, bool plain) {
    out += plain ? std::string(piece) : escape(static_cast<std::uint8_t>(piece[0]));
  });
  return out;
}

}  // namespace mg
