// Loaded by the program directly; loads deeper.dll in turn.
__declspec(dllimport) int deeper_value();
__declspec(dllexport) int needed_value() { return deeper_value() + 1; }
