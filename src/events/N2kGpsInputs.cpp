/*
 * Passes each received value to the GPS state on the caller's task, without converting, checking
 * or queueing it here.
 */
#include "events/N2kGpsInputs.h"

#include "events/EventGenerator.h"
#include "gps/GPSState.h"

void N2kInputPosition(int32_t latitude, int32_t longitude) { GetGPSState().SetPosition(latitude, longitude); }

void N2kInputDOP(int16_t hdop, int16_t vdop, int16_t tdop, int16_t mode) {
  GetGPSState().SetDOP(hdop, vdop, tdop, mode);
}

void N2kInputGNSSPositionData(const tGNSSPositionData& data) { GetGPSState().SetGNSSPositionData(data); }

void N2kInputCOGSOG(uint8_t reference, uint16_t course, uint16_t speed) {
  GetGPSState().SetCOGSOG(reference, course, speed);
}

// The heading goes to the state passed in, not to GetGPSState(). The countdown restarts only once
// SetHeading has returned, which keeps the two locks apart.
void N2kInputGpsValue(tGPSState& state, double degrees) {
  state.SetHeading(degrees);
  EventGenerator().Navigation.RestartNoDataCountdown();
}

void N2kInputSatellitesInView(const tN2kSatellitesInView& record) {
  GetGPSState().SetSatellitesInView(record);
}

void N2kInputPositionSource(const tGPSInputSource& source) { GetGPSState().TakeSource(source); }
