/*
 * Keeps what the program tells people about its demonstrations in one constant table, and answers
 * lookups on it. Typed text goes through demoNumberFor to become a number, and demoInfo turns such
 * a number into its entry. The message listing the accepted words is built from the same table, so
 * it follows any change of name. Nothing here is modified at run time, and no call depends on an
 * earlier one.
 */
#include "demos/catalogue.h"

#include <iterator>

#include "demos/demos.h"

namespace mg {

namespace {

// Entry i must carry the number i + 1, because demoInfo goes by position while demoNumberFor
// returns the stored number. Figures in the texts repeat what the demonstrations compute and must
// change with them: SphereGridDemo steps its rows from 0 to 15 by 0.5, giving 31 rings, and 31 *
// 101 = 3131 dots. Its rows 0 and 0.5, divided by 1.5, both round to colour 0.
constexpr DemoInfo kCatalogue[] = {
    {1, "rossler", "The R\u00f6ssler attractor",
     "The three equations dx/dt = \u2212y \u2212 z, dy/dt = x + y/5, dz/dt = 1/5 + z(x \u2212 5.7) "
     "are followed from the origin by 20001 small Euler steps, and every new state is plotted "
     "as a dot at (x, y + z). Watch the path wind outwards in a flat spiral, then leap up and "
     "fold back into the middle, again and again. The dot colours are random, but the "
     "generator starts from the same seed in every run, so this picture never changes."},
    {2, "sphere", "A sphere of dots",
     "A unit sphere is covered with 31 rings of latitude of 101 dots each, 3131 dots in all, "
     "seen obliquely so that every ring shows as an ellipse. The rings are coloured by "
     "latitude; the two around the top pole are drawn in the background colour, so the pole "
     "itself stays dark. Nothing here is random: the figure is the same in every run."},
    {3, "circle", "A circle and its tangent",
     "A circle of radius 10 is plotted point by point from y = \u00b1\u221a(100 \u2212 x\u00b2). "
     "Then come a dotted line through the centre at a random angle, and the line "
     "perpendicular to it at distance 10 from the centre, which touches the circle where the "
     "first line crosses it. The angle, printed in degrees between 0 and 300, comes from the "
     "clock: the random generator is reseeded from the time of day first."},
    {4, "hilbert", "The Hilbert curve",
     "The first five stages of the Hilbert curve, a path through the centres of a 2\u207f "
     "\u00d7 2\u207f grid of cells that visits each cell once, one stage to a screen: 4, 16, "
     "64, 256 and 1024 points. Each stage is made of four half-size copies of the one before, "
     "two of them mirrored, and is drawn as it is computed, so the curve is seen growing. The "
     "colours of the last two stages are random, from the generator the circle reseeded from "
     "the clock."},
    {5, "fit", "Five-point polynomial fit",
     "Five points at x = 1, 2, 3, 4, 5 get random heights between 0 and 10, and the polynomial "
     "of degree 4 that fits them best by least squares is found by solving the 5 \u00d7 5 "
     "normal equations with cofactors. With as many coefficients as points the fit is exact: "
     "the curve passes through all five points, up to rounding, and its equation is printed. "
     "The heights come from the clock: the generator is reseeded from the time of day."},
    {6, "lorenz", "The Lorenz attractor",
     "The equations dx/dt = 10(y \u2212 x), dy/dt = 28x \u2212 xz, dz/dt = xy \u2212 (8/3)z are "
     "followed from (5, 5, 5) by 18998 small Euler steps, and every new state is plotted as a "
     "dot at (x, y). Watch the path circle one wing, then switch to the other at irregular "
     "times. The shape is the same in every run; only the dots' random colours follow from "
     "the clock, through the generator the fit reseeded."},
    {7, "matrix", "Eigenvalues of a random matrix",
     "A 3 \u00d7 3 matrix A with random entries between 0 and 10 is printed, with estimates of "
     "its eigenvalues from a shifted QR-type iteration and of an eigenvector for each. Then its "
     "characteristic polynomial det(A \u2212 xI) is plotted, sampled at five points and "
     "refitted as a cubic by least squares: being a cubic itself, the refit lies on the first "
     "curve. The entries come from the clock: the generator is reseeded from the time of day."},
};

// Stops the build if an entry is added or dropped without changing kDemoCount. It compares the
// count only, not the order or the numbers.
static_assert(std::size(kCatalogue) == kDemoCount);

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const DemoInfo> demoCatalogue() { return kCatalogue; }

// Number 1 reads index 0 and number 7 index 6. The index is not checked, so the caller must pass a
// number in that range.
const DemoInfo& demoInfo(int number) { return kCatalogue[number - 1]; }

// The match is exact and case-sensitive: "5" and "fit" both give 5, while "05", "Fit" and empty
// text give nothing.
std::optional<int> demoNumberFor(std::string_view text) {
  for (const DemoInfo& demo : kCatalogue)
    if (text == demo.name || text == std::to_string(demo.number)) return demo.number;
  return std::nullopt;
}

std::string acceptedDemoNames() {
  std::string text = "1 to " + std::to_string(kDemoCount) + " or ";
  for (const DemoInfo& demo : kCatalogue) {
    // The entry numbered 1 comes first and follows "or " directly, so it takes no comma.
    if (demo.number > 1) text += ", ";
    text += demo.name;
  }
  return text;
}

}  // namespace mg
