// The seven demonstrations, in the order the show runs them.
#pragma once

#include "frame/show.h"

namespace mg {

void RosslerDemo(Show& show);
void SphereGridDemo(Show& show);
void CirclePerpendicularDemo(Show& show);
void HilbertCurveDemo(Show& show);
void FivePointFitDemo(Show& show);
void LorenzDemo(Show& show);
void MatrixEigenDemo(Show& show);

}  // namespace mg
