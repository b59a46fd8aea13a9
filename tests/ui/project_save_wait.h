#pragma once

// Saves run in the background: these run a command and wait for the save
// it started, if any.

#include "ui/shell/main_window.h"
#include "ui/shell/project_commands.h"

#include <QSignalSpy>

namespace gestalo::test {

// True when command started a save that wrote its capture.
template <typename Command> bool savedAfter(ui::MainWindow& window, Command command)
{
    QSignalSpy finished(&window.projectCommands(), &ui::ProjectCommands::saveFinished);
    command();
    if (window.projectCommands().isBusy())
        finished.wait(30000);
    return !finished.isEmpty() && finished.front().front().toBool();
}

// The active capture saved into the folder typed for it.
inline bool saveAllAndWait(ui::MainWindow& window, const QString& chosenPath)
{
    return savedAfter(window, [&] { window.projectCommands().SaveAll(chosenPath); });
}

} // namespace gestalo::test
