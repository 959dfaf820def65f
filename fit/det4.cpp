#include "fit/det4.h"

#include <array>

namespace mg {
namespace {

// The rows p < q < s of a 4 x 4 matrix other than row r.
struct OtherRows {
  int p;
  int q;
  int s;
};

OtherRows otherRows(int r);

}  // namespace

Double Det4(const Matrix4& B) {
  // The 2 x 2 determinant of rows u < v in columns 3 and 4. It stays in extended
  // precision: it is part of the expression that uses it, never stored.
  const auto d = [&B](int u, int v) { return Ext(B(u, 3)) * B(v, 4) - Ext(B(v, 3)) * B(u, 4); };

  std::array<Double, 5> E{};  // E[1] .. E[4], one per row of B
  for (int r = 1; r <= 4; ++r) {
    const auto [p, q, s] = otherRows(r);
    const Double Tp = asDouble(d(q, s) * B(p, 2));
    const Double Tq = asDouble(d(p, s) * B(q, 2));
    const Double Ts = asDouble(d(p, q) * B(s, 2));
    E[r] = asDouble((Ext(Tp) - Tq + Ts) * B(r, 1));
  }
  return asDouble((Ext(E[1]) - E[2]) + (Ext(E[3]) - E[4]));
}

namespace {

OtherRows otherRows(int r) {
  switch (r) {
    case 1:
      return {2, 3, 4};
    case 2:
      return {1, 3, 4};
    case 3:
      return {1, 2, 4};
    default:
      return {1, 2, 3};
  }
}

}  // namespace

}  // namespace mg
