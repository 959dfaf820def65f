// The show's list of its seven demonstrations, in the order it runs them, for
// DemoSequence; each folder of demonstrations declares its own.
#pragma once

#include <span>

#include "attractors/attractors.h"
#include "curves/curves.h"
#include "eigen/eigen.h"
#include "fit/fit.h"
#include "frame/sequence.h"

namespace mg {

// The seven, in the order of the show.
inline constexpr int kDemoCount = 7;
std::span<const DemoEntry> showDemos();

}  // namespace mg
