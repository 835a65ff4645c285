#pragma once
// A data box: one live data value drawn over a chart, sonar or steer view;
// tDataBoxOptionsArray is the boxes of one view with the rectangle they may
// occupy.
//
// LEAST VERSION: the fields and operations the chart page uses; an array
// holds no boxes until the data box library is built here.
//
// Plain values, owned by the view's task (the group manager's).

#include <cstdint>

#include "kernel/Rect.h"
#include "storage/values/DataIdent.h"

struct tDataBoxOptions {
  void SetDefaults(const tDeviceDataIdent& ident, int32_t size, int32_t style, bool onlyWhenValid,
                   bool background, bool anySource);

  tDeviceDataIdent Ident;
  int32_t Size = 0;
  int32_t Style = 0;
};

// The area a view's boxes may occupy until the view sets its own.
inline constexpr tRect kWholeScreenArea{0, 0, 799, 479};

class tDataBoxOptionsArray {
public:
  // False: no room (the stand-in keeps no boxes).
  bool Append(const tDataBoxOptions& box);
  // Empty again with the whole screen as its area, as a view starts.
  void Reset();

  int32_t Count = 0;
  int32_t SetIndex = 0;
  tRect Area = kWholeScreenArea;
};
