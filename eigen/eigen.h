// The demonstration of eigen/, an entry procedure the show's list names
// (demos/demos.h).
#pragma once

#include "frame/show.h"

namespace mg {

void MatrixEigenDemo(Show& show);

}  // namespace mg
