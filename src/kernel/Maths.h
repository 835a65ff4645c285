#pragma once
// Numeric helpers shared by every subsystem: memoised trigonometry, angle
// wrapping and the magnetic-variation record, rounding, fixed-point integer
// trigonometry for drawing code, a moving average and the integer line
// stepper.
//
// The memo table is shared by all threads and guarded by the kernel lock;
// the other helpers keep no shared state. A tMovingAverage belongs to its
// owner and has no lock.

#include <cstdint>

// Memoised functions: one table of 4096 slots shared by all of them, so
// entries of different functions evict each other.
double CachedSin(double a);
double CachedCos(double a);
double CachedTan(double a);
double CachedAsin(double a);
double CachedAcos(double a);
double CachedAtan(double a);
double CachedExp(double a);
double CachedSqrt(double a);

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kQuarterPi = 0.7853981633974483;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kRadiansPerDegree = kPi / 180.0;
inline constexpr double kDegreesPerRadian = 180.0 / kPi;
// The rounding of degrees per radian that the shown angles (the data
// values, the menus, the device pages) have always used.
inline constexpr double kShownDegreesPerRadian = 57.2957795131;
static_assert(kRadiansPerDegree == 0.017453292519943295 && kDegreesPerRadian == 57.29577951308232);

// a in [0, 2π).
double WrapAngle2Pi(double a);

// The magnetic-variation record; only the base angle is used by these
// operations, the other two values travel with it in settings.
struct tAngleOffset {
  double BaseAngle = 0.0;
  double Second = 0.0;
  double Third = 1000.0;

  // True to magnetic when the base is the variation.
  double Subtract(double a) const { return WrapAngle2Pi(a - BaseAngle); }
  // Magnetic to true.
  double Add(double a) const { return WrapAngle2Pi(BaseAngle + a); }
};
void InitAngleRecord(tAngleOffset& record);

// Half away from zero, then truncation toward zero. Values beyond the int
// range give its nearest end, NaN gives 0.
int32_t RoundToInt(double x);
int32_t RoundFloatToInt(float x);
// Truncation of x + 0.5, limited to 0..max.
int32_t RoundFloatClamped(float x, int32_t max);

// Cosine and sine of whole degrees scaled by 65536.
int32_t IntCos(int32_t degrees);
int32_t IntSin(int32_t degrees);
// The angle of (x, y) in eighths of a degree, -1440..1440.
int32_t IntAtan2(int32_t y, int32_t x);
// The same in whole degrees, -180..180.
int32_t IntAtan2Coarse(int32_t y, int32_t x);
int32_t IntSqrt(uint32_t value);
// 0x7FFFFFFF when x or y lies outside -32768..32767.
int32_t IntHypot(int32_t x, int32_t y);

class tMovingAverage {
public:
  tMovingAverage() : tMovingAverage(10, 100.0f) {}
  tMovingAverage(int32_t count, float scale);
  tMovingAverage(const tMovingAverage& other);
  tMovingAverage& operator=(const tMovingAverage& other);
  ~tMovingAverage();

  void Add(int32_t sample);
  void ResetAndAdd(int32_t sample);
  void AddFloat(float x);
  void ResetAndAddFloat(float x);
  int32_t GetAverage() const;
  float GetAverageFloat() const;

private:
  float scale_ = 100.0f;
  int32_t nextIndex_ = -1;  // -1: the next sample fills every slot
  int32_t count_ = 10;
  int64_t sum_ = 0;
  int32_t* slots_ = nullptr;  // Count slots, arena memory of its own
};

// Calls callback(context, x, y) for every point from (x0, y0) to (x1, y1),
// both ends included; a line drawn from either end covers the same points.
// Returns the last callback's result.
using tLinePointCallback = int32_t (*)(void* context, int32_t x, int32_t y);
int32_t BresenhamLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, void* context,
                      tLinePointCallback callback);

// Steps a first edge from (x0, y0) towards (x1, y1) and a parallel second
// edge from (x2, y2); callback(context, x, y, w) at each step, (x, y) on the
// first edge, w the second edge's coordinate across the major axis.
using tLineSpanCallback = void (*)(void* context, int32_t x, int32_t y, int32_t w);
void BresenhamParallelLines(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            void* context, tLineSpanCallback callback);
