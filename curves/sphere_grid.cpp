#include "frame/demos.h"

namespace mg {

void SphereGridDemo(Show& /*show*/) {}

}  // namespace mg
