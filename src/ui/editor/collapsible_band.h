#pragma once

// A titled band whose content the operator folds away with a click on the title.

#include <QWidget>

class QToolButton;

namespace gestalo::ui {

class CollapsibleBand final : public QWidget {
    Q_OBJECT
public:
    CollapsibleBand(const QString& title, QWidget* content, QWidget* parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    QWidget* content() const { return m_content; }

private:
    QToolButton* m_header;
    QWidget* m_content;
};

} // namespace gestalo::ui
