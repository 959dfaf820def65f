// Everything a demonstration works with, and the values that pass from one
// demonstration to the next.
#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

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

  Single Pause(long count) { return pacer.Pause(count); }
};

}  // namespace mg
