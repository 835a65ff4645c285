#include "chartlib/NavStationComponent.h"

namespace Orvane {

void NavStationComponent::SetIndexWindow(uint32_t firstIndexValue, int32_t windowFirst, int32_t windowLast,
                                         const uint8_t* buffer, int32_t size) {
  FirstIndexValue = firstIndexValue;
  WindowFirst = windowFirst;
  WindowLast = windowLast;
  if (buffer != nullptr && size > 0)
    Window.assign(buffer, buffer + size);
  else
    Window.clear();
}

void NavStationComponent::Reset() {
  WindowFirst = -1;
  WindowLast = -1;
  FirstIndexValue = 0;
  Window = {};
}

bool NavStationComponent::Summarise(NavStationContext* /*context*/) { return false; }

}  // namespace Orvane
