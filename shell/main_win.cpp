#include <windows.h>

#include "shell/run.h"

// The graphical subsystem's entry: no console. Arguments and environment are deliberately not
// read: the program has no options.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  orvex::run();
  return 0;
}
