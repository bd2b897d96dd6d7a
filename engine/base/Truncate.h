// Floating-point values that scripts, property files and saved data can set
// (positions, speeds, alphas) become integers through TruncateToInt: it
// truncates toward zero like a cast, but NaN gives 0 and a value beyond the
// 32-bit range gives the nearest limit instead of an undefined result.
#pragma once

#include <cmath>
#include <cstdint>

inline int32_t TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// A sum taken in 64 bits (widths of a long text, a pen moving along it) as
// the nearest 32-bit value.
inline int32_t ClampToInt(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}
