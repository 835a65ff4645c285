#pragma once
// The screen copy: the shown frame goes to the desktop's clipboard as a PNG
// image.
//
// Thread ownership: runs inside PresentFrame, on the presenting thread, with
// DisplayLock held.

#include <cstdint>
#include <vector>

// Converts an 800 x 480 RGB555 frame to a PNG; false when encoding fails.
bool EncodeFramePng(const uint16_t* pixels, std::vector<uint8_t>& png);

// Offers the frame on the clipboard. A clipboard that cannot be taken leaves
// nothing copied; the request counts as served either way.
bool CopyFrameToClipboard(const uint16_t* pixels);
