#pragma once
// The driver tables the CAN layer chooses from: TCP to the bus program and
// SocketCAN (both over the active transport's own connection), and tables
// filled by name from a loaded library. Each comes with its bus-off test.
// Called only from inside a stack (tCanTransport::Active).

#include "n2k/stack/CanTypes.h"

class tSharedLibrary;

const CanDriverTable& TcpDriverTable();
bool TcpBusOff();

const CanDriverTable& SocketCanDriverTable();
bool SocketCanBusOff();

// Fills the table from the library's exports by their names. Answers true
// when every entry but canReadStatus was found; canReadStatus tells whether
// that one was found too.
bool FillDriverTable(const tSharedLibrary& library, CanDriverTable& table, bool& canReadStatus);

// The USB adapter's test: its transmit error counter reads exactly 127.
bool AdapterBusOff();
// The CAN library's test: bit 1 of its status flags.
bool CanLibraryBusOff();
