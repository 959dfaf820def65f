// The program's faults, matched: a call that must raise a Fault with exactly a
// given message.
//
//   EXPECT_THAT([&] { screen.SetMode(3); }, FaultsWith(kIllegalFunctionCall));
#pragma once

#include <gmock/gmock.h>

#include "numbers/arith.h"

namespace mg::test {

inline auto FaultsWith(const char* message) {
  return ::testing::ThrowsMessage<Fault>(::testing::StrEq(message));
}

}  // namespace mg::test
