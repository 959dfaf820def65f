#include "frame/demos.h"

namespace mg {

void LorenzDemo(Show& /*show*/) {}

}  // namespace mg
