#pragma once

#include <string>

namespace gestalo::platform {

// Modal messages to the operator.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // A message box with one OK button; returns when it is closed.
    virtual void showMessage(const std::string& text) = 0;
    // The same for a failure, with the error icon where the box has one.
    virtual void showError(const std::string& text) { showMessage(text); }
};

} // namespace gestalo::platform
