#pragma once
// The start-up test card: until the group manager composes the first page,
// the graphics package shows a frame of its own primitives on the screen
// canvas (boxes, circles of every style, ring segments, a triangle, a
// polygon, an ellipse and built-in images).
//
// Thread ownership: any task; the screen canvas is made once under the
// graphics lock and drawn by the caller.

class tPackageGraphics;

// The interface the test card draws through: the screen's (ScreenGraphics)
// once the event generator has made it, until then one of its own.
tPackageGraphics* TestCardGraphics();
// Draws the test card into an 800 x 480 target.
void DrawGraphicsTestCard(tPackageGraphics& graphics);
// Draws the test card through ScreenGraphics (or, before the event
// generator has made it, a canvas of its own) and presents it; false while
// the shell has no screen to show it on.
bool PresentGraphicsTestCard();
