#pragma once
// The sun and moon package's messages (package 19): the two calculation
// requests and their answers, which start with the request's number.
//
// Values; built by the poster, read by the receiver.

#include <cstdint>

#include "kernel/DateTime.h"
#include "kernel/MailAddress.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Message.h"

inline constexpr int32_t kSunMoonPackageId = 19;

enum : int16_t {
  kMsgSMSunInformation = 0,
  kMsgSMMoonInformation = 1,
  kMsgSMSunCalculation = 2,
  kMsgSMMoonCalculation = 3,
};

// Bits of the answers' flags.
enum : int16_t {
  kSunMoonNoSet = 0x0001,
  kSunMoonNoRise = 0x0002,
  // The sun only: above or below the horizon all day, with neither time.
  kSunMoonAboveAllDay = 0x0010 | kSunMoonNoRise | kSunMoonNoSet,
  kSunMoonBelowAllDay = 0x0020 | kSunMoonNoRise | kSunMoonNoSet,
};

// What a calculation is asked for: where, which day, and local time minus
// UTC in seconds.
struct tSunMoonQuery {
  tMercatorPoint Position;
  tDateTime Date;
  int32_t UtcOffset = 0;
};

template <int16_t Number>
class tMsgSMCalculation : public tMessage {
public:
  tMsgSMCalculation(int16_t number, const tSunMoonQuery& query, tMailAddress reply)
      : tMessage(kSunMoonPackageId, Number),
        requestNumber(number),
        position(query.Position),
        date(query.Date),
        utcOffset(query.UtcOffset),
        replyAddress(reply) {}

  int16_t requestNumber;
  tMercatorPoint position;
  tDateTime date;
  int32_t utcOffset;
  tMailAddress replyAddress;
};
using tMsgSMSunCalculation = tMsgSMCalculation<kMsgSMSunCalculation>;
using tMsgSMMoonCalculation = tMsgSMCalculation<kMsgSMMoonCalculation>;

template <int16_t Number>
class tMsgSMInformation : public tMessage {
public:
  explicit tMsgSMInformation(int16_t number = 0)
      : tMessage(kSunMoonPackageId, Number), requestNumber(number) {}

  int16_t requestNumber;
  tDateTime rise;
  tDateTime set;
  int16_t flags = 0;
  double illuminatedFraction = 0.0;  // the moon only
  bool waxing = false;               // the moon only
};
using tMsgSMSunInformation = tMsgSMInformation<kMsgSMSunInformation>;
using tMsgSMMoonInformation = tMsgSMInformation<kMsgSMMoonInformation>;
