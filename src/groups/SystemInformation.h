#pragma once
// The system information box of the system menu: the product, its software
// versions and build label, the GPS receiver's version on units with
// charts, the sonar module's version on units with sonar and the chart or
// sonar configuration version.
//
// Runs on the task of the menu line that opens it (under the window lock);
// each source it reads takes its own lock.

#include <cstdint>

#include "kernel/Ref.h"

class tString;
class tWindow;
class tWndPopupBox;

// The box's text, its lines joined by "\n", in the phrases of language.
tString BuildSystemInformationText(int32_t language);

// Opens the box over parent; its one answer reports 1 to parent.
tRef<tWndPopupBox> ShowSystemInformation(tWindow* parent, int32_t language);
