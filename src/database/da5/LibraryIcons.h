#pragma once
// The icons of the loaded chart libraries, shared across libraries: image
// set 7 of the image store holds one image per distinct icon name, and a
// table of name hashes says which image a name has. A library's icon map
// (tIconIndex) points into it; icons of later libraries reuse the images of
// earlier ones by name hash.
//
// Thread ownership: filled by the library loads and emptied by the library
// scan, both on the database task with the library lock held exclusively;
// readers hold that lock shared and only read the icon maps.

#include <cstdint>

inline constexpr int32_t kLibraryIconImageSet = 7;
// The shared count is a 16-bit number: icons past it get no image.
inline constexpr int32_t kMaxLibraryIcons = 0x7FFF;
// An icon image at least this wide and this high is skipped (kept 0 x 0).
inline constexpr int32_t kLargestIconWidth = 267;
inline constexpr int32_t kLargestIconHeight = 161;

// Empties image set 7 and the shared hash table (the scan, before loading).
void ClearLibraryIcons();
// The number of distinct icons stored so far.
int32_t LibraryIconCount();
// The image of a name hash, or -1.
int32_t FindLibraryIcon(int32_t hash);
