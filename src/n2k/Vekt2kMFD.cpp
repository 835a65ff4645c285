/*
 * Builds the display's node and passes work between other threads and its sub-objects. Publishing
 * and sending calls take the host lock and hand over to the calculated data or the transmit side,
 * while the Run methods do the periodic work from the node's side. The backlight hook is the
 * exception: it leaves its level in an atomic that RunEachStep picks up, so its caller needs no
 * lock.
 */
#include "n2k/Vekt2kMFD.h"

#include <atomic>

#include "gps/NMEAInput.h"
#include "gps/PackageGPS.h"
#include "kernel/FileNames.h"
#include "kernel/Time.h"
#include "n2k/Vekt2kAte.h"
#include "n2k/Vekt2kCalcData.h"
#include "n2k/Vekt2kDeviceProxy.h"
#include "n2k/Vekt2kEvents.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/Vekt2kMainDeviceRx.h"
#include "n2k/Vekt2kMainDeviceTx.h"
#include "n2k/Vekt2kParams.h"
#include "n2k/Vekt2kSimulator.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "n2k/Vekt2kTask.h"
#include "n2k/stack/N2kApi.h"

namespace {
// A backlight level waiting for the node's step; -1 none.
std::atomic<int32_t> PendingBacklight{-1};

}  // namespace

tVekt2kMFD::tVekt2kMFD() {
  // Held until every sub-object exists: the events object installs its hooks early, before the
  // receive and transmit sides are made.
  tNmea2000HostScope lock;
  params_ = &GetNmea2000Params();
  eventsObject_ = std::make_unique<tVekt2kEvents>(this);
  events_ = eventsObject_.get();
  simulatorObject_ = std::make_unique<tVekt2kSimulator>(this);
  simulator_ = simulatorObject_.get();
  events_->Init();
  params_->Init(this);
  InstallDeviceProxyParam55Handler();
  receive_ = std::make_unique<tVekt2kMainDeviceRxMFD>(this);
  transmit_ = std::make_unique<tVekt2kMainDeviceTxMFD>(this);
  calc_ = std::make_unique<tVekt2kCalcDataMFD>(this);
  ate_ = std::make_unique<tVekt2kAte>(this, ProductionTestEnabled(IniFileName));
  receiveSide_ = receive_.get();
  transmitSide_ = transmit_.get();
  calcData_ = calc_.get();
}

// The parameters object is not owned by the node but was given a pointer to it in Init, so it is
// detached before the members are destroyed.
tVekt2kMFD::~tVekt2kMFD() { GetNmea2000Params().Detach(); }

bool tVekt2kMFD::IsSimulatedPositionActive() const {
  tSimulatorSettings settings;
  tPackageGPS().ReadSimulatorSettings(settings);
  return settings.Simulate;
}

tVekt2kName tVekt2kMFD::GetSimulatedSourceName() const { return tVekt2kName::Of(GetOwnName(0)); }

void tVekt2kMFD::PublishNavigationValues(double latitude, double longitude, double course,
                                         uint8_t altitudeValid, double altitude, double speed) {
  tNmea2000HostScope lock;
  calc_->PublishNavigationValues(latitude, longitude, course, altitudeValid, altitude, speed);
}

void tVekt2kMFD::WithdrawNavigationValues() {
  tNmea2000HostScope lock;
  calc_->WithdrawNavigationValues();
}

void tVekt2kMFD::PublishValue4(double feet) {
  // Checked before the host lock is taken, so a simulated position costs no wait for it.
  if (IsSimulatedPositionActive()) return;
  tNmea2000HostScope lock;
  calc_->PublishValue4(feet);
}

bool tVekt2kMFD::PublishGpsFix(const tNMEAFixAssembly& fix, tGPSInputSource* source) {
  if (IsSimulatedPositionActive()) return false;
  tNmea2000HostScope lock;
  calc_->PublishGpsFix(fix);
  return receive_->FeedsOwnFix(fix.Fix.PositionValid != 0, source);
}

int16_t tVekt2kMFD::SendWaypoint(const tWaypointRecord& waypoint) {
  tNmea2000HostScope lock;
  return transmit_->SendWaypoint(waypoint);
}

int16_t tVekt2kMFD::SendBacklightLevel(int32_t percent) {
  tNmea2000HostScope lock;
  return transmit_->SendBacklightLevel(static_cast<uint8_t>(percent));
}

tNavigationValues tVekt2kMFD::LastNavigationValues() const {
  tNmea2000HostScope lock;
  tNavigationValues values;
  tDeviceIdent own(kVekt2kDeviceClass);
  const tVekt2kName name = tVekt2kName::Of(GetOwnName(0));
  own.Name = tDeviceName{name.Low, name.High};
  // The entry is a reference into the node's table, so the lock must last until the values are
  // copied out.
  const tDataSourceEntry& entry = const_cast<tVekt2kMFD*>(this)->DataSources().FindEntry(own);
  auto read = [&](int32_t type, double& out) {
    tDataIdent ident;
    ident.DataType = type;
    const tDataValue& value = entry.Readings.Get(ident);
    // A reading of another type means the item is absent; its field then keeps the default 0.0,
    // and for altitude AltitudeValid becomes 0.
    if (value.Ident.DataType != type) return false;
    out = value.Value;
    return true;
  };
  read(2, values.Latitude);
  read(3, values.Longitude);
  read(5, values.Course);
  read(30, values.Speed);
  values.AltitudeValid = read(0, values.Altitude) ? 1 : 0;
  return values;
}

void tVekt2kMFD::RunCalculatedData() {
  tVekt2k::RunCalculatedData();
  calc_->PeriodicUpdate();
}

bool tVekt2kMFD::WantsEveryStep() const { return ate_ != nullptr && ate_->Enabled(); }

void tVekt2kMFD::RunEachStep() {
  // Taking the level and resetting it is one atomic step, so a level stored during the send waits
  // for the next step. Only the latest counts: 40 then 60 before a step sends just 60. Zero is a
  // real level, hence -1 for none.
  const int32_t level = PendingBacklight.exchange(-1);
  if (level >= 0) transmit_->SendBacklightLevel(static_cast<uint8_t>(level));
  ate_->Tick(CanGetTimeMs());
}

void tVekt2kMFD::RunAlarmChecks() {
  calc_->PublishTimeAndTrip();
  calc_->CheckAlarms();
}

tVekt2kMFD* GetNmea2000MfdNode() {
  // The one node is always the display's.
  return HasNmea2000Node() ? static_cast<tVekt2kMFD*>(GetNmea2000Node()) : nullptr;
}

void SendNmea2000BacklightLevel(uint8_t percent) {
  tVekt2kHost& host = GetVekt2kHost();
  // A level that comes before the host is started and ready is dropped, not kept for later.
  if (!host.IsStarted() || !host.IsReady()) return;
  // Stored before the wake, so that the woken task finds it.
  PendingBacklight.store(percent);
  WakeNmea2000Task();
}
