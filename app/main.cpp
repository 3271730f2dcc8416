// Process entry point of the game.
#include "app/GameApp.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    return RunGameApp(std::vector<std::string>(argv + 1, argv + argc));
}
