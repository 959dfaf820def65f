// The demonstrations of attractors/, each an entry procedure the show's list names
// (demos/demos.h).
#pragma once

#include "frame/show.h"

namespace mg {

void RosslerDemo(Show& show);
void LorenzDemo(Show& show);

}  // namespace mg
