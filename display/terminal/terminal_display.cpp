// Placeholder until the terminal display lands.
#include "display/terminal/terminal_display.h"

namespace mg {

std::unique_ptr<Display> openTerminalDisplay(const Screen&, std::string& whyNot) {
  whyNot = "this build has no terminal display";
  return nullptr;
}

}  // namespace mg
