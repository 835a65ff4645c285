#include "events/GPSKV.h"

#include "events/EventListeners.h"

void tGPSKV::NotifyNavigationChanged() {
  // The chart highlights follow once the chart's navigation layer exists.
  tEventListeners::NotifyEvent(50);
}
