#include "sonarpages/SonarSetupDialogs.h"

#include "events/EventGenerator.h"
#include "events/SettingsRecords.h"

tSonarInstallationSettings CachedSonarInstallation() {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  return generator.SonarData.Installation;
}
