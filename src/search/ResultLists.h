#pragma once
// The shared pieces the searches keep their state in and hand results out
// with: the doubly linked lists of the merged alphabetic lists, the address
// record and the address search's work record, the holders other packages
// take result lists over with, the growable name lists, and the attributes
// of a chart feature read for a result.
//
// Ownership: a tString member owns its units (copies copy them); a tRef
// member shares (copies add a reference, the last release destroys); a
// tResourceID shares its object. A holder assignment gives the new array
// its reference before the old one loses its own, so assigning a holder to
// itself changes nothing. The records carry no lock and belong to the
// thread that builds them.

#include <cstdint>
#include <utility>

#include "database/GrowableArray.h"
#include "database/da5/LineAttributes.h"
#include "kernel/Collation.h"
#include "kernel/Ref.h"
#include "kernel/String.h"
#include "search/DataSearchMessages.h"
#include "search/SearchRecords.h"

class tDA5Library;
class tFileRead;
class tFeatureAttributes;

// ---------------------------------------------------------------------------
// Linked lists. Both links of a node own a reference, so the nodes of a list
// of two or more hold each other alive; only Clear (which the destructor
// runs) breaks those cycles. A node releases its previous link, then its
// next link.

struct tNameNode {
  tString Name;
  tSearchEntryReference Entry;
  int32_t Values[4] = {};
  tRef<tNameNode> Next;
  tRef<tNameNode> Previous;
};

struct tCursorNode {
  int16_t Library = 0;
  int32_t Position = 0;
  int32_t EntryCount = 0;
  uint8_t Grouped = 0;
  tRef<tCursorNode> Next;
  tRef<tCursorNode> Previous;
};

struct tSteppingCursorNode {
  int16_t Library = 0;
  int32_t Position = 0;
  int32_t EntryCount = 0;
  int32_t Step = 0;  // 0, +1 or -1
  tRef<tSteppingCursorNode> Next;
  tRef<tSteppingCursorNode> Previous;
};

template <class tNode>
class tRefList {
public:
  using tNodeRef = tRef<tNode>;

  tRefList() = default;
  tRefList(const tRefList&) = delete;
  tRefList& operator=(const tRefList&) = delete;
  ~tRefList() { Clear(); }

  void PushBack(const tNodeRef& node) {
    node->Previous = Tail;
    node->Next = nullptr;
    if (Tail)
      Tail->Next = node;
    else
      Head = node;
    Tail = node;
    ++Count;
  }

  // To walk a list while removing from it, step back to Previous(node)
  // before removing node; Next then continues with the node that followed.
  void Remove(const tNodeRef& node) {
    const tNodeRef held = node;  // the links below may hold its last references
    if (held->Previous) held->Previous->Next = held->Next;
    if (held->Next) held->Next->Previous = held->Previous;
    if (Head == held) Head = held->Next;
    if (Tail == held) Tail = held->Previous;
    held->Next = nullptr;
    held->Previous = nullptr;
    --Count;
  }

  // The node after node, or the head for a null node.
  tNodeRef Next(const tNodeRef& node) const { return node ? node->Next : Head; }
  // The node before node, or the tail for a null node.
  tNodeRef Previous(const tNodeRef& node) const { return node ? node->Previous : Tail; }

  void Clear() {
    while (Tail) {
      Tail->Next = nullptr;
      Tail = tNodeRef(Tail->Previous);
    }
    Head = nullptr;
    Count = 0;
  }

  int32_t Count = 0;
  tNodeRef Head;
  tNodeRef Tail;
};

// ---------------------------------------------------------------------------
// Records

struct tAddressRecord {
  tString Name;
  int32_t Values[4] = {};
  tString Lines[7];
  int32_t Value = 0;
  tString Text8;
  tString Text9;
  tString Text10;
};

// The address search's state for one request; built empty, its members
// released in reverse order.
struct tSearchWorkRecord {
  int32_t HouseNumber = 0;
  int32_t Value1 = 0;
  tLineAttributes Road;
  int32_t Library = 0;
  uint8_t FirstSideMatches = 0;
  uint8_t SecondSideMatches = 0;
  tNameKey PlacesA;
  tNameKey PlacesB;
  tString AddressA;
  tString AddressB;
  tNameKey Requested;
  tResultList<tAddressMatch> Results;
  int32_t Value2 = 0;
  tStringPair RoadName;
  int32_t RoadCodes[2] = {};
  tString Area;
  uint8_t Exact = 0;
  uint8_t Flags[3] = {};
};

// ---------------------------------------------------------------------------
// Holders other packages take result lists over with.

template <class T>
struct tCountedHolder {
  int32_t Count = 0;
  tRef<T> Items;
};
using tPositionArray = tCountedHolder<tMercatorPoint>;
using tNearestWaypointList = tCountedHolder<tNearestWaypointItem>;
using tIntersectionList = tCountedHolder<tIntersectionItem>;
using tRoadList = tCountedHolder<tRoadListItem>;

struct tNearestList {
  int16_t Count = 0;
  int16_t Value = 0;  // the final flag of the list it came with
  tRef<tNearestListItem> Items;
};

struct tNameList {
  tRef<tNameListItem> Items;
  int32_t Count = 0;
};

struct tAddressList {
  int32_t Count = 0;
  tRef<tAddressMatch> Items;
  int32_t Value = 0;
};

// ---------------------------------------------------------------------------
// Growable lists: the name list of the place searches and the text-pair list
// of the address and nearest searches.

// Positive when the element sorts before the key.
template <class T, class tKey>
using tElementCompare = int32_t (*)(const T& element, const tKey& key);

template <class T>
struct tGrowableList : tGrowableArray<T> {
  using tGrowableArray<T>::Count;
  using tGrowableArray<T>::Capacity;
  using tGrowableArray<T>::Elements;

  bool Grow(int32_t n) { return this->Reserve(n); }

  // Nothing is inserted when the list cannot grow.
  void Insert(const T& element, int32_t index) {
    if (index < 0 || index > Count) return;
    const T copy = element;  // element may live in the list
    if (Count >= Capacity) Grow(Count + Count / 2 + 1);
    if (Count >= Capacity) return;
    for (int32_t i = Count; i > index; --i) Elements[i] = std::move(Elements[i - 1]);
    Elements[index] = copy;
    ++Count;
  }

  // The first element that compares equal, else the insertion point.
  template <class tKey>
  int32_t Find(const tKey& key, tElementCompare<T, tKey> compare) const {
    int32_t lo = 0;
    int32_t hi = Count;
    while (lo != hi) {
      int32_t mid = (lo + hi) / 2;
      const int32_t r = compare(Elements[mid], key);
      if (r == 0) {
        while (mid > 0 && compare(Elements[mid - 1], key) == 0) --mid;
        return mid;
      }
      if (r < 0)
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  }
};
using tNameItemList = tGrowableList<tNameListItem>;
using tTextPairList = tGrowableList<tTextRecord>;

// The place searches' order: the accent-sensitive collation of the
// element's first text, negated.
int32_t CompareNameItem(const tNameListItem& element, const tString& key);

// ---------------------------------------------------------------------------
// Attributes of a feature for a result: a copy of the definition's
// prototype of its kind (1 point, 2 line, 3 area) with the feature record at
// position read into it; the copy shares the prototype's arrays and owns its
// texts. Empty when the library has no such definition. prepare, when
// given, sets fields of the copy before the read.
using tPrepareAttributes = void (*)(tFeatureAttributes& attributes, void* context);
tRef<tFeatureAttributes> ReadResultAttributes(tDA5Library& library, int16_t definition, tFileRead& stream,
                                              int32_t position, tPrepareAttributes prepare = nullptr,
                                              void* context = nullptr);

// A new trail's style values.
constexpr uint8_t DefaultTrailStyleByte() { return 13; }
constexpr uint16_t DefaultTrailStyleWord() { return 0xffff; }
