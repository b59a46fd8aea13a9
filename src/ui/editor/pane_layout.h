#pragma once

// Small layout pieces the capture window's panes share.

#include <QGroupBox>
#include <QSettings>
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

// Where each user's split between panes is kept: an ini file under the XDG
// config folder, apart from the program's DefaultSettings.ini.
inline QSettings paneLayoutSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Gestalo-GUI", "pane-layout");
}

// Puts back the sizes this user last gave to the named splitters under
// group; those never moved keep theirs.
inline void restoreSplits(QWidget& window, const QString& group)
{
    QSettings settings = paneLayoutSettings();
    settings.beginGroup(group);
    for (QSplitter* s : window.findChildren<QSplitter*>())
        if (!s->objectName().isEmpty())
            if (const QByteArray state = settings.value(s->objectName()).toByteArray(); !state.isEmpty())
                s->restoreState(state);
}

inline void saveSplits(QWidget& window, const QString& group)
{
    QSettings settings = paneLayoutSettings();
    settings.beginGroup(group);
    for (QSplitter* s : window.findChildren<QSplitter*>())
        if (!s->objectName().isEmpty())
            settings.setValue(s->objectName(), s->saveState());
}

} // namespace gestalo::ui
