/*
 * Fixes the running order of the show in a constant table that pairs each entry procedure with its
 * name.
 */
#include "demos/demos.h"

#include <iterator>

namespace mg {

namespace {

// The order must match the catalogue's numbers, and HilbertCurveDemo must precede LorenzDemo,
// which reads the pause counter it leaves.
constexpr DemoEntry kDemos[] = {
    {"RosslerDemo", RosslerDemo},
    {"SphereGridDemo", SphereGridDemo},
    {"CirclePerpendicularDemo", CirclePerpendicularDemo},
    {"HilbertCurveDemo", HilbertCurveDemo},
    {"FivePointFitDemo", FivePointFitDemo},
    {"LorenzDemo", LorenzDemo},
    {"MatrixEigenDemo", MatrixEigenDemo},
};

static_assert(std::size(kDemos) == kDemoCount);

}  // namespace

std::span<const DemoEntry> showDemos() { return kDemos; }

}  // namespace mg
