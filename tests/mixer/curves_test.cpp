// Curve shapes at their boundaries, the point curves and the spline.
#include <initializer_list>

#include "curves.h"
#include "support/logic.h"

namespace {

// Feeds inputs to CURVE_Evaluate() and checks the outputs. Full travel is -10000 to 10000 while
// points are in percent, so a point of 50 stands for 5000. Exact values are tabled as Rows and go
// through check(); the spline tests sweep the input and hold the result between bounds. make()
// builds the curves: points not given stay zero, each is stored as a signed byte, and the list
// must fit the points array.
Curve make(u8 type, std::initializer_list<int> points) {
    Curve c = {};
    c.type = type;
    int i = 0;
    for (int p : points) c.points[i++] = static_cast<s8>(p);
    return c;
}

struct Row {
    const char* name;
    Curve curve;
    s32 x;
    s32 y;
};

void check(const Row* rows, size_t n) {
    for (size_t i = 0; i < n; i++) {
        SCOPED_TRACE(rows[i].name);
        // CURVE_Evaluate() takes a pointer to a non-const Curve, so it gets a copy of the const
        // row.
        Curve c = rows[i].curve;
        EXPECT_EQ(CURVE_Evaluate(rows[i].x, &c), rows[i].y);
    }
}

TEST(Curves, SimpleTypesAtTheirBoundaries) {
    // The ramps are scaled to the span that is left: "> 0" from 5000 at 7500 gives 2500 / 5000 of
    // full, 5000. The absval vertex at 2000 leaves 12000 on its left, so -4000, 6000 away, gives
    // 5000. Vertices and starts at the very end leave no span and must give 0 rather than divide
    // by it.
    const Row rows[] = {
        {"1-to-1 is not clamped", make(CURVE_NONE, {}), 15000, 15000},
        {"fixed", make(CURVE_FIXED, {}), -3000, 10000},
        {"fixed clamps first", make(CURVE_FIXED, {}), 15000, 10000},
        {"min/max below", make(CURVE_MIN_MAX, {20}), 1999, -10000},
        {"min/max at point", make(CURVE_MIN_MAX, {20}), 2000, 10000},
        {"zero/max below", make(CURVE_ZERO_MAX, {-50}), -5001, 0},
        {"zero/max at point", make(CURVE_ZERO_MAX, {-50}), -5000, 10000},
        {"> 0 below start", make(CURVE_GT_ZERO, {50}), 4999, 0},
        {"> 0 half way", make(CURVE_GT_ZERO, {50}), 7500, 5000},
        {"> 0 clamped input", make(CURVE_GT_ZERO, {50}), 20000, 10000},
        {"> 0 start at 100", make(CURVE_GT_ZERO, {100}), 10000, 0},
        {"< 0 above end", make(CURVE_LT_ZERO, {-50}), -4999, 0},
        {"< 0 half way", make(CURVE_LT_ZERO, {-50}), -7500, -5000},
        {"< 0 end at -100", make(CURVE_LT_ZERO, {-100}), -10000, 0},
        {"absval vertex", make(CURVE_ABSVAL, {20}), 2000, 0},
        {"absval right end", make(CURVE_ABSVAL, {20}), 10000, 10000},
        {"absval left end", make(CURVE_ABSVAL, {20}), -10000, 10000},
        {"absval left half", make(CURVE_ABSVAL, {20}), -4000, 5000},
        {"absval vertex at 100", make(CURVE_ABSVAL, {100}), 10000, 0},
        {"absval vertex at -100", make(CURVE_ABSVAL, {-100}), -10000, 0},
    };
    check(rows, sizeof rows / sizeof rows[0]);
}

TEST(Curves, ExpoEachSideHasItsOwnAmount) {
    // The first point is for positive input, the second for negative. At half stick, +100 is the
    // pure cube, 0.5^3 = 0.125 or 1250; +50 is midway between that and the straight 5000, 3125;
    // -100 bends the other way, 10000 - 1250 = 8750.
    const Row rows[] = {
        {"zero expo is 1-to-1", make(CURVE_EXPO, {0, 0}), -3333, -3333},
        {"+100 at half stick", make(CURVE_EXPO, {100, 0}), 5000, 1250},
        {"+100 mirrored on the other side", make(CURVE_EXPO, {0, 100}), -5000, -1250},
        {"negative side untouched", make(CURVE_EXPO, {100, 0}), -5000, -5000},
        {"+50 at half stick", make(CURVE_EXPO, {50, 50}), 5000, 3125},
        {"-100 steepens the centre", make(CURVE_EXPO, {-100, 0}), 5000, 8750},
        {"-100 on the negative side", make(CURVE_EXPO, {0, -100}), -5000, -8750},
        {"full travel stays full", make(CURVE_EXPO, {60, -60}), 10000, 10000},
        {"full travel negative", make(CURVE_EXPO, {60, -60}), -10000, -10000},
        {"expo past 100 acts as 100", make(CURVE_EXPO, {127, 0}), 5000, 1250},
    };
    check(rows, sizeof rows / sizeof rows[0]);
}

// The band is zero inside, the rest follows the input with its sign.
TEST(Curves, DeadbandKeepsTheSignAndIsIdentityWithoutABand) {
    // Bands are in tenths of a percent: 100 is 1000 of travel. Outside, the rest is stretched to
    // reach full: 5500 gives (5500 - 1000) / 9000 of 10000 = 5000. A point of -56 is the byte 200,
    // a band of 2000, so 1999 is still inside.
    const Row rows[] = {
        {"no band positive", make(CURVE_DEADBAND, {0, 0}), 4321, 4321},
        {"no band negative", make(CURVE_DEADBAND, {0, 0}), -4321, -4321},
        {"no band centre", make(CURVE_DEADBAND, {0, 0}), 0, 0},
        {"inside the band", make(CURVE_DEADBAND, {100, 100}), 999, 0},
        {"inside the band, negative", make(CURVE_DEADBAND, {100, 100}), -999, 0},
        {"band edge", make(CURVE_DEADBAND, {100, 100}), 1000, 0},
        {"half way out", make(CURVE_DEADBAND, {100, 100}), 5500, 5000},
        {"half way out, negative", make(CURVE_DEADBAND, {100, 100}), -5500, -5000},
        {"full travel", make(CURVE_DEADBAND, {100, 100}), 10000, 10000},
        {"full travel, negative", make(CURVE_DEADBAND, {100, 100}), -10000, -10000},
        {"each side its own band", make(CURVE_DEADBAND, {0, 100}), -999, 0},
        {"band byte is unsigned", make(CURVE_DEADBAND, {-56, 0}), 1999, 0},  // 200 = 20 %
        {"wide band is still full at the end", make(CURVE_DEADBAND, {-56, 0}), 10000, 10000},
    };
    check(rows, sizeof rows / sizeof rows[0]);
}

TEST(Curves, LinearPointCurvesMoveInWholePercent) {
    const Curve three = make(CURVE_3POINT, {-100, 0, 100});
    const Curve seven = make(CURVE_7POINT, {-100, -60, -20, 0, 20, 60, 90});
    const Curve thirteen = make(CURVE_13POINT, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 50});
    // Whole percent means that 5050 on a straight line gives 5000. On the seven-point curve -8300
    // is 17 of the 34 percent from -100 to -66, so the output is half way from -100 to -60, -8000.
    // The last point is reached slightly before full travel and held from there, which is why 9950
    // returns it unchanged.
    const Row rows[] = {
        {"3 point mid", three, 5000, 5000},
        {"3 point between whole percent", three, 5050, 5000},
        {"3 point left end", three, -10000, -10000},
        {"3 point clamped", three, 12000, 10000},
        {"7 point at a point", seven, -6600, -6000},
        {"7 point inside interval", seven, -8300, -8000},
        {"7 point beyond last boundary", seven, 9950, 9000},
        {"13 point last interval ends at 9900", thirteen, 9950, 5000},
        {"13 point at the last boundary", thirteen, 9900, 5000},
        {"13 point inside last interval", thirteen, 9000, 2800},
    };
    check(rows, sizeof rows / sizeof rows[0]);
    Curve c = three;
    // 37 shares no factor with 100, so the sweep meets each possible remainder of a percent.
    for (s32 x = -10000; x <= 10000; x += 37) {
        SCOPED_TRACE(x);
        EXPECT_EQ(CURVE_Evaluate(x, &c) % 100, 0);
    }
}

TEST(Curves, SplineDoesNotOvershootMonotonePoints) {
    // CURVE_SMOOTH is a flag added to the point type. The slope jumps from 5 to 85 percent per
    // interval next to each end, which is where an unrestrained cubic would swing past -100 or
    // 100.
    Curve c = make(CURVE_7POINT | CURVE_SMOOTH, {-100, -95, -10, 0, 10, 95, 100});
    s32 last = CURVE_Evaluate(-10000, &c);
    EXPECT_EQ(last, -10000);
    for (s32 x = -10000; x <= 10000; x += 25) {
        const s32 y = CURVE_Evaluate(x, &c);
        SCOPED_TRACE(x);
        EXPECT_GE(y, last - 5);  // fixed-point Hermite terms jitter by a few units
        EXPECT_GE(y, -10000);
        EXPECT_LE(y, 10000);
        last = y;
    }
    // The end points and the middle point must be met exactly, without the slack allowed between
    // neighbouring samples.
    EXPECT_EQ(CURVE_Evaluate(10000, &c), 10000);
    EXPECT_EQ(CURVE_Evaluate(0, &c), 0);
}

// Each interval stays between its two points when they are monotone.
TEST(Curves, SplineStaysBetweenNeighbouringPoints) {
    // Mixes flat stretches, steps of 1 and steep jumps. The closing points of 127 expect about
    // 12700, so the spline's output is not held to full travel.
    Curve c = make(CURVE_13POINT | CURVE_SMOOTH,
                   {-100, -100, -99, -50, -49, 0, 60, 61, 62, 100, 127, 127, 127});
    // Truncates to 1666, so the twelfth interval ends at 9992, just short of full travel.
    const s32 step = 20000 / 12;
    for (int i = 0; i < 12; i++) {
        // Taking these as lower and upper bound relies on the points never falling; a descending
        // pair would swap them.
        const s32 lo = c.points[i] * 100, hi = c.points[i + 1] * 100;
        for (s32 x = -10000 + i * step; x <= -10000 + (i + 1) * step; x += 50) {
            SCOPED_TRACE(x);
            const s32 y = CURVE_Evaluate(x, &c);
            EXPECT_GE(y, lo - 2);  // the Hermite terms truncate one by one
            EXPECT_LE(y, hi + 2);
        }
    }
}

TEST(Curves, SplineIsFlatAtATurningPoint) {
    // Five points lie 5000 apart, and each step of 50 percent is 5000 as well: that is the 1:1
    // slope on both sides of the peak at 0.
    Curve c = make(CURVE_5POINT | CURVE_SMOOTH, {0, 50, 100, 50, 0});
    const s32 top = CURVE_Evaluate(0, &c);
    EXPECT_EQ(top, 10000);
    // A flat tangent: within 2 % of the peak the curve falls by less than a
    // quarter of what the 1:1 secant would give, and never rises above it.
    for (s32 dx = 10; dx <= 200; dx += 10) {
        SCOPED_TRACE(dx);
        EXPECT_LE(CURVE_Evaluate(dx, &c), top);
        EXPECT_LE(CURVE_Evaluate(-dx, &c), top);
        // At 200 from the peak a 1:1 line would be down by 200; a drop of 50 is the most allowed
        // here.
        EXPECT_GE(CURVE_Evaluate(dx, &c), top - 50);
    }
}

TEST(Curves, NamesAndPointCounts) {
    // The smooth flag changes neither the name nor the count, as the 9-point row shows, and a type
    // past the known ones gives "Unknown" with no points.
    struct NameRow {
        u8 type;
        const char* name;
        unsigned points;
    } rows[] = {
        {CURVE_NONE, "1-to-1", 0},    {CURVE_FIXED, "Fixed", 0},       {CURVE_MIN_MAX, "Min/Max", 1},
        {CURVE_ZERO_MAX, "Zero/Max", 1}, {CURVE_GT_ZERO, "> 0", 1},    {CURVE_LT_ZERO, "< 0", 1},
        {CURVE_ABSVAL, "ABSVAL", 1},  {CURVE_DEADBAND, "Deadband", 2}, {CURVE_3POINT, "3 Point", 3},
        {CURVE_9POINT | CURVE_SMOOTH, "9 Point", 9}, {CURVE_13POINT, "13 Point", 13},
        {CURVE_LAST, "Unknown", 0},
    };
    char buf[16];
    for (const NameRow& r : rows) {
        SCOPED_TRACE(r.name);
        Curve c = make(r.type, {});
        EXPECT_STREQ(CURVE_GetName(buf, &c), r.name);
        EXPECT_EQ(CURVE_NumPoints(&c), r.points);
    }
    Curve expo = make(CURVE_EXPO, {-30, 10});
    // The expo name carries the first point only; the second, 10, does not appear although the
    // curve counts two.
    EXPECT_STREQ(CURVE_GetName(buf, &expo), "EXPO -30");
    EXPECT_EQ(CURVE_NumPoints(&expo), 2u);
}

}  // namespace
