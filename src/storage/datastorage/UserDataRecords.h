#pragma once
// The value types of the user data (waypoints, icons, trail points, routes)
// and their stream forms of the user-data file exchange (format versions 2
// and 3). The store file has its own payload layouts (RecordPayloads.h).
//
// Values used by one thread at a time; the data-storage lock guards the ones
// it holds.

#include <cstdint>
#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/String.h"

class tSerialize;

constexpr float kNoDepth = 99999.0f;
constexpr int32_t kMaxTrailPoints = 10000;
constexpr int32_t kMaxRouteLegs = 100;
// The longest waypoint name the store keeps, in UTF-8 bytes: every name is
// cut to it when it comes in, so the list shows before a restart what it
// shows after one.
constexpr int32_t kMaxWaypointNameBytes = 128;

// The name cut to kMaxWaypointNameBytes, never inside a character.
tString LimitWaypointName(const tString& name);

class tWaypointRecord {
public:
  tMercatorPoint Position;
  int32_t Elevation = 0;   // feet
  float Depth = kNoDepth;  // feet, 99999 = none
  tString Name;
  tString Comment;           // fields separated by '~'
  int32_t CreationTime = 0;  // seconds since 2000-01-01 00:00
  int32_t Symbol = 0;
  int32_t Kind = 0;  // 0 waypoint, 1 route point

  bool Equals(const tWaypointRecord& other) const;
  int32_t GetTextNumber() const;
  void SetTextFromNumber(int32_t number);
  void GetCommentField1(tString& field) const;
  void GetCommentField2(tString& field) const;
  void GetCommentField3(tString& field) const;
  void GetCommentField4(tString& field) const;
  void SetCommentField1(const tString& field);
  void SetCommentField2(const tString& field);
  void SetCommentField3(const tString& field);
  void SetCommentField4(const tString& field);

private:
  void GetCommentField(int32_t k, tString& field) const;
  void SetCommentField(int32_t k, const tString& field);
};

struct tIconRecord {
  int32_t y = 0;
  int32_t x = 0;
  int32_t Symbol = 0;
  bool Equals(const tIconRecord& other) const {
    return y == other.y && x == other.x && Symbol == other.Symbol;
  }
};

// A trail's points with one connected bit per point (a set bit joins the
// point to the one before it).
class tTrailPoints {
public:
  tTrailPoints() = default;
  tTrailPoints(const tTrailPoints& other);
  tTrailPoints& operator=(const tTrailPoints& other);
  ~tTrailPoints();

  // New buffers for n points (previous contents dropped, count kept); n <= 0
  // releases both, as does a lack of memory.
  void Resize(int32_t n);
  void SetCount(int32_t n);
  // Takes the first n points of the buffers as the array's content, keeping
  // them; false (nothing changed) when n does not fit the room.
  bool SetCountInRoom(int32_t n) {
    if (n < 0 || n > room_) return false;
    count_ = static_cast<int16_t>(n);
    return true;
  }
  int16_t GetCount() const { return count_; }
  int32_t GetRoom() const { return room_; }
  bool IsConnected(int32_t i) const;
  void SetConnected(int32_t i, bool connected);
  tMercatorPoint& PointAt(int32_t i) { return points_[i]; }
  const tMercatorPoint& PointAt(int32_t i) const { return points_[i]; }
  void CopyPoints(int32_t destination, const tTrailPoints& source, int32_t sourceIndex, int32_t n);
  bool Equals(const tTrailPoints& other) const;
  bool HasBuffers() const { return !points_.IsEmpty(); }

private:
  int16_t count_ = 0;
  int32_t room_ = 0;
  tRef<tMercatorPoint> points_;
  tRef<uint32_t> flags_;
};

// The exchanged part of a route slot.
struct tRouteRecord {
  tString Name;
  uint8_t Reversed = 0;
  int16_t LegCount = 0;
  int16_t Legs[kMaxRouteLegs] = {};
  uint8_t ShowOnChart = 1;
  uint32_t OptionWord = 0;
};

tSerialize& WriteWaypointRecord(tSerialize& stream, const tWaypointRecord& record, int32_t version);
tSerialize& ReadWaypointRecord(tSerialize& stream, tWaypointRecord& record, int32_t version);
tSerialize& WriteIconRecord(tSerialize& stream, const tIconRecord& record);
tSerialize& ReadIconRecord(tSerialize& stream, tIconRecord& record);
tSerialize& WriteTrailPoints(tSerialize& stream, const tTrailPoints& points);
// A count above 10000 reads nothing more and leaves the array unchanged.
tSerialize& ReadTrailPoints(tSerialize& stream, tTrailPoints& points);
tSerialize& WriteRouteRecord(tSerialize& stream, const tRouteRecord& route);
// A leg count outside 0..100 stops the read with the legs left unchanged.
tSerialize& ReadRouteRecord(tSerialize& stream, tRouteRecord& route);
tSerialize& WriteUInt16Field(tSerialize& stream, uint16_t value);
tSerialize& ReadUInt16Field(tSerialize& stream, uint16_t& value);
tSerialize& WriteInt32Field(tSerialize& stream, int32_t value);
tSerialize& ReadInt32Field(tSerialize& stream, int32_t& value);
tSerialize& WriteEnum16(tSerialize& stream, int32_t value);
tSerialize& ReadEnum16(tSerialize& stream, int32_t& value);

// A depth outside 0..99999 means none.
inline float SanitiseDepth(float depth) { return depth >= 0.0f && depth <= kNoDepth ? depth : kNoDepth; }
