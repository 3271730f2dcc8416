// Process entry point of the game.
#include <cstdio>

int main(int, char**)
{
    std::puts("lucent: the game window is not built yet");
    return 0;
}
