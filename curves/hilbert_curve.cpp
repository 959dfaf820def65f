// Iterations 1 to 5 of the Hilbert curve over the square from -1 to 1. Each
// iteration is four scaled copies of the one before, one per quarter of the square,
// and every point is joined to the previous one as soon as it is computed.
#include <array>
#include <cstddef>
#include <optional>

#include "curves/curves.h"

namespace mg {
namespace {

// The point lists, iteration n in CurveXn / CurveYn. Indices 2 to 1 + 4^n hold the
// points in curve order; index 1 repeats index 2, so that the first segment of an
// iteration is a dot at its first point. Index 0 is never used. They keep their
// contents from one run to the next, like every variable of the show: they are
// the show's (ShowVariables), not the process's.
struct CurveArrays {
  std::array<Single, 26> CurveX1{};
  std::array<Single, 26> CurveY1{};
  std::array<Single, 139> CurveX2{};
  std::array<Single, 139> CurveY2{};
  std::array<Single, 259> CurveX3{};
  std::array<Single, 259> CurveY3{};
  std::array<Single, 1026> CurveX4{};
  std::array<Single, 1026> CurveY4{};
  std::array<Single, 1026> CurveX5{};
  std::array<Single, 1026> CurveY5{};
};

// Defined after the demonstration.
template <std::size_t Size>
Single& at(std::array<Single, Size>& array, Ext subscript);
template <std::size_t FromSize, std::size_t ToSize, class ColourRule, class PauseRule>
void buildAndDrawIteration(Show& show, std::array<Single, FromSize>& fromX,
                           std::array<Single, FromSize>& fromY, std::array<Single, ToSize>& toX,
                           std::array<Single, ToSize>& toY, Single points, ColourRule colourBefore,
                           PauseRule pauseAfter);

}  // namespace

void HilbertCurveDemo(Show& show) {
  Screen& screen = show.screen;
  Numerics& numerics = show.numerics;
  CurveArrays& curves = show.variables.of<CurveArrays>();
  // Every pause counts with this counter; LorenzDemo reads what the last one leaves.
  Single& pauseCounter = show.carry.pauseCounter;

  screen.ClearScreen();
  screen.SetMode(7);
  screen.SetWorldWindow(-1.05f, 1.05f, 1.05f, -1.05f);

  // Iteration 1: lower left, upper left, upper right, lower right.
  curves.CurveX1[1] = -0.5f;
  curves.CurveX1[2] = -0.5f;
  curves.CurveX1[3] = -0.5f;
  curves.CurveX1[4] = 0.5f;
  curves.CurveX1[5] = 0.5f;
  curves.CurveY1[1] = -0.5f;
  curves.CurveY1[2] = -0.5f;
  curves.CurveY1[3] = 0.5f;
  curves.CurveY1[4] = 0.5f;
  curves.CurveY1[5] = -0.5f;

  screen.ClearScreen();
  for (Single i = 2; i <= 5; i = asSingle(Ext(i) + 1.0f)) {
    screen.SetColour(RoundToInteger(i));
    screen.DrawLine(at(curves.CurveX1, Ext(i) - 1.0f), at(curves.CurveY1, Ext(i) - 1.0f),
                    at(curves.CurveX1, i), at(curves.CurveY1, i));
    pauseCounter = show.Pause(300000);
  }
  pauseCounter = show.Pause(300000);

  // Iteration 2: the first quarter keeps colour 5 from iteration 1.
  screen.ClearScreen();
  screen.PrintText("itration 2 to 17 by 4", Separator::NewLine);
  pauseCounter = show.Pause(300000);
  buildAndDrawIteration(
      show, curves.CurveX1, curves.CurveY1, curves.CurveX2, curves.CurveY2, 4,
      [](int quarter, Single i) -> std::optional<Ext> {
        switch (quarter) {
          case 1:
            return std::nullopt;
          case 2:
            return Ext(i);
          case 3:
            return Ext(i) - 5.0f;
          default:
            return Ext(i) - 10.0f;
        }
      },
      [](int /*quarter*/) { return 300000L; });
  pauseCounter = show.Pause(300000);

  // Iteration 3: colours stepped from the index, drawn without pauses.
  screen.ClearScreen();
  screen.PrintText("iteration 2 to 65 by 15", Separator::NewLine);
  pauseCounter = show.Pause(300000);
  buildAndDrawIteration(
      show, curves.CurveX2, curves.CurveY2, curves.CurveX3, curves.CurveY3, 16,
      [](int quarter, Single i) -> std::optional<Ext> {
        switch (quarter) {
          case 1:
            return Ext(i) / 2.0f;
          case 2:
            return Ext(i) / 2.0f - 8.0f;
          case 3:
            return Ext(i) / 4.0f - 7.0f;
          default:
            return Ext(i) / 5.0f - 8.0f;
        }
      },
      [](int /*quarter*/) { return 0L; });
  pauseCounter = show.Pause(300000);

  // Iterations 4 and 5: a random colour for every segment; only the last quarter
  // pauses.
  const auto randomColour = [&numerics](int /*quarter*/, Single /*i*/) -> std::optional<Ext> {
    return Ext(numerics.Rnd()) * 10.0f;
  };

  screen.ClearScreen();
  screen.PrintText("iteration 2 to 257 by 63", Separator::NewLine);
  pauseCounter = show.Pause(300000);
  buildAndDrawIteration(show, curves.CurveX3, curves.CurveY3, curves.CurveX4, curves.CurveY4, 64,
                        randomColour, [](int quarter) { return quarter == 4 ? 20L : 0L; });
  pauseCounter = show.Pause(300000);

  screen.ClearScreen();
  screen.PrintText("iteration 2 to 1025 by 255", Separator::NewLine);
  pauseCounter = show.Pause(300000);
  buildAndDrawIteration(show, curves.CurveX4, curves.CurveY4, curves.CurveX5, curves.CurveY5, 256,
                        randomColour, [](int quarter) { return quarter == 4 ? 2000L : 0L; });
  pauseCounter = show.Pause(1000000);
}

namespace {

// The element at a subscript rounded to the nearest integer; a subscript outside the
// array throws rather than reading or writing past it.
template <std::size_t Size>
Single& at(std::array<Single, Size>& array, Ext subscript) {
  return array.at(static_cast<std::size_t>(RoundToInteger(subscript)));
}

// Builds iteration n into (toX, toY) from iteration n - 1 in (fromX, fromY), which has
// `points` points, drawing each segment as soon as its end point is known.
// `colourBefore(quarter, i)` gives the colour to set before segment i, if any;
// `pauseAfter(quarter)` the pause after it, 0 for none.
template <std::size_t FromSize, std::size_t ToSize, class ColourRule, class PauseRule>
void buildAndDrawIteration(Show& show, std::array<Single, FromSize>& fromX,
                           std::array<Single, FromSize>& fromY, std::array<Single, ToSize>& toX,
                           std::array<Single, ToSize>& toY, Single points, ColourRule colourBefore,
                           PauseRule pauseAfter) {
  Screen& screen = show.screen;
  for (int quarter = 1; quarter <= 4; ++quarter) {
    // Quarter k fills i = 2 + (k - 1) P to 1 + k P from points 2 to 1 + P.
    const Ext shift = Ext(quarter - 1) * points;
    const Single first = asSingle(Ext(2.0f) + shift);
    const Single last = asSingle(Ext(1.0f) + shift + points);
    for (Single i = first; i <= last; i = asSingle(Ext(i) + 1.0f)) {
      if (const std::optional<Ext> colour = colourBefore(quarter, i)) {
        screen.SetColour(RoundToInteger(*colour));
      }
      const Single x = at(fromX, Ext(i) - shift);
      const Single y = at(fromY, Ext(i) - shift);
      Single& newX = at(toX, i);
      Single& newY = at(toY, i);
      switch (quarter) {
        case 1:  // lower left, mirrored in the diagonal y = x
          newX = asSingle(Ext(y) / 2.0f - 0.5f);
          newY = asSingle(Ext(x) / 2.0f - 0.5f);
          break;
        case 2:  // upper left
          newX = asSingle(Ext(x) / 2.0f - 0.5f);
          newY = asSingle(Ext(y) / 2.0f + 0.5f);
          break;
        case 3:  // upper right
          newX = asSingle(Ext(x) / 2.0f + 0.5f);
          newY = asSingle(Ext(y) / 2.0f + 0.5f);
          break;
        default:  // lower right, mirrored in the diagonal y = -x
          newX = asSingle(-Ext(y) / 2.0f + 0.5f);
          newY = asSingle(-Ext(x) / 2.0f - 0.5f);
          break;
      }
      toX[1] = toX[2];
      toY[1] = toY[2];
      screen.DrawLine(at(toX, Ext(i) - 1.0f), at(toY, Ext(i) - 1.0f), at(toX, i), at(toY, i));
      if (const long count = pauseAfter(quarter); count > 0) {
        show.carry.pauseCounter = show.Pause(count);
      }
    }
  }
}

}  // namespace

}  // namespace mg
