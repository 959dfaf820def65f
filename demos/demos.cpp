#include "demos/demos.h"

namespace mg {

namespace {

constexpr DemoEntry kDemos[] = {
    {"RosslerDemo", RosslerDemo},
    {"SphereGridDemo", SphereGridDemo},
    {"CirclePerpendicularDemo", CirclePerpendicularDemo},
    {"HilbertCurveDemo", HilbertCurveDemo},
    {"FivePointFitDemo", FivePointFitDemo},
    {"LorenzDemo", LorenzDemo},
    {"MatrixEigenDemo", MatrixEigenDemo},
};

}  // namespace

std::span<const DemoEntry> showDemos() { return kDemos; }

}  // namespace mg
