// Curves: the shaping a mixer line applies to its source value.
#pragma once
#include "common.h"
#include "config/model.h"

s32 CURVE_Evaluate(s32 xval, struct Curve* curve);
const char* CURVE_GetName(char* str, struct Curve* curve);
unsigned CURVE_NumPoints(struct Curve* curve);

inline CurveType CURVE_TYPE(const struct Curve* curve) {
    return static_cast<CurveType>(curve->type & CURVE_TYPE_MASK);
}
inline bool CURVE_SMOOTHING(const struct Curve* curve) { return curve->type & CURVE_SMOOTH; }
