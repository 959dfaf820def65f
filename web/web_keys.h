// The keys of the page: the browser's key names (KeyboardEvent.key) turned into the
// requests that every display reports alike (frame/user_request.h). Full screen and
// saving a picture are the page's own business and never reach the show.
#pragma once

#include <string_view>

#include "frame/user_request.h"

namespace mg {

// The request of a key press; `repeat` is set for the presses a held key repeats.
UserRequest pageKeyRequest(std::string_view key, bool repeat);

// A modifier pressed on its own (Shift, Control, Alt, ...): not "any key" at the
// fault prompt.
bool isPageModifierKey(std::string_view key);

}  // namespace mg
