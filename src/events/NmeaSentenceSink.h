#pragma once
// Where the event generator's NMEA 0183 output goes: the serial server's
// sentence queue, installed at start-up by the program once the serial
// server takes sentences. Without a sink the sentences are dropped.
//
// Installed before the tasks run (or by a test); called on the event
// generator's task.

class tString;

using tNmeaSentenceSink = void (*)(const tString& sentence);

void SetNmeaSentenceSink(tNmeaSentenceSink sink);
// Hands one finished sentence (checksum and line end included) to the sink.
void QueueNmeaSentence(const tString& sentence);
