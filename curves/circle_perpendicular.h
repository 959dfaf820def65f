// The circle demonstration's second half, from the moment the random generator enters
// it: the angle taken from the generator, its printed value and the formula, and the
// two dotted lines. CirclePerpendicularDemo runs it right after the circle; it is
// reachable on its own so that every state a reseed can leave can be tried without
// redrawing the circle each time.
#pragma once

#include "frame/show.h"

namespace mg {

void drawAngleAndLines(Show& show);

}  // namespace mg
