// Loaded only through needed.dll.
__declspec(dllexport) int deeper_value() { return 2; }
