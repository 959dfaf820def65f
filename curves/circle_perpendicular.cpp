// The circle of radius 10, a line through the origin at a random angle, and the
// perpendicular to it that touches the circle. Everything is drawn as single points
// in the colour that mode 1 starts with.
#include "curves/circle_perpendicular.h"

#include "curves/curves.h"

namespace mg {

void CirclePerpendicularDemo(Show& show) {
  Screen& screen = show.screen;
  Numerics& numerics = show.numerics;

  screen.ClearScreen();
  screen.SetMode(1);
  screen.SetWorldWindow(-22, 15, 22, -15);
  screen.ClearScreen();
  numerics.Randomize(asDouble(Ext(numerics.Timer()) / 100.0f));

  // The Single step 0.1 drifts the control: 200 passes, the last at 9.9000034, so
  // x = 10 is never drawn.
  for (Single x = -10; x <= 10; x = asSingle(Ext(x) + 0.1f)) {
    Single Y = asSingle(Power(Ext(100.0f) - Power(x, 2.0f), 0.5f));
    screen.PlotPoint(x, Y);
    Y = asSingle(-Power(Ext(100.0f) - Power(x, 2.0f), 0.5f));
    screen.PlotPoint(x, Y);
  }

  drawAngleAndLines(show);
  show.Pause(10000000);
}

void drawAngleAndLines(Show& show) {
  Screen& screen = show.screen;
  // Nothing assigns the angle before this point, so it is still zero when it is handed
  // to Rnd: Rnd(0) returns the value the reseeding has just set, without advancing.
  Single& degrees = show.carry.degrees;

  degrees = show.numerics.Rnd(degrees);
  degrees = asSingle(Ext(300.0f) * degrees);
  screen.PrintText("degrees =", Separator::Zone);
  screen.PrintNumber(degrees, Separator::NewLine);
  screen.PrintText("perpendicular = (-b / TAN(an)) + (10 * (1 / (COS((3.14159265 / 2) - (an)))))",
                   Separator::NewLine);
  const Single an = asSingle(Ext(degrees) * 0.017453292500000002);

  // 260 passes, the last at 12.900027.
  for (Single b = -13; b <= 13; b = asSingle(Ext(b) + 0.1f)) {
    const Single lineOrdinate = asSingle(Tan(an) * b);
    screen.PlotPoint(b, lineOrdinate);
    const Single perpendicular =
        asSingle(-Ext(b) / Tan(an) + Ext(10.0) / Cos(Ext(1.570796325) - an));
    screen.PlotPoint(b, perpendicular);
  }
}

}  // namespace mg
