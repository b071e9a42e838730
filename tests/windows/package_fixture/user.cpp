// The program whose package is being put together.
__declspec(dllimport) int needed_value();
int main() { return needed_value() == 3 ? 0 : 1; }
