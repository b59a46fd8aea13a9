#pragma once

#include <stdexcept>

namespace gestalo::core {

// A failure that ends the current command; the UI catches it at the command
// boundary and shows what() to the operator.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace gestalo::core
