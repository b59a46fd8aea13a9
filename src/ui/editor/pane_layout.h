#pragma once

// Small layout pieces the capture window's panes share.

#include <QGroupBox>
#include <QSplitter>

namespace gestalo::ui {

// No pane shrinks below this, so that none is cut off when the window is small.
inline constexpr int kMinimumPaneSize = 100;

inline QGroupBox* namedGroup(const QString& title, const QString& objectName, QWidget* parent = nullptr)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(objectName);
    return box;
}

inline QSplitter* namedSplitter(Qt::Orientation orientation, const QString& objectName)
{
    auto* s = new QSplitter(orientation);
    s->setObjectName(objectName);
    s->setChildrenCollapsible(false);
    return s;
}

inline void keepMinimumPaneSize(QSplitter* s)
{
    for (int i = 0; i < s->count(); ++i)
        s->widget(i)->setMinimumSize(kMinimumPaneSize, kMinimumPaneSize);
}

} // namespace gestalo::ui
