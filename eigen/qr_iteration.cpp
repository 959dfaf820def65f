#include "eigen/qr_iteration.h"

#include <cmath>

#include "numbers/numerics.h"

namespace mg {
namespace {

struct Vec3 {
  Double x = 0;
  Double y = 0;
  Double z = 0;
};

constexpr Double kThreshold = 5e-16;
constexpr Double kUpdateBound = 99;
constexpr Double kStop = 100;

Double norm(const Vec3& v);
Double dot(const Vec3& u, const Vec3& v);
void divideBy(Vec3& v, Double r);
void subtractMultiple(Vec3& v, Double r, const Vec3& q);

}  // namespace

QrResult QrIteration(const Matrix3& a) {
  QrResult result;
  Matrix3 w = a;
  Matrix3 p;  // zero until the first update
  Double n = 0;
  for (;;) {
    const Double mu = w(3, 3);
    // The columns of W - mu*I; q1, q2, q3 replace them in place.
    Vec3 s1{asDouble(Ext(w(1, 1)) - mu), w(2, 1), w(3, 1)};
    Vec3 s2{w(1, 2), asDouble(Ext(w(2, 2)) - mu), w(3, 2)};
    Vec3 s3{w(1, 3), w(2, 3), asDouble(Ext(w(3, 3)) - mu)};

    const Double r11 = norm(s1);
    divideBy(s1, r11);
    const Vec3& q1 = s1;
    const Double r12 = dot(q1, s2);
    // Not q1.s3: every product takes q1's first entry.
    const Double r13 = asDouble(Ext(q1.x) * s3.x + Ext(q1.x) * s3.y + Ext(q1.x) * s3.z);
    subtractMultiple(s2, r12, q1);
    subtractMultiple(s3, r13, q1);

    const Double r22 = norm(s2);
    divideBy(s2, r22);
    const Vec3& q2 = s2;
    const Double r23 = dot(q2, s3);
    subtractMultiple(s3, r23, q2);

    const Double r33 = norm(s3);
    if (std::fabs(r33) < kThreshold) {
      n = kStop;  // the shifted matrix is singular: this pass updates nothing
      result.byThreshold = true;
    } else {
      divideBy(s3, r33);
      const Vec3& q3 = s3;
      // P = R*Q + mu*I.
      p(1, 1) = asDouble(Ext(r11) * q1.x + Ext(r12) * q1.y + Ext(r13) * q1.z + mu);
      p(1, 2) = asDouble(Ext(r11) * q2.x + Ext(r12) * q2.y + Ext(r13) * q2.z);
      p(1, 3) = asDouble(Ext(r11) * q3.x + Ext(r12) * q3.y + Ext(r13) * q3.z);
      p(2, 1) = asDouble(Ext(r22) * q1.y + Ext(r23) * q1.z);
      p(2, 2) = asDouble(Ext(r22) * q2.y + Ext(r23) * q2.z + mu);
      p(2, 3) = asDouble(Ext(r22) * q3.y + Ext(r23) * q3.z);
      p(3, 1) = asDouble(Ext(r33) * q1.z);
      p(3, 2) = asDouble(Ext(r33) * q2.z);
      p(3, 3) = asDouble(Ext(r33) * q3.z + mu);
      w = p;
      n = asDouble(Ext(n) + 1.0);
      ++result.updates;
    }
    if (n >= kUpdateBound) break;
  }
  result.lambda1 = p(1, 1);
  result.lambda2 = p(2, 2);
  result.lambda3 = p(3, 3);
  result.n = n;
  return result;
}

namespace {

// (vx^2 + vy^2 + vz^2)^0.5, squares and root through Power.
Double norm(const Vec3& v) {
  return asDouble(Power(Power(v.x, 2.0) + Power(v.y, 2.0) + Power(v.z, 2.0), 0.5));
}

Double dot(const Vec3& u, const Vec3& v) {
  return asDouble(Ext(u.x) * v.x + Ext(u.y) * v.y + Ext(u.z) * v.z);
}

// Normalises v in place; its length r may be zero, and then the division faults.
void divideBy(Vec3& v, Double r) {
  v.x = asDouble(Ext(v.x) / r);
  v.y = asDouble(Ext(v.y) / r);
  v.z = asDouble(Ext(v.z) / r);
}

// v = v - r*q, entry by entry.
void subtractMultiple(Vec3& v, Double r, const Vec3& q) {
  v.x = asDouble(Ext(v.x) - Ext(r) * q.x);
  v.y = asDouble(Ext(v.y) - Ext(r) * q.y);
  v.z = asDouble(Ext(v.z) - Ext(r) * q.z);
}

}  // namespace

}  // namespace mg
