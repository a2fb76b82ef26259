// Curve evaluation. Integer only, divisions truncating toward zero, so the
// part and the host give the same value for every input.
#include "curves.h"

#include <stdlib.h>

#include <algorithm>

#include "misc/printf.h"

namespace {

constexpr s32 kFull = CHAN_MAX_VALUE;

// Points of a point curve of type 9..14 (3..13 points).
int point_count(CurveType type) { return 2 * type - 15; }

s32 gt_zero(s32 x, s32 p) { return (p >= kFull || x < p) ? 0 : (x - p) * kFull / (kFull - p); }
s32 lt_zero(s32 x, s32 p) { return (p <= -kFull || x > p) ? 0 : (x - p) * kFull / (p + kFull); }

s32 absval(s32 x, s32 p) {
    if (x >= p) return p >= kFull ? 0 : (x - p) * kFull / (kFull - p);
    return p <= -kFull ? 0 : (p - x) * kFull / (p + kFull);
}

// Blend of cubic and linear on 0..10000 for 0 < k <= 100.
u32 expo_base(u32 a, u32 k) {
    const u32 cube = ((a * a / 10000) * a) / 10000;
    return (k * cube + (100 - k) * a + 50) / 100;
}

s32 expo(s32 x, const Curve* curve) {
    // Past +-100 % the blend would weigh the linear part negatively.
    const s32 k = std::clamp<s32>(x >= 0 ? curve->points[0] : curve->points[1], -100, 100);
    if (k == 0) return x;
    const u32 a = static_cast<u32>(std::abs(x));
    const s32 y = k > 0 ? static_cast<s32>(expo_base(a, static_cast<u32>(k)))
                        : kFull - static_cast<s32>(expo_base(kFull - a, static_cast<u32>(-k)));
    return x < 0 ? -y : y;
}

// Zero inside the band, beyond it the magnitude rescaled to reach full
// travel at the end, with the sign of the input: a band of 0 is 1-to-1.
s32 deadband(s32 x, const Curve* curve) {
    const s32 k = static_cast<u8>(x >= 0 ? curve->points[0] : curve->points[1]);
    const s32 a = std::abs(x);
    if (a < 10 * k) return 0;
    const s32 y = (a - 10 * k) * 1000 / (1000 - k);
    return x < 0 ? -y : y;
}

// Straight segments, interpolated in whole percent.
s32 interpolate(s32 x, const Curve* curve) {
    const int n = point_count(CURVE_TYPE(curve)) - 1;
    const s32 step = 2 * kFull / n;
    for (int i = 0; i < n; i++) {
        const s32 edge = -kFull + i * step;
        const s32 left = (edge / 100) * 100;
        const s32 right = ((edge + step) / 100) * 100;
        if (x < left || x > right) continue;
        const s32 y0 = curve->points[i];
        const s32 y1 = curve->points[i + 1];
        return (y0 + (y1 - y0) * (x - left) / (right - left)) * 100;
    }
    return curve->points[n] * 100;
}

// Tangent at an inner point from the secants on either side (1024 = slope
// 1), kept within three times each so the spline stays monotone between
// monotone points, and flat where the curve turns.
s32 tangent(s32 a, s32 b) {
    if (a == 0 || b == 0 || (a < 0) != (b < 0)) return 0;
    const s32 m = (a + b) / 2;
    if ((m * 1024) / a > 3072) return 3 * a;
    if ((m * 1024) / b > 3072) return 3 * b;
    return m;
}

// Monotone cubic Hermite spline through the points. The interval is found
// by division: at a shared boundary both neighbours give the point itself.
s32 spline(s32 x, const Curve* curve) {
    const int num_points = point_count(CURVE_TYPE(curve));
    const s32 step = 2 * kFull / (num_points - 1);
    int i = (x + kFull) / step;
    if (i > num_points - 2) i = num_points - 2;  // the last interval ends at 10000
    const s32 x0 = -kFull + i * step;
    const s32 x1 = (i == num_points - 2) ? kFull : x0 + step;
    // Secants of the interval and its neighbours; the end points take theirs.
    const s32 delta = 200 / (num_points - 1);
    const s8* p = curve->points;
    const s32 here = ((p[i + 1] - p[i]) * 1024) / delta;
    const s32 m0 = i == 0 ? here : tangent(((p[i] - p[i - 1]) * 1024) / delta, here);
    const s32 m1 = i == num_points - 2 ? here : tangent(here, ((p[i + 2] - p[i + 1]) * 1024) / delta);
    const s32 h = x1 - x0;
    const s32 t = ((x - x0) * 1024) / h;
    const s32 t2 = (t * t) >> 10;
    const s32 t3 = (t2 * t) / 1024;
    const s32 h00 = 2 * t3 - 3 * t2 + 1024;
    const s32 h10 = t3 - 2 * t2 + t;
    const s32 h01 = 3 * t2 - 2 * t3;
    const s32 h11 = t3 - t2;
    return (100 * curve->points[i] * h00 + 100 * curve->points[i + 1] * h01 +
            h * ((m0 * h10) / 1024) + h * ((m1 * h11) / 1024)) /
           1024;
}

}  // namespace

s32 CURVE_Evaluate(s32 xval, struct Curve* curve) {
    const CurveType type = CURVE_TYPE(curve);
    if (type == CURVE_NONE) return xval;
    const s32 x = std::clamp(xval, -kFull, kFull);
    const s32 p = curve->points[0] * 100;
    switch (type) {
        case CURVE_FIXED: return kFull;
        case CURVE_MIN_MAX: return x < p ? -kFull : kFull;
        case CURVE_ZERO_MAX: return x < p ? 0 : kFull;
        case CURVE_GT_ZERO: return gt_zero(x, p);
        case CURVE_LT_ZERO: return lt_zero(x, p);
        case CURVE_ABSVAL: return absval(x, p);
        case CURVE_EXPO: return expo(x, curve);
        case CURVE_DEADBAND: return deadband(x, curve);
        default: break;
    }
    // A type past the table has no points to walk.
    if (type >= CURVE_LAST) return x;
    return CURVE_SMOOTHING(curve) ? spline(x, curve) : interpolate(x, curve);
}

const char* CURVE_GetName(char* str, struct Curve* curve) {
    static const char* const names[CURVE_LAST] = {
        "1-to-1",  "Fixed",   "Min/Max", "Zero/Max", "> 0",     "< 0",      "ABSVAL",  "EXPO",
        "Deadband", "3 Point", "5 Point", "7 Point",  "9 Point", "11 Point", "13 Point",
    };
    const CurveType type = CURVE_TYPE(curve);
    if (type == CURVE_EXPO) {
        tfp_sprintf(str, "EXPO %d", curve->points[0]);
        return str;
    }
    return type < CURVE_LAST ? names[type] : "Unknown";
}

unsigned CURVE_NumPoints(struct Curve* curve) {
    const CurveType type = CURVE_TYPE(curve);
    if (type >= CURVE_LAST) return 0;
    if (type >= CURVE_3POINT) return static_cast<unsigned>(point_count(type));
    if (type >= CURVE_EXPO) return 2;
    return type >= CURVE_MIN_MAX ? 1 : 0;
}
