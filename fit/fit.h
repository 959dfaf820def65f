// The demonstration of fit/, an entry procedure the show's list names
// (demos/demos.h).
#pragma once

#include "frame/show.h"

namespace mg {

void FivePointFitDemo(Show& show);

}  // namespace mg
