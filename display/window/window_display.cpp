// Placeholder until the window lands.
#include "display/window/window_display.h"

namespace mg {

std::unique_ptr<Display> openWindowDisplay(const Screen&, const WindowSettings&,
                                           std::string& whyNot) {
  whyNot = "this build has no window display";
  return nullptr;
}

}  // namespace mg
