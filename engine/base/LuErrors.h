// Engine foundation: the two game exceptions that end a run of the game thread.
#pragma once

#include <exception>

// A script or data error; whatever reaches the game thread ends the game.
class EGameErr : public std::exception {
public:
    const char* what() const noexcept override { return "GameErr"; }
};

// The normal end of the game.
class EGameEnd : public std::exception {
public:
    const char* what() const noexcept override { return "GameEnd"; }
};
