#include "ui/shell/qt_user_dialogs.h"

#include "ui/common/path_text.h"

#include <QApplication>
#include <QMessageBox>

namespace gestalo::ui {

void QtUserDialogs::showMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), messageText(text), QMessageBox::Ok, m_parent);
    box.setObjectName("UserMessage");
    box.exec();
}

void QtUserDialogs::showError(const std::string& text)
{
    QMessageBox box(
        QMessageBox::Critical, QApplication::applicationName(), messageText(text), QMessageBox::Ok, m_parent);
    box.setObjectName("UserMessage");
    box.exec();
}

} // namespace gestalo::ui
