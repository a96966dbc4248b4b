// The game program. It starts the library the way the phone's Java side does and
// plays it headless on a fixed clock, or in a desktop window when one can open.
#include <cstdio>

int main() {
    std::printf("game: the player program of the school-ball makeover game.\n"
                "It will start the library as the phone does, play a scripted run on a fixed\n"
                "clock and write its frames as PNG, or open a window when a display is there.\n");
    return 0;
}
