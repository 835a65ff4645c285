#pragma once
// The start-up test card: until the group manager composes the first page,
// the graphics package shows a frame of its own primitives on the screen
// canvas (boxes, circles of every style, ring segments, a triangle, a
// polygon, an ellipse and built-in images).
//
// Thread ownership: any task; the screen canvas is made once under the
// graphics lock and drawn by the caller.

class tPackageGraphics;

// Draws the test card into an 800 x 480 target.
void DrawGraphicsTestCard(tPackageGraphics& graphics);
// Makes the screen canvas and ScreenGraphics on first use, draws the test
// card and presents it; false while the shell has no screen to show it on.
bool PresentGraphicsTestCard();
