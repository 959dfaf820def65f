#include "frame/demos.h"

namespace mg {

void RosslerDemo(Show& /*show*/) {}

}  // namespace mg
