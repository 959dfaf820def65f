// Transitional: the rig is tests/support/show_rig.h, in namespace mg::test. This
// name stays only until gif_recorder_test.cpp, its last user, includes that header;
// delete it then.
#pragma once

#include "tests/support/show_rig.h"

namespace mg::testing {
using test::ShowRig;
}  // namespace mg::testing
