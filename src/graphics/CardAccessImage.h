#pragma once
// The card-access symbol: built-in image 75 drawn at the bottom right of the
// screen while the card is read, at most once per composed screen (the
// flash package's card-image byte, cleared at each composition).
//
// Thread ownership: called on the thread that read the card unit, through
// the card device's notice hook (storage/flash/PosixDevice.h).

// Draws the image onto the screen canvas and presents it, unless it was
// already drawn since the last composition or there is no screen yet.
void ShowCardAccessImage();
