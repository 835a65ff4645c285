// The receive handlers by PGN: a constexpr table of registrations (PGN,
// buffer kind, unpack routine, the receive side's operation, the source
// selection's report), the conversions of each message and the stores.

#include "n2k/Vekt2kMainDeviceRx.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>

#include "events/N2kGpsInputs.h"
#include "gps/GPSState.h"
#include "kernel/Maths.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kParams.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kServices.h"
#include "storage/values/DataSourceTable.h"

namespace {

// Turns received navigation and environment messages into range-checked readings kept per sender,
// and decides whose position data may feed the GPS state. The constructor publishes the object in
// ReceiveSide and registers plain functions with the node; each of them finds the object again
// through that pointer, unpacks the message and calls a virtual handler. The handler tests the raw
// fields for "not available", scales them, and passes them through the Store methods, which end in
// StoreIdentValue and the sender's entry. The position feed is shared state: a position must be
// noted before asking whether it feeds, and the source is announced before its data.
std::atomic<tVekt2kMainDeviceRx*> ReceiveSide{nullptr};

constexpr uint16_t kTemperatureMaker = 140;

// "Not available" codes: the field's value and the ones above it.
constexpr bool HasU16(uint16_t v) { return v < 0xFFFD; }
// Only the top codes are special, so negative values down to -32768 pass here and are left to the
// range check of the store.
constexpr bool HasS16(int16_t v) { return v < 32765; }
constexpr bool HasU32(uint32_t v) { return v < 0xFFFFFFFDu; }
constexpr bool HasS32(int32_t v) { return v < 0x7FFFFFFD; }
constexpr bool HasS64(int64_t v) { return v < 0x7FFFFFFFFFFFFFFDll; }
// The four-bit GNSS type of PGN 129029 when not available.
constexpr uint8_t kGnssTypeNotAvailable = 0x0F;

// The largest available unsigned angle, 65532, gives 6.5532 rad, which is more than a full turn,
// so a raw value that passes HasU16 can still be dropped by the store.
constexpr double kAngleUnit = 0.0001;      // rad
constexpr double kTemperatureUnit = 0.01;  // K
constexpr double kKelvinOffset = 273.15;
// Equals 65532, the highest available raw pressure, times kVekt2kInchesHgPerHectopascal.
constexpr double kHighestPressure = 1935.158660153928;  // inches of mercury
// Thirty years of 365 days plus seven leap days. Being a double, it makes a date before 2000 come
// out negative instead of wrapping.
constexpr double kDaysFrom1970To2000 = 10957;

// 29315 becomes 20.0 degrees; raw 0 becomes -273.15, which is exactly the lowest temperature the
// store accepts.
double Celsius(uint16_t kelvinHundredths) { return kelvinHundredths * kTemperatureUnit - kKelvinOffset; }
// 514 is 5.14 m/s, about 9.99 knots.
double Knots(uint16_t hundredthsMs) { return hundredthsMs * 0.01 * kKnotsPerMetrePerSecond; }

tDataIdent Ident(int32_t type, uint8_t modifier = 0) {
  tDataIdent ident;
  ident.DataType = type;
  ident.Modifier = modifier;
  return ident;
}

// The stack's report to its source selection, by record kind.
template <class R>
using tReport = void (*)(const R*, uint8_t);
// Fills the report parameter of Receive for messages the source selection is not told about.
template <class R>
void NoReport(const R*, uint8_t) {}

// One registered handler: the sender must be known to the stack, the
// payload is unpacked, the node's current receive side called and the
// record reported to the source selection.
template <class R, void (*Unpack)(const N2kMsg*, R*),
          void (tVekt2kMainDeviceRx::*Slot)(const R&, const tVekt2kName&, uint8_t), tReport<R> Report>
void Receive(N2kMsg* message) {
  // Without a device there is no NAME, and the readings are filed by NAME.
  if (message == nullptr || message->Device == nullptr) return;
  // Looked up anew for each message, because the registered function carries no object; after the
  // destructor has cleared the pointer, messages are dropped here.
  tVekt2kMainDeviceRx* side = GetNmea2000ReceiveSide();
  if (side == nullptr) return;
  // Zeroed first, so that a field the unpack routine might not write has a defined value.
  R record{};
  Unpack(message, &record);
  const tVekt2kName sender = tVekt2kName::Of(N2kNameValue(message->Device));
  (side->*Slot)(record, sender, message->Source);
  // Comes after the handler and does not depend on its outcome: a record whose values were all
  // dropped is still reported.
  Report(&record, message->Source);
}

void Receive65285(N2kMsg* message) {
  // The number alone does not identify the content of a proprietary message; the manufacturer code
  // decides whether this layout applies.
  if (N2kManufacturerCode(message) != kTemperatureMaker) return;
  Receive<N2kProprietaryTemperature, &N2kUnpack65285, &tVekt2kMainDeviceRx::OnProprietary65285, &NoReport>(
      message);
}

struct tReceiveRow {
  uint32_t Pgn;
  uint8_t Kind;
  void (*Handler)(N2kMsg*);
};

using Rx = tVekt2kMainDeviceRx;
// Each row names its own instantiation of Receive, fixed at compile time. The handlers are called
// through member pointers to virtual methods, so a derived class that overrides one is reached by
// these same rows and must not register the PGN again for it.
constexpr tReceiveRow kReceiveRows[] = {
    {127250, kN2kSingleFrame,
     &Receive<N2kVesselHeading, &N2kUnpack127250, &Rx::OnVesselHeading, &N2kSourceSelHeading>},
    {127251, kN2kSingleFrame, &Receive<N2kRateOfTurn, &N2kUnpack127251, &Rx::OnRateOfTurn, &NoReport>},
    {128259, kN2kSingleFrame,
     &Receive<N2kSpeed, &N2kUnpack128259, &Rx::OnSpeedWaterReferenced, &N2kSourceSelSpeed>},
    {129025, kN2kSingleFrame,
     &Receive<N2kPositionRapid, &N2kUnpack129025, &Rx::OnPositionRapidUpdate, &N2kSourceSelPosition>},
    {129026, kN2kSingleFrame,
     &Receive<N2kCogSogRapid, &N2kUnpack129026, &Rx::OnCogSogRapidUpdate, &NoReport>},
    // A fast packet on the bus; longer ones come by the transport protocol.
    {129029, kN2kMultiPacket,
     &Receive<N2kGnssPosition, &N2kUnpack129029, &Rx::OnGnssPositionData, &N2kSourceSelGnssPosition>},
    {129539, kN2kSingleFrame, &Receive<N2kGnssDops, &N2kUnpack129539, &Rx::OnGnssDops, &NoReport>},
    {130310, kN2kSingleFrame,
     &Receive<N2kEnvironment130310, &N2kUnpack130310, &Rx::OnEnvironmentalParameters130310,
              &N2kSourceSelEnvironment>},
    {130311, kN2kSingleFrame,
     &Receive<N2kEnvironment130311, &N2kUnpack130311, &Rx::OnEnvironmentalParameters,
              &N2kSourceSelEnvironment2>},
    {130312, kN2kSingleFrame, &Receive<N2kTemperature, &N2kUnpack130312, &Rx::OnTemperature, &NoReport>},
    {65285, kN2kSingleFrame, &Receive65285},
};

// Adds the offset and brings the sum back into [0, 2 pi] once each way.
double WithOffset(double radians, double offset) {
  // One correction each way is enough while the angle lies in [0, 2 pi] and the offset is at most
  // one turn. For example 6.2 + 0.2 = 6.4 becomes about 0.117, and 0.1 - 0.3 = -0.2 becomes about
  // 6.083. A sum of exactly 2 pi stays, and the stores accept it.
  double sum = radians + offset;
  if (sum > kTwoPi) sum -= kTwoPi;
  if (sum < 0.0) sum += kTwoPi;
  return sum;
}

// The limit differs by message: source 5 becomes 37 with a limit of 4, but stays 5 with a limit of
// 13.
uint8_t TemperatureModifier(uint8_t source, uint8_t highestMapped) {
  return source <= highestMapped ? source : kVekt2kOtherTemperatureSource;
}

}  // namespace

tVekt2kMainDeviceRx::tVekt2kMainDeviceRx(tVekt2k* node) : node_(node) {
  // Published before the registrations, so that a handler finds the object from its first message
  // on. The release store pairs with the acquire load in GetNmea2000ReceiveSide.
  ReceiveSide.store(this, std::memory_order_release);
  for (const tReceiveRow& row : kReceiveRows) node_->RegisterReceive(row.Pgn, row.Kind, row.Handler, 0);
}

tVekt2kMainDeviceRx::~tVekt2kMainDeviceRx() {
  tVekt2kMainDeviceRx* self = this;
  // Clears the pointer only if it still refers to this object; if a newer receive side has already
  // put itself there, it stays.
  ReceiveSide.compare_exchange_strong(self, nullptr);
}

tVekt2kMainDeviceRx* GetNmea2000ReceiveSide() { return ReceiveSide.load(std::memory_order_acquire); }

// Compares the NAME and not the bus address, since a device can change its address. Whether the
// selection was made automatically makes no difference here; with no stored selection the answer
// is false.
bool tVekt2kMainDeviceRx::IsSelectedSource(int32_t selection, const tVekt2kName& sender) const {
  tVekt2kSelectedSource record;
  bool automatic = false;
  if (!node_->GetSelectedSource(selection, record, automatic)) return false;
  return record.NameLow == sender.Low && record.NameHigh == sender.High;
}

// The position feed.

bool tVekt2kMainDeviceRx::ChosenPositionSource(tVekt2kName& chosen) const {
  // On false, chosen is left as the caller set it, which is why callers that go on regardless
  // start it at kVekt2kNoName.
  tVekt2kSelectedSource record;
  bool automatic = false;
  if (!node_->GetSelectedSource(kPositionSelection, record, automatic)) return false;
  chosen = {record.NameLow, record.NameHigh};
  return true;
}

tVekt2kName tVekt2kMainDeviceRx::OwnName() const { return tVekt2kName::Of(node_->GetOwnName(0)); }

// Answers for the given moment without changing the feed, unlike FeedsPosition, which records the
// source it takes.
tVekt2kName tVekt2kMainDeviceRx::FedPositionSource(uint32_t now) const {
  tVekt2kName chosen;
  if (!ChosenPositionSource(chosen)) return kVekt2kNoName;
  return positionFeed_.Feeding(chosen, OwnName(), now);
}

bool tVekt2kMainDeviceRx::TakesPositionOf(const tVekt2kName& source, uint32_t now) const {
  tVekt2kName chosen;
  if (!ChosenPositionSource(chosen)) return false;
  return positionFeed_.Takes(source, chosen, OwnName(), now);
}

// Must run before FeedsPosition for the same message, so that the decision already counts it. Each
// message counts as a report of the sender, but only one with a valid position counts as a
// position; a receiver without a fix is thus heard yet gives no position.
void tVekt2kMainDeviceRx::NotePosition(const tVekt2kName& sender, bool valid) {
  const uint32_t now = CanGetTimeMs();
  tVekt2kName chosen = kVekt2kNoName;
  ChosenPositionSource(chosen);
  positionFeed_.NoteReport(sender, chosen, now);
  if (valid) positionFeed_.NoteBusPosition(sender, chosen, now);
}

tGPSInputSource tVekt2kMainDeviceRx::SourceOf(const tVekt2kName& fed) const {
  return {fed.Value(), positionFeed_.QuietMs(fed, OwnName())};
}

// Call for position messages only, since this is where a different source may be taken over. The
// caller must queue its data after this returns, so that they follow the source notice queued
// here.
bool tVekt2kMainDeviceRx::FeedsPosition(const tVekt2kName& sender) {
  const uint32_t now = CanGetTimeMs();
  if (!TakesPositionOf(sender, now)) return false;
  // The GPS state learns whose the data are, and how long that source may
  // be quiet, before the data.
  const tGPSInputSource source = SourceOf(sender);
  // Take records the sender as the source and tells whether the GPS state needs a new notice. The
  // notice is captured by value because it runs later, after the stack's steps.
  if (positionFeed_.Take(sender, source.QuietMs, now))
    node_->DeferAfterSteps([source] { N2kInputPositionSource(source); });
  return true;
}

// Has a side effect even when it answers false: the message is noted as a report of the sender.
// Call it once per message.
bool tVekt2kMainDeviceRx::FeedsValues(const tVekt2kName& sender) {
  const uint32_t now = CanGetTimeMs();
  tVekt2kName chosen = kVekt2kNoName;
  const bool any = ChosenPositionSource(chosen);
  positionFeed_.NoteReport(sender, chosen, now);
  return any && positionFeed_.Taken(sender) && positionFeed_.Feeding(chosen, OwnName(), now) == sender;
}

bool tVekt2kMainDeviceRx::FeedsOwnFix(bool valid, tGPSInputSource* source) {
  const uint32_t now = CanGetTimeMs();
  // Noted before the decision, so that this very fix can already make the own receiver the source.
  if (valid) positionFeed_.NoteOwnFix(now);
  const tVekt2kName own = OwnName();
  if (!TakesPositionOf(own, now)) return false;
  // The serial server hands the source to the GPS state with every fix.
  const tGPSInputSource taken = SourceOf(own);
  // The result is not needed here: the caller gets the source with each accepted fix, so no
  // separate notice is queued. When the answer is false, *source is not written.
  positionFeed_.Take(own, taken.QuietMs, now);
  if (source != nullptr) *source = taken;
  return true;
}

uint32_t tVekt2kMainDeviceRx::PositionGoneAfterMs(const uint8_t name[8]) const {
  return positionFeed_.GoneAfterMs(tVekt2kName::Of(N2kNameValue(name)));
}

// The stores.

tDataSourceEntry* tVekt2kMainDeviceRx::SenderEntry(const tVekt2kName& sender, uint8_t address, bool enter) {
  // The search key is built from class, type, NAME and address; the same object then serves to
  // create the entry.
  tDeviceIdent device(kVekt2kDeviceClass);
  device.DeviceType = kVekt2kDeviceType;
  device.Name = tDeviceName{sender.Low, sender.High};
  device.SourceAddress = address;
  tDataSourceTable& table = node_->DataSources();
  int32_t index = 0;
  const int32_t found = table.FindIndex(device, index);
  if (found == tDataSourceTable::kNoDevice) return nullptr;
  if (found != tDataSourceTable::kFound) {
    // A sender that has not been entered yet (its claim came before the
    // node ran, or was lost) is entered now, so that its values are its
    // own and never the shared empty entry's.
    if (!enter || !table.UpdateEntry(tDataSourceEntry(device))) return nullptr;
    // Relies on UpdateEntry appending a new entry at the end of the table.
    index = table.Count() - 1;
  }
  // Points into the node's table, so callers use it at once and do not keep it.
  return &table.At(index);
}

void tVekt2kMainDeviceRx::StoreIdentValue(const tDataIdent& ident, const tVekt2kName& sender, uint8_t address,
                                          double value, double lowest, double highest) {
  const uint32_t now = CanGetTimeMs();
  // A rejected value leaves the sender's earlier reading, with its old time stamp, as it was.
  if (!(value >= lowest && value <= highest)) return;  // also drops a value that is not a number
  // Copied because the caller's ident is const and the valid flag belongs to the stored reading.
  tDataIdent stored = ident;
  stored.Flags |= kDataValid;
  tDataValue reading(stored, true, value);
  reading.TimeStamp = now;
  if (tDataSourceEntry* entry = SenderEntry(sender, address, true)) entry->Readings.Update(reading);
}

void tVekt2kMainDeviceRx::StoreNoValue(int32_t dataType, const tVekt2kName& sender, uint8_t address) {
  // The reading goes in with valid false, and its 0.0 is not a measurement. A sender without an
  // entry has nothing to invalidate, so none is made.
  if (tDataSourceEntry* entry = SenderEntry(sender, address, false))
    entry->Readings.Update(tDataValue(Ident(dataType), false, 0.0));
}

void tVekt2kMainDeviceRx::StoreValue(int32_t dataType, const tVekt2kName& sender, uint8_t address,
                                     double value, double lowest, double highest) {
  StoreIdentValue(Ident(dataType), sender, address, value, lowest, highest);
}

void tVekt2kMainDeviceRx::StoreHeading(const tVekt2kName& sender, uint8_t address, double radians) {
  // The offset is added before the range check, and wrapping keeps a heading near north from being
  // dropped because of it.
  const double heading = WithOffset(radians, GetNmea2000Params().HeadingOffset());
  StoreValue(54, sender, address, heading, 0.0, kTwoPi);
}

void tVekt2kMainDeviceRx::StorePressure(int32_t dataType, const tVekt2kName& sender, uint8_t address,
                                        double inches, double lowest, double highest) {
  // The limits apply to the corrected pressure. The result is stored twice, under the given type
  // and as type 32 with modifier 6, so both must stay in step. 1013 hPa arrives here as about
  // 29.91 inches.
  const double pressure = inches + GetNmea2000Params().PressureOffset();
  StoreValue(dataType, sender, address, pressure, lowest, highest);
  StoreIdentValue(Ident(32, 6), sender, address, pressure, lowest, highest);
}

void tVekt2kMainDeviceRx::StoreHumidity(uint8_t modifier, const tVekt2kName& sender, uint8_t address,
                                        double fraction) {
  // The bounds are tighter than the raw field: 25000 is a fraction of 1.0, while 32000 would be
  // 1.28 and is dropped.
  StoreIdentValue(Ident(kHumidityDataType, modifier), sender, address, fraction, -1.24, 1.24);
}

void tVekt2kMainDeviceRx::StorePosition(const tVekt2kName& sender, uint8_t address, double latitude,
                                        double longitude) {
  StoreValue(2, sender, address, latitude, -kHalfPi, kHalfPi);
  StoreValue(3, sender, address, longitude, -kPi, kPi);
}

void tVekt2kMainDeviceRx::StoreSpeed(uint8_t modifier, const tVekt2kName& sender, uint8_t address,
                                     double knots) {
  // The calibration counts in ten-thousandths: 10500 turns 6.0 knots into 6.3. Modifier 0 (over
  // ground) and 2 (pitot tube) pass unchanged.
  if (modifier == 1) knots *= GetNmea2000Params().SpeedCalibration() * 0.0001;
  StoreIdentValue(Ident(30, modifier), sender, address, knots, 0.0, kVekt2kHighestSpeed);
}

void tVekt2kMainDeviceRx::StoreTemperature(uint8_t modifier, const tVekt2kName& sender, uint8_t address,
                                           double celsius) {
  // Modifier 0 is the water temperature, the one kind with a user offset; it is added before the
  // range check.
  if (modifier == 0) celsius += GetNmea2000Params().WaterTemperatureOffset();
  StoreIdentValue(Ident(31, modifier), sender, address, celsius, kVekt2kLowestTemperature,
                  kVekt2kHighestTemperature);
  // The first sensor of a kind nobody chose yet becomes its source.
  const int32_t selection = tVekt2kSourceSelection::IndexOfDataIdent(Ident(31, modifier));
  // Other selections are never adopted here, and one that already has a source keeps it.
  if (selection >= 16 && selection <= 18) node_->AdoptSourceIfUnset(selection, sender);
}

void tVekt2kMainDeviceRx::StoreWind(int32_t dataType, const tVekt2kName& sender, uint8_t address,
                                    double radians) {
  // Only type 78, the angle OnWindData stores for reference 2, gets the offset; types 76 and 77
  // are stored as they come.
  if (dataType == 78) radians = WithOffset(radians, GetNmea2000Params().WindAngleOffset());
  StoreValue(dataType, sender, address, radians, 0.0, kTwoPi);
}

// The handlers.

void tVekt2kMainDeviceRx::OnVesselHeading(const N2kVesselHeading& r, const tVekt2kName& sender,
                                          uint8_t address) {
  BeginUpdate();
  if (HasS16(r.Deviation)) StoreValue(100, sender, address, r.Deviation * kAngleUnit, -kPi, kPi);
  if (HasS16(r.Variation)) StoreValue(59, sender, address, r.Variation * kAngleUnit, -kPi, kPi);
  // Deviation and variation are already stored by now, so they survive a message whose heading is
  // missing or has an unknown reference.
  if (!HasU16(r.Heading) || r.Reference > 1) return;
  double heading = r.Heading * kAngleUnit;
  // Reference 1 is magnetic; the conversion makes type 54 a true heading whichever way the sender
  // measures.
  if (r.Reference == 1) heading = node_->MagneticToTrue(heading);
  StoreHeading(sender, address, heading);
  if (FeedsValues(sender))
    node_->DeferAfterSteps(
        [degrees = heading * kDegreesPerRadian] { N2kInputGpsValue(GetGPSState(), degrees); });
}

void tVekt2kMainDeviceRx::OnRateOfTurn(const N2kRateOfTurn& r, const tVekt2kName& sender, uint8_t address) {
  // Rejects a whole band of top codes, wider than HasS32 would.
  if (r.Rate >= 0x7FFF0000) return;
  BeginUpdate();
  // The raw unit is 1/32 of a millionth of a radian per second, and the divisor is 2 pi / 60, so
  // the result is in turns per minute: 1000000 is 0.03125 rad/s, about 0.298.
  const double rate = r.Rate * 1e-6 * 0.03125 / 0.10471975511966666;
  // The bound is 67 rad/s expressed in turns per minute.
  StoreValue(55, sender, address, rate, -639.8028712293772, 639.8028712293772);
}

void tVekt2kMainDeviceRx::OnAttitude(const N2kAttitude& r, const tVekt2kName& sender, uint8_t address) {
  BeginUpdate();
  // The order sets the data types: yaw is stored as 56, pitch as 57 and roll as 58.
  const int16_t angles[] = {r.Yaw, r.Pitch, r.Roll};
  for (int i = 0; i < 3; ++i)
    if (HasS16(angles[i])) StoreValue(56 + i, sender, address, angles[i] * kAngleUnit, -kPi, kPi);
}

void tVekt2kMainDeviceRx::OnRudder(const N2kRudder& r, const tVekt2kName& sender, uint8_t address) {
  BeginUpdate();
  if (HasS16(r.Position)) StoreValue(59, sender, address, r.Position * kAngleUnit, -kPi, kPi);
}

void tVekt2kMainDeviceRx::OnSpeedWaterReferenced(const N2kSpeed& r, const tVekt2kName& sender,
                                                 uint8_t address) {
  BeginUpdate();
  // Through a pitot tube (type 1) the speed is not the paddle's, so the
  // paddle's calibration does not apply.
  if (HasU16(r.WaterReferenced))
    StoreSpeed(r.WaterReferenceType == 1 ? 2 : 1, sender, address, Knots(r.WaterReferenced));
  if (HasU16(r.GroundReferenced)) StoreSpeed(0, sender, address, Knots(r.GroundReferenced));
}

void tVekt2kMainDeviceRx::OnPositionRapidUpdate(const N2kPositionRapid& r, const tVekt2kName& sender,
                                                uint8_t address) {
  // Both coordinates must be there; half a position would pair with the other half of an older
  // one.
  if (!HasS32(r.Latitude) || !HasS32(r.Longitude)) return;
  BeginUpdate();
  StorePosition(sender, address, r.Latitude * 1e-7 * kRadiansPerDegree,
                r.Longitude * 1e-7 * kRadiansPerDegree);
}

void tVekt2kMainDeviceRx::OnCogSogRapidUpdate(const N2kCogSogRapid& r, const tVekt2kName& sender,
                                              uint8_t address) {
  // Reference 0 is true and 1 magnetic; with any other value the course is dropped but the speed
  // is still stored.
  bool courseUsable = HasU16(r.Cog) && r.Reference <= 1;
  double course = r.Cog * kAngleUnit;
  if (courseUsable && r.Reference == 1) course = node_->MagneticToTrue(course);
  BeginUpdate();
  if (!HasU16(r.Sog)) return;
  StoreSpeed(0, sender, address, Knots(r.Sog));
  if (courseUsable) StoreValue(5, sender, address, course, 0.0, kTwoPi);
}

void tVekt2kMainDeviceRx::OnGnssPositionData(const N2kGnssPosition& r, const tVekt2kName& sender,
                                             uint8_t address) {
  BeginUpdate();
  if (HasU16(r.Date)) {
    StoreValue(139, sender, address, r.Date - kDaysFrom1970To2000, 0.0, 65532.0);
    // The model is set only when the day changes, not with every message. dateTaken_ is needed
    // because lastDate_ starts at 0, which is also a date a sender can give.
    if (dateTaken_ == 0 || r.Date != lastDate_) {
      lastDate_ = r.Date;
      dateTaken_ = 1;
      // The model keeps seconds since 2000 in 31 bits: a date after 2068
      // is held at the last second it can take.
      const double seconds = std::min((r.Date - kDaysFrom1970To2000) * 86400.0, 2147483647.0);
      // 19723 (1 January 2024) gives 8766 days, or 757382400 seconds. A date before 2000 would be
      // negative and must not reach the unsigned conversion.
      if (seconds >= 0.0) node_->SetMagneticModelTime(static_cast<uint32_t>(seconds));
    }
  }
  // The limit lies one second beyond a day, so a time within a leap second, such as 86400.5, is
  // kept.
  if (HasU32(r.Time)) StoreValue(25, sender, address, r.Time * 0.0001, 0.0, 86401.0);
  // Without a fix the coordinates a receiver sends are no position (they
  // are its last, or none): what it gave before stays, no longer valid.
  const bool fix = N2kHasValidPosition(r);
  if (!fix) {
    // These are latitude, longitude, altitude and the position error, all of which depend on a
    // fix. The method, integrity and dilutions below are stored either way.
    for (const int32_t type : {2, 3, 0, 4}) StoreNoValue(type, sender, address);
  } else {
    // This message carries degrees in units of 1e-16, not 1e-7 as in the rapid update.
    StorePosition(sender, address, r.Latitude * 1e-16 * kRadiansPerDegree,
                  r.Longitude * 1e-16 * kRadiansPerDegree);
  }
  if (fix && HasS64(r.Altitude))
    StoreValue(0, sender, address, r.Altitude * 1e-6 * kFeetPerMetre, -30259186351706.04, 30259186351706.04);
  StoreValue(114, sender, address, r.Method, 0.0, 14.0);
  // Of the two-bit integrity only "none" and "safe" are kept.
  StoreValue(115, sender, address, r.Integrity, 0.0, r.Integrity <= 3 ? 1.0 : 0.0);
  if (HasS16(r.Hdop)) StoreValue(116, sender, address, r.Hdop * 0.01, -327.64, 327.64);
  if (HasS16(r.Pdop)) StoreValue(117, sender, address, r.Pdop * 0.01, -327.64, 327.64);
  if (HasS32(r.GeoidalSeparation))
    StoreValue(118, sender, address, r.GeoidalSeparation * 0.01 * kNauticalMilesPerMetre, -11592.872570194386,
               11592.872570194386);
  // A type of 15 says the sender does not know its system: no value either way.
  if (r.GnssType != kGnssTypeNotAvailable)
    StoreValue(119, sender, address, r.GnssType == 3 || r.GnssType == 4 ? 1.0 : 0.0, 0.0, 15.0);
  // Estimates the position error from the dilution: 3 m per unit for methods 2 to 4, otherwise 5
  // m. With method 1 and a raw Pdop of 150 it is 1.5 * 5 = 7.5 m, about 0.004 nautical miles. A
  // negative dilution falls below the lower bound and is dropped.
  if (fix && HasS16(r.Pdop)) {
    const double factor = r.Method >= 2 && r.Method <= 4 ? 3.0 : 5.0;
    StoreValue(4, sender, address, r.Pdop * factor * 0.01 * kNauticalMilesPerMetre, 0.0, 1000.0);
  }
}

void tVekt2kMainDeviceRx::OnWindData(const N2kWindData& r, const tVekt2kName& sender, uint8_t address) {
  int32_t angleType = 0;
  int32_t speedType = 0;
  // Computed even when the raw angle is not available; the HasU16 test before StoreWind keeps such
  // a result out.
  double angle = r.Angle * kAngleUnit;
  switch (r.Reference) {
    case 0: angleType = 76, speedType = 79; break;
    // Magnetic wind is turned to true so that it can share types 76 and 79 with reference 0.
    case 1:
      angleType = 76, speedType = 79;
      angle = node_->MagneticToTrue(angle);
      break;
    case 2: angleType = 78, speedType = 80; break;
    case 3: angleType = 77, speedType = 79; break;
    default: return;
  }
  // Begun only once the reference is known to be one of the four, so a message of another kind
  // starts no update.
  BeginUpdate();
  if (HasU16(r.Speed)) StoreValue(speedType, sender, address, Knots(r.Speed), 0.0, kVekt2kHighestSpeed);
  if (HasU16(r.Angle)) StoreWind(angleType, sender, address, angle);
}

void tVekt2kMainDeviceRx::OnEnvironmentalParameters130310(const N2kEnvironment130310& r,
                                                          const tVekt2kName& sender, uint8_t address) {
  BeginUpdate();
  // Fixed modifiers, as this message has separate fields: 0 for water, 1 for outside.
  if (HasU16(r.WaterTemperature)) StoreTemperature(0, sender, address, Celsius(r.WaterTemperature));
  if (HasU16(r.OutsideTemperature)) StoreTemperature(1, sender, address, Celsius(r.OutsideTemperature));
  if (HasU16(r.Pressure))
    StorePressure(151, sender, address, r.Pressure * kVekt2kInchesHgPerHectopascal, 0.0, kHighestPressure);
}

void tVekt2kMainDeviceRx::OnEnvironmentalParameters(const N2kEnvironment130311& r, const tVekt2kName& sender,
                                                    uint8_t address) {
  const uint8_t modifier = TemperatureModifier(r.TemperatureSource, 4);
  BeginUpdate();
  if (HasU16(r.Temperature)) StoreTemperature(modifier, sender, address, Celsius(r.Temperature));
  // A humidity from another source is dropped, whereas an unmapped temperature source is kept
  // under modifier 37.
  if (r.HumiditySource <= 1 && HasS16(r.Humidity))
    StoreHumidity(r.HumiditySource, sender, address, r.Humidity * 0.00004);
  if (HasU16(r.Pressure))
    StorePressure(151, sender, address, r.Pressure * kVekt2kInchesHgPerHectopascal, 0.0, kHighestPressure);
}

void tVekt2kMainDeviceRx::OnTemperature(const N2kTemperature& r, const tVekt2kName& sender, uint8_t address) {
  const uint8_t modifier = TemperatureModifier(r.Source, 13);
  // Tested before BeginUpdate, since the temperature is the only value stored from this message.
  if (!HasU16(r.ActualTemperature)) return;
  BeginUpdate();
  StoreTemperature(modifier, sender, address, Celsius(r.ActualTemperature));
}

void tVekt2kMainDeviceRx::OnProprietary65285(const N2kProprietaryTemperature& r, const tVekt2kName& sender,
                                             uint8_t address) {
  const uint8_t modifier = TemperatureModifier(r.Source, 8);
  if (HasU16(r.Temperature)) StoreTemperature(modifier, sender, address, Celsius(r.Temperature));
}

// The base keeps nothing from this message; its row in the table is there so that an override can
// receive it.
void tVekt2kMainDeviceRx::OnGnssDops(const N2kGnssDops&, const tVekt2kName&, uint8_t) {}
