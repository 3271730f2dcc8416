// Engine foundation: the two game exceptions that end a run of the game thread.
#pragma once

#include <exception>
#include <memory>
#include <string>

// A script or data error; whatever reaches the game thread ends the game. It may carry the reason
// (naming the file or data at fault), which what() then answers instead of "GameErr", so that the
// message that ends the game says what went wrong.
class EGameErr : public std::exception {
public:
    EGameErr() = default;
    explicit EGameErr(const std::string& reason) : reason_(std::make_shared<const std::string>(reason)) {}
    const char* what() const noexcept override { return reason_ ? reason_->c_str() : "GameErr"; }

private:
    // Shared, so that copying the exception never allocates or throws.
    std::shared_ptr<const std::string> reason_;
};

// The normal end of the game.
class EGameEnd : public std::exception {
public:
    const char* what() const noexcept override { return "GameEnd"; }
};
