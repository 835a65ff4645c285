#pragma once
// The X11 CLIPBOARD selection as an image source: the program owns the
// selection and serves the last offered PNG as "image/png" to whoever asks
// (TARGETS answered too). It keeps its own display connection and a serving
// thread, so it works whatever video driver the window uses.
//
// Thread-safe: Offer may be called from any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Takes the selection and keeps the bytes until another program takes it.
// False, with the reason in error, when no X display can be reached.
bool OfferClipboardImage(std::vector<uint8_t> png, std::string* error = nullptr);

// True while this process owns the selection.
bool OwnsClipboard();

}  // namespace platform
