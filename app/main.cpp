// mathgallery: plays the show in a window, a terminal or headless, with its
// optional trace, snapshots and recording.
#include "app/program.h"

int main(int argc, char** argv) { return mg::runProgram(argc, argv); }
