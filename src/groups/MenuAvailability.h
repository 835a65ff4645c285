#pragma once
// Which menu lines a unit shows: the rules a menu line applies while it is
// built, over the model's capabilities and a few settings. Pure: the caller
// gathers the inputs (GatherMenuAvailability reads them from their owners).
//
// No state.

#include <cstdint>

struct tMenuAvailabilityInputs {
  // The model row.
  bool Chart = false;
  bool Sonar = false;
  bool Imaging = false;
  int32_t SonarChannels = 0;
  // How many of the transducer capabilities 1, 0 and 2 the sonar has.
  int32_t TransducerCapabilities = 0;
  bool Plumbeam = false;
  // The advanced-menus flag (window factory record 26).
  bool Advanced = false;
  // Bytes 16 and 32 of the navigation alarm settings.
  bool ArrivalAlarmOn = false;
  bool OffCourseAlarmOn = false;
  // The last byte of sonar record 7 of the current setup.
  uint8_t SonarRecord7Last = 1;
  // Byte 15 of the plotter's options record 32 of the current chart window.
  uint8_t PlotterOptions32Byte15 = 1;
  int32_t CurrentMode = 1000;
  int32_t CurrentModeKind = 0;
  // The unit options' heading-reference selector (byte 36).
  int32_t HeadingReference = 0;
};

bool IsMenuLineAvailable(int32_t itemId, const tMenuAvailabilityInputs& in);

// The inputs as the unit stands now.
tMenuAvailabilityInputs GatherMenuAvailability();
