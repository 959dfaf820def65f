// The seven demonstrations, in the order the show runs them, and the show's list
// of them for DemoSequence.
#pragma once

#include <span>

#include "frame/sequence.h"
#include "frame/show.h"

namespace mg {

void RosslerDemo(Show& show);
void SphereGridDemo(Show& show);
void CirclePerpendicularDemo(Show& show);
void HilbertCurveDemo(Show& show);
void FivePointFitDemo(Show& show);
void LorenzDemo(Show& show);
void MatrixEigenDemo(Show& show);

// The seven, in the order of the show.
std::span<const DemoEntry> showDemos();

}  // namespace mg
