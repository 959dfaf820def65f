#include "frame/demos.h"

namespace mg {

void MatrixEigenDemo(Show& /*show*/) {}

}  // namespace mg
