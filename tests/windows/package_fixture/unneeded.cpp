// Lies in the same folder, as a test library does, and nothing loads it.
__declspec(dllexport) int unneeded_value() { return 7; }
