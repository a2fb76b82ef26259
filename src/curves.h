// Curves: the shapes a mixer line applies to its source.
#pragma once
#include "common.h"

struct Curve;

unsigned CURVE_NumPoints(struct Curve* curve);
