#include "web/web_keys.h"

#include <algorithm>
#include <array>

namespace mg {

namespace {

// The character a key types, as requestForKey names keys; 0 for keys it does not know.
char typedCharacter(std::string_view key) {
  if (key.size() == 1) return key[0];
  if (key == "Escape" || key == "Esc") return '\x1b';
  if (key == "Spacebar") return ' ';
  if (key == "Pause") return 'p';
  if (key == "\xE2\x88\x92") return '-';  // the minus sign some layouts type
  return 0;
}

// The request of a key that moves in the show and types no character.
UserRequest moveRequest(std::string_view key) {
  if (key == "ArrowRight" || key == "Right") return requestForMoveKey(MoveKey::Right);
  if (key == "ArrowLeft" || key == "Left") return requestForMoveKey(MoveKey::Left);
  if (key == "Home") return requestForMoveKey(MoveKey::Home);
  return UserRequest::None;
}

}  // namespace

UserRequest pageKeyRequest(std::string_view key, bool repeat) {
  UserRequest request = requestForKey(typedCharacter(key));
  if (request == UserRequest::None) request = moveRequest(key);
  return repeat && !repeatsWhenHeld(request) ? UserRequest::None : request;
}

bool isPageModifierKey(std::string_view key) {
  constexpr std::array<std::string_view, 12> kModifiers = {
      "Shift", "Control", "Alt",      "AltGraph", "Meta", "OS",
      "Super", "Hyper",   "CapsLock", "NumLock",  "Fn",   "ScrollLock"};
  return key.empty() || std::find(kModifiers.begin(), kModifiers.end(), key) != kModifiers.end();
}

}  // namespace mg
