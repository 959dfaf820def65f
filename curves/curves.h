// The demonstrations of curves/, each an entry procedure the show's list names
// (demos/demos.h).
#pragma once

#include "frame/show.h"

namespace mg {

void SphereGridDemo(Show& show);
void CirclePerpendicularDemo(Show& show);
void HilbertCurveDemo(Show& show);

}  // namespace mg
