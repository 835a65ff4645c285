#pragma once
// The place line under an address: city, county, state and country joined
// as the waypoint and feature details show them. Header-only, because the
// chart renderer below this floor writes found streets' addresses with it.
//
// Thread ownership: a plain function on the caller's texts.

#include "kernel/String.h"

// Appends the place line to out (on a line of its own when out holds
// text): the city; for a "USA" place without a city, the county and
// " County"; the state when it differs from the city; the country unless
// the state is a two-letter one. Parts are joined by ", " only after
// something of the place line itself, and an empty place adds nothing.
inline void FormatPlaceName(tString& out, const tString& city, const tString& county, const tString& state,
                            const tString& country) {
  tString line = city;
  auto join = [&line](const tString& part) {
    if (!line.IsEmpty()) line.Append(tString(", "));
    line.Append(part);
  };
  if (country.Equals(tString("USA")) && city.IsEmpty() && !county.IsEmpty()) {
    line.Append(county);
    line.Append(tString(" County"));
  }
  if (!state.IsEmpty() && !state.Equals(city)) join(state);
  if (!country.IsEmpty() && state.Length() != 2) join(country);
  if (line.IsEmpty()) return;
  if (!out.IsEmpty()) out.AppendChar('\n');
  out.Append(line);
}
