#include "frame/demos.h"

namespace mg {

void CirclePerpendicularDemo(Show& /*show*/) {}

}  // namespace mg
