// Everything a demonstration works with, and the values that pass from one
// demonstration to the next.
#pragma once

#include "frame/arith.h"
#include "frame/numerics.h"
#include "frame/observer.h"
#include "frame/pause.h"
#include "frame/screen.h"

namespace mg {

// Variables that one demonstration reads before it assigns them, so they still hold
// what an earlier one left there.
struct Carryover {
  // The circle's angle in degrees: nothing assigns it before CirclePerpendicularDemo
  // reads it, so it is still zero there.
  Single degrees = 0;
  // The pause counter of HilbertCurveDemo, 1000001 after its last pause; LorenzDemo
  // passes it to Rnd.
  Single pauseCounter = 0;
};

struct Show {
  // The show's listeners: the screen reports its operations to them, the pacer its
  // pauses, and the sequence the start of each demonstration, the end and a fault.
  const Observers& observers;
  Screen& screen;
  Numerics& numerics;
  Pacer& pacer;
  Carryover& carry;

  Single Pause(long count) { return pacer.Pause(count); }
};

}  // namespace mg
