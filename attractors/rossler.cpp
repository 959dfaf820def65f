// The Rössler attractor, integrated by fixed Euler steps in Single precision and
// plotted one point per step in a random colour.
#include "attractors/attractors.h"

namespace mg {

void RosslerDemo(Show& show) {
  Screen& screen = show.screen;
  Numerics& numerics = show.numerics;

  screen.ClearScreen();
  screen.SetMode(7);
  screen.SetWorldWindow(-20, 35, 20, -20);
  screen.PrintText("D1 = -Y - Z", Separator::NewLine);
  screen.PrintText("D2 = x + Y / 5", Separator::NewLine);
  screen.PrintText("D3 = 1 / 5 + Z * (x - 5.7)", Separator::NewLine);

  const Single Span = 550;
  Single x = 0, Y = 0, Z = 0;
  const Single Steps = 20000;

  // Start goes from 1 to 551, already past 200, so this body runs once. Inside it Time climbs from
  // 1 towards 551 in steps of 550 / 20000 = 0.0275.
  for (Single Start = 1; Start <= 200; Start = asSingle(Ext(Start) + Span)) {
    const Single TimeLimit = asSingle(Ext(Start) + Span);
    const Single TimeStep = asSingle(Ext(Span) / Steps);
    for (Single Time = Start; Time <= TimeLimit; Time = asSingle(Ext(Time) + TimeStep)) {
      screen.SetColour(RoundToInteger(Ext(numerics.Rnd(1)) * 10.0f));

      // All three slopes are taken from the old point before any coordinate moves. At the origin
      // D1 and D2 are zero and D3 is 0.2, so the first step lifts Z to 0.2 * 0.0275 = 0.0055 and
      // the curve can leave its start.
      const Single D1 = asSingle(-Ext(Y) - Z);
      const Single D2 = asSingle(Ext(Y) / 5.0f + x);
      const Single D3 = asSingle((Ext(x) + (-5.7f)) * Z + 0.2f);

      x = asSingle(Ext(D1) * Span / Steps + x);
      Y = asSingle(Ext(D2) * Span / Steps + Y);
      Z = asSingle(Ext(D3) * Span / Steps + Z);

      screen.PlotPoint(x, asSingle(Ext(Y) + Z));
      show.Pause(1000);
    }
  }
}

}  // namespace mg
