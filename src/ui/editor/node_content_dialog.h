#pragma once

// "Fill Node text...": the operator types the whole text of a node. Every
// change is reported at once, so the node follows the typing and closing the
// dialog in any way keeps what was typed.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace gestalo::ui {

class NodeContentDialog final : public QDialog {
    Q_OBJECT
public:
    explicit NodeContentDialog(QWidget* parent = nullptr);

    QLineEdit* textEdit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }

    // Fills the edit (reported as a change too) and shows the dialog modal,
    // its top-left corner at topLeft; returns at once.
    void openAt(const QString& text, const QPoint& topLeft);

signals:
    void textEdited(const QString& text);

private:
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace gestalo::ui
