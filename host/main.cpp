// The game program: it starts the library the way the phone's Java side does
// and plays it in a desktop window, or headless on a fixed clock from a script.
#include "host/game_main.h"

int main(int argc, char** argv) {
    return host::runGame(argc, argv);
}
