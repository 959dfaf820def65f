// Everything a demonstration works with, and the values that pass from one
// demonstration to the next.
#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "numbers/arith.h"
#include "numbers/numerics.h"
#include "screen/observer.h"
#include "screen/screen.h"

namespace mg {

class Pacer;

// How the demonstrations are written, so that each reads beside the formulas it
// computes:
// - Every formula starts from an `Ext` and is evaluated left to right in extended
//   precision; it is rounded only where it is stored, by asSingle or asDouble into a
//   variable of that type (numbers/arith.h).
// - A constant's suffix gives its precision: 0.2f is the Single 0.2
//   (0.20000000298023224), 0.2 the Double; a Single value held as a Double is written
//   out in full (0.05000000074505806).
// - Names the show itself uses keep the case it gives them: the variables of its
//   formulas (x, Y, m, an, D1, Span, TimeStep, FitMatrix), the demonstrations and
//   their named steps (RosslerDemo, Det4, Det3, MinorValue, QrIteration, CubicRefit)
//   and the services (SetMode, PlotPoint, Rnd). Every other variable and function is
//   camelCase, so a PascalCase name in a formula is one to look up in the show.
// - Matrices are addressed from 1, m(row, column), as the formulas write them
//   (screen/matrix.h).
// - A file begins with its entry procedure; the helpers follow it.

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

// Variables of the demonstrations that keep their contents from one run to the
// next, like every variable of the show: each kind is made zeroed the first time
// a demonstration asks for it, and then lasts as long as the show, through every
// round and every replay. They belong to one show: two shows in one process do not
// share them.
class ShowVariables {
 public:
  template <class Variables>
  Variables& of() {
    std::unique_ptr<Slot>& slot = slots_[std::type_index(typeid(Variables))];
    if (!slot) slot = std::make_unique<Held<Variables>>();
    return static_cast<Held<Variables>&>(*slot).variables;
  }

 private:
  struct Slot {
    virtual ~Slot() = default;
  };
  template <class Variables>
  struct Held : Slot {
    Variables variables{};
  };
  std::unordered_map<std::type_index, std::unique_ptr<Slot>> slots_;
};

struct Show {
  // The show's listeners: the screen reports its operations to them, the pacer its
  // pauses, and the sequence the start of each demonstration, the end and a fault.
  const Observers& observers;
  Screen& screen;
  Numerics& numerics;
  Pacer& pacer;
  Carryover& carry;
  ShowVariables& variables;

  // The pacer's pause (Pacer::Pause): all a demonstration sees of the pacing.
  Single Pause(long count);
};

}  // namespace mg
