#pragma once
#include <stdexcept>
#include <string>

namespace lenex {

// The one failure type of the core: its what() is a single Russian sentence for the user.
class LenexError : public std::runtime_error {
public:
    explicit LenexError(const std::string& sentence) : std::runtime_error(sentence) {}
};

}  // namespace lenex
