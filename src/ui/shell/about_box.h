#pragma once

#include <QDialog>

namespace gestalo::ui {

class AboutBox final : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};

// The program's icon, drawn rather than loaded so that it is always there.
QIcon programIcon();

} // namespace gestalo::ui
