#pragma once

#include "platform/user_dialogs.h"

class QWidget;

namespace gestalo::ui {

// Message boxes with one OK button, parented to the main window.
class QtUserDialogs final : public platform::UserDialogs {
public:
    explicit QtUserDialogs(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    void setParent(QWidget* parent) { m_parent = parent; }
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;

private:
    QWidget* m_parent;
};

} // namespace gestalo::ui
