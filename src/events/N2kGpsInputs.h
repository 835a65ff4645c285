#pragma once
// What the NMEA 2000 node's receive side hands over from the selected
// position source: each value goes unchanged to the GPS package's state,
// which runs its fix update. The heading also restarts the navigation
// state's no-data countdown, as any data from the source does.
//
// Called on the node's task; each input takes the GPS state's lock, the
// heading also the event generator's (never both at once).

#include <cstdint>

class tGPSState;
struct tGNSSPositionData;
struct tGPSInputSource;
struct tN2kSatellitesInView;

// PGN 129025: 1e-7 degree.
void N2kInputPosition(int32_t latitude, int32_t longitude);
// PGN 129539: 0.01 each, and the fix mode.
void N2kInputDOP(int16_t hdop, int16_t vdop, int16_t tdop, int16_t mode);
// PGN 129029.
void N2kInputGNSSPositionData(const tGNSSPositionData& data);
// PGN 129026: the course's reference, 1e-4 rad, 0.01 m/s.
void N2kInputCOGSOG(uint8_t reference, uint16_t course, uint16_t speed);
// PGN 127250 from the position source.
void N2kInputGpsValue(tGPSState& state, double degrees);
// PGN 129540.
void N2kInputSatellitesInView(const tN2kSatellitesInView& record);
// Whose data the inputs that follow are, and how long that source may be
// quiet (tGPSState::TakeSource).
void N2kInputPositionSource(const tGPSInputSource& source);
