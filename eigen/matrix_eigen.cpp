// MatrixEigenDemo: a random 3 x 3 matrix, its eigenvalues and eigenvectors in text
// mode, then its characteristic polynomial plotted and refitted as a cubic.
#include "eigen/matrix_eigen.h"

#include "eigen/eigen.h"

namespace mg {

namespace {

void printRow(Screen& screen, Double first, Double second, Double third);

}  // namespace

// Everything shown derives from the one matrix `a`: the eigenvalues feed the eigenvectors, while
// both curves come from CharPoly, the second through five samples and a refit.
void MatrixEigenDemo(Show& show) {
  Screen& screen = show.screen;
  Numerics& numerics = show.numerics;

  // Heading, in graphics mode 7.
  screen.ClearScreen();
  screen.SetMode(7);
  screen.SetColour(7);
  screen.SetWorldWindow(-1000, 1000, 1000, -1000);
  screen.PrintText("THIS PROGRAM TAKES A RANDOM 3 X 3 MATRIX AND CALCULATES", Separator::NewLine);
  screen.PrintText("THE EIGENVALUES AND EIGENVECTORS FOR THE MATRIX. IT THEN", Separator::NewLine);
  screen.PrintText("PLOTS ON A GRAPH THE CHARACTERISTIC   ", Separator::NewLine);
  screen.PrintText("EQUATION. THEN IT", Separator::NewLine);
  screen.PrintText("TAKES SAMPLES AND REPLOTS AN EQUATION IN TERMS OF X OVER THE",
                   Separator::NewLine);
  screen.PrintText("CHARACTERISTIC PLOT.", Separator::NewLine);
  show.Pause(3000000);
  // Seeding must come before drawMatrix, whose entries follow from it. A timer reading of 500
  // gives the seed 400.
  numerics.Randomize(asDouble(Ext(numerics.Timer()) + (-100.0f)));

  // Through mode 2 to text mode, so that mode 0 comes up with 80 columns.
  screen.SetMode(2);
  screen.SetMode(0);
  screen.PrintText("matrix is", Separator::NewLine);
  const Matrix3 a = drawMatrix(numerics);
  printRow(screen, a(1, 1), a(1, 2), a(1, 3));
  printRow(screen, a(2, 1), a(2, 2), a(2, 3));
  printRow(screen, a(3, 1), a(3, 2), a(3, 3));
  show.Pause(100000);

  const QrResult eigenvalues = QrIteration(a);
  screen.PrintText("eigenvalues are", Separator::NewLine);
  printRow(screen, eigenvalues.lambda1, eigenvalues.lambda2, eigenvalues.lambda3);
  show.Pause(2000000);

  screen.PrintText("eigenvectors are", Separator::NewLine);
  const EigenvectorTable table = eigenvectorsOf(a, eigenvalues);
  const auto& t = table.t;
  screen.PrintText("EIGENVECTORS BY COLUMN AND EIGENVALUE", Separator::NewLine);
  // The table holds one vector after another, so a printed row takes every third entry and each
  // eigenvector reads downwards: t[1], t[2], t[3] form the first column.
  printRow(screen, t[1], t[4], t[7]);
  printRow(screen, t[2], t[5], t[8]);
  printRow(screen, t[3], t[6], t[9]);
  show.Pause(5000000);

  // The characteristic polynomial over x from -25 to just below 25.
  screen.ClearScreen();
  screen.SetMode(7);
  screen.SetColour(7);
  screen.SetWorldWindow(-20, 35, 20, -20);
  // The step lies slightly above 0.2, so the excess adds up: the 250th point is near 24.8000007,
  // and the next x, near 25.0000007, ends the loop.
  for (Double x = -25; x <= 25.0; x = asDouble(Ext(x) + 0.20000000298023224)) {
    const Double p = CharPoly(a, x);
    screen.PlotPoint(asSingle(x), asSingle(p));
  }
  screen.DrawLine(0, 1000, 0, -1000);
  screen.DrawLine(-100, 0, 100, 0);
  show.Pause(2000);
  show.Pause(1000);

  // The cubic refitted from five samples, drawn over the first curve in random colours.
  const CubicFit fit = CubicRefit(sampleCharPoly(a));
  for (Double u = -25; u <= 25.0; u = asDouble(Ext(u) + 0.05000000074505806)) {
    const Single r = numerics.Rnd();
    // Each dot uses up one random value. A draw of 0.26 gives 2.6 and so colour 3.
    screen.SetColour(RoundToInteger(Ext(r) * 10.0f));
    const Double v =
        asDouble(Power(u, 3.0) * fit.c3 + Power(u, 2.0) * fit.c2 + Ext(fit.c1) * u + fit.c0);
    screen.PlotPoint(asSingle(u), asSingle(v));
  }

  // The loop leaves the last random colour set, so the text needs its own.
  screen.SetColour(7);
  // The determinant of A - xI is itself a cubic with leading coefficient -1, so c3 should come out
  // close to -1 and c2 close to the sum of A's diagonal, apart from rounding.
  screen.PrintNumber(fit.c3, Separator::Zone);
  screen.PrintText("x^3+", Separator::Zone);
  screen.PrintNumber(fit.c2, Separator::Semicolon);
  screen.PrintText("x^2+", Separator::Semicolon);
  screen.PrintNumber(fit.c1, Separator::Semicolon);
  screen.PrintText("x+", Separator::Semicolon);
  screen.PrintNumber(fit.c0, Separator::NewLine);
  screen.PrintText("again", Separator::Zone);
  // The nine entries are printed row by row in one run; the last stands apart because it ends the
  // line.
  for (Double entry : {a(1, 1), a(1, 2), a(1, 3), a(2, 1), a(2, 2), a(2, 3), a(3, 1), a(3, 2)})
    screen.PrintNumber(entry, Separator::Zone);
  screen.PrintNumber(a(3, 3), Separator::NewLine);
}

Matrix3 drawMatrix(Numerics& numerics) {
  // Each call takes the next random value, so the order of the assignments below decides which
  // entry gets which draw.
  auto draw = [&] { return asDouble(Ext(numerics.Rnd()) * 10.0f); };
  Matrix3 a;
  a(1, 1) = draw();
  a(2, 1) = draw();
  a(3, 1) = draw();
  a(1, 2) = draw();
  a(2, 2) = draw();
  a(3, 2) = draw();
  a(1, 3) = draw();
  a(2, 3) = draw();
  a(3, 3) = draw();
  return a;
}

EigenvectorTable eigenvectorsOf(const Matrix3& a, const QrResult& eigenvalues) {
  EigenvectorTable table;
  // The calls fill the table through its running index f, which goes from 0 to 3, 6 and 9. Their
  // order therefore decides which slots belong to which eigenvalue.
  appendEigenvector(table, a, eigenvalues.lambda1);
  appendEigenvector(table, a, eigenvalues.lambda2);
  appendEigenvector(table, a, eigenvalues.lambda3);
  return table;
}

std::array<Double, 6> sampleCharPoly(const Matrix3& a) {
  std::array<Double, 6> y{};
  // The step of 5 is exact, so x reaches 25 itself and the loop makes five passes. These abscissae
  // must match the ones CubicRefit sets.
  for (Double x = 5; x <= 25.0; x = asDouble(Ext(x) + 5.0)) {
    const Double p = CharPoly(a, x);
    // At x = 15 the index is 3; y[0] stays zero.
    y[RoundToInteger(Ext(x) / 5.0)] = p;
  }
  return y;
}

namespace {

void printRow(Screen& screen, Double first, Double second, Double third) {
  screen.PrintNumber(first, Separator::Zone);
  screen.PrintNumber(second, Separator::Zone);
  screen.PrintNumber(third, Separator::NewLine);
}

}  // namespace

}  // namespace mg
