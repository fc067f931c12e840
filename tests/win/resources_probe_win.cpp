#include <windows.h>

// A do-nothing program carrying the executable's resources and header flags, so that they can
// be checked while the program's own entry point is not built with them yet.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
