// The dotted sphere: 31 latitude rings of 101 dots on the unit sphere, in an oblique
// projection that shows each ring as an ellipse, coloured by latitude.
#include "demos/demos.h"

namespace mg {

void SphereGridDemo(Show& show) {
  Screen& screen = show.screen;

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
      const Single x = asSingle(Sin(m) * Cos(N));
      const Single Y = asSingle(Sin(m) * Sin(N) * K + Cos(m));
      screen.PlotPoint(x, Y);
      show.Pause(1000);
    }
  }

  show.Pause(10000000);
}

}  // namespace mg
