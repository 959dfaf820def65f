// Names and other text a user gave, as messages print them: one message is one line,
// whatever the name holds (a newline, a terminal's escape sequence), and the text
// can be pasted back into a shell.
#pragma once

#include <string>
#include <string_view>

namespace mg {

// `text` quoted as a shell reads it: 'text', or $'te\nxt' with every control
// character and every byte that is no UTF-8 written as an escape (\n, \t, \x1b).
std::string shellQuoted(std::string_view text);

// A file's name as it is when it holds only letters, digits and / . _ - + , : @ % = ~
// (and characters beyond ASCII), else shellQuoted().
std::string quotedName(std::string_view name);

// `text` with its control characters written as escapes, other characters as they
// are: for a message that holds text given by the user, quoted or not.
std::string withEscapedControls(std::string_view text);

}  // namespace mg
