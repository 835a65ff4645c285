#pragma once
// The chart highlights of the navigation: the waypoints made from chart
// features that the chart page's route or the current navigation passes.
// A waypoint whose feature the data search can name highlights that
// feature (the database's selected features); any other such waypoint is
// highlighted by its slot (the plotter's highlighted waypoints). Both lists
// are sent every time, empty when nothing applies; the chart page's own
// modes (4, 7, 9, 10, 11) keep theirs and nothing is sent.
//
// Any task; runs outside the event generator's lock (it reads data
// storage and the saved navigation state, record 27).

void SendChartHighlights();
