#include "shell/run.h"

// Arguments and environment are deliberately not read: the program has no options.
int main() {
  orvex::run();
  return 0;
}
