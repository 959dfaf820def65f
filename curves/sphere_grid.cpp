// The dotted sphere: 31 latitude rings of 101 dots on the unit sphere, in an oblique
// projection that shows each ring as an ellipse, coloured by latitude.
#include <cstdint>
#include <unordered_map>

#include "curves/curves.h"

namespace mg {

namespace {

// Sines and cosines of the few angles the dots share (31 latitudes, 101 longitudes),
// each computed once: a result depends on the bits of its argument alone, so a
// remembered one is the same value.
class RememberedTrig {
 public:
  Ext Sin(Single radians) { return pairOf(radians).sine; }
  Ext Cos(Single radians) { return pairOf(radians).cosine; }

 private:
  struct Pair {
    Ext sine;
    Ext cosine;
  };

  const Pair& pairOf(Single radians) {
    const auto [place, isNew] = pairs_.try_emplace(ext_detail::bitCast<std::uint32_t>(radians));
    if (isNew) place->second = {mg::Sin(radians), mg::Cos(radians)};
    return place->second;
  }

  std::unordered_map<std::uint32_t, Pair> pairs_;
};

}  // namespace

void SphereGridDemo(Show& show) {
  Screen& screen = show.screen;
  RememberedTrig trig;

  // Screen y is the sphere's third coordinate plus K times its second, with
  // K = -1 + 2 / 3.141592654 as the heading prints it.
  constexpr Double K = -0.3633802277155439;

  screen.ClearScreen();
  screen.SetMode(7);
  screen.SetWorldWindow(-1.75f, 1.4f, 1.75f, -1.4f);
  screen.SetColour(15);
  screen.PrintText("x = SIN(m) * COS(N)", Separator::NewLine);
  screen.PrintText("Y = ((SIN(m)) * (((-1) + (2 / 3.141592654)) * ((SIN(N))))) + COS(m)",
                   Separator::NewLine);

  // Every counter value is a multiple of 0.5 and exact in Single: 31 rings of 101 dots.
  for (Single row = 0; row <= 15; row = asSingle(Ext(row) + 0.5f)) {
    screen.SetColour(RoundToInteger(Ext(row) / 1.5f));
    for (Single column = 0; column <= 50; column = asSingle(Ext(column) + 0.5f)) {
      const Single N = asSingle(Ext(column) * 2.0f * 0.06283185308);
      const Single m = asSingle(Ext(row) * 0.20943974f);
      const Single x = asSingle(trig.Sin(m) * trig.Cos(N));
      const Single Y = asSingle(trig.Sin(m) * trig.Sin(N) * K + trig.Cos(m));
      screen.PlotPoint(x, Y);
      show.Pause(1000);
    }
  }

  show.Pause(10000000);
}

}  // namespace mg
