#include "frame/demos.h"

namespace mg {

void FivePointFitDemo(Show& /*show*/) {}

}  // namespace mg
