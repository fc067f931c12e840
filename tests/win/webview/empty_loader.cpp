// A DLL named like the WebView2 loader that exports nothing: the binding must say which entry
// point is missing.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
