#include "ui/editor/node_content_dialog.h"

#include <QLineEdit>
#include <QPushButton>

namespace gestalo::ui {

NodeContentDialog::NodeContentDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("FormFillNode");
    setWindowTitle("Fill Node text...");
    setFixedSize(313, 73);
    setWindowModality(Qt::ApplicationModal);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName("Edit1");
    m_edit->setGeometry(8, 8, 297, 24);
    m_ok = new QPushButton("OK", this);
    m_ok->setObjectName("BitBtn1");
    m_ok->setGeometry(230, 40, 75, 25);
    m_ok->setDefault(true);

    connect(m_edit, &QLineEdit::textChanged, this, &NodeContentDialog::textEdited);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void NodeContentDialog::openAt(const QString& text, const QPoint& topLeft)
{
    // setText() reports nothing when the text is already there; the first
    // fill is to be applied like any change.
    m_edit->setText(text);
    emit textEdited(m_edit->text());
    // Every keystroke is applied at once: a selected text would be gone with
    // the first one.
    m_edit->end(false);
    move(topLeft);
    show();
    raise();
    activateWindow();
    m_edit->setFocus();
}

} // namespace gestalo::ui
