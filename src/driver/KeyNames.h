#pragma once
// Names of the keys the game tracks, as the headless script writes them (the
// key-table name without its KEY_ prefix: "RETURN", "LMENU", "A", "0").

// The PC set-1 scan code (extended keys 0x80 | code) of a name, or -1.
int KeyName_ToScanCode(const char* name);
// The name of a scan code, or null when the game does not track it.
const char* KeyName_FromScanCode(int scanCode);
