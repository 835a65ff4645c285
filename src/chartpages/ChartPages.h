#pragma once
// The chart page's place in the window factory: tWndGPSMap for {0, 3002}
// and {0, 3003}.

// Registers its constructor and its cursor texts' computation on the
// window-calculation task; called once at start-up (and by tests).
void RegisterChartPages();
