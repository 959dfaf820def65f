#include "frame/demos.h"

namespace mg {

void HilbertCurveDemo(Show& /*show*/) {}

}  // namespace mg
