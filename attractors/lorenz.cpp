// The Lorenz attractor, integrated by fixed Euler steps with x and the step count
// in Double and the rest in Single, plotted one point per step in a random colour.
#include "attractors/attractors.h"

namespace mg {

void LorenzDemo(Show& show) {
  Screen& screen = show.screen;
  Numerics& numerics = show.numerics;

  screen.ClearScreen();
  screen.SetMode(7);
  screen.SetWorldWindow(-20, 50, 20, -25);
  screen.PrintText("D1 = 10 * (Y - x)", Separator::NewLine);
  screen.PrintText("D2 = 28 * x - x * Z", Separator::NewLine);
  screen.PrintText("D3 = x * Y - (8 / 3) * Z", Separator::NewLine);

  const Single Span = 100;
  Double x = 5;
  Single Y = 5, Z = 5;
  const Double Steps = 19000;
  constexpr Single eightThirds = 8.0f / 3.0f;  // 2.6666667461395264
  // The pause counter that HilbertCurveDemo left at 1000001: positive, so every
  // draw advances the generator.
  const Single rndArgument = show.carry.pauseCounter;

  for (Single Start = 1; Start <= 2; Start = asSingle(Ext(Start) + Span)) {
    const Single TimeLimit = asSingle(Ext(Start) + Span);
    const Single TimeStep = asSingle(Ext(Span) / Steps);
    for (Single Time = Start; Time <= TimeLimit; Time = asSingle(Ext(Time) + TimeStep)) {
      screen.SetColour(RoundToInteger(Ext(numerics.Rnd(rndArgument)) * 10.0f));

      const Single D1 = asSingle((Ext(Y) - x) * 10.0);
      const Single D2 = asSingle(Ext(28.0) * x - Ext(Z) * x);
      const Single D3 = asSingle(Ext(Y) * x - Ext(eightThirds) * Z);

      x = asDouble(Ext(D1) * Span / Steps + x);
      Y = asSingle(Ext(Y) + Ext(D2) * Span / Steps);
      Z = asSingle(Ext(Z) + Ext(D3) * Span / Steps);

      screen.PlotPoint(asSingle(x), Y);
      show.Pause(1000);
    }
  }
}

}  // namespace mg
