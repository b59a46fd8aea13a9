#pragma once

#include "core/base/program_state.h"
#include "core/storage/project_writer.h"
#include "core/storage/storage_test_support.h"
#include "platform/fake/fake_platform.h"
#include "ui/fake_app_context.h"
#include "ui/shell/main_window.h"
#include "ui/shell/project_commands.h"
#include "ui/ui_test_app.h"

#include <QSignalSpy>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace gestalo::test {

// A shown main window beside a project folder "proj" that already holds a
// saved small capture (event 1 presses the left button at 120 ms, event 2 is
// a key at 300 ms). prepare may change the capture before it is saved.
class SavedProjectWindowTest : public testing::Test, protected FakeAppContext {
protected:
    explicit SavedProjectWindowTest(const std::function<void(core::Capture&)>& prepare = {})
        : window((testApplication(), context), systemInfo)
    {
        testing_support::SmallCapture saved;
        if (prepare)
            prepare(saved.capture);
        core::OpenProject saverProject;
        core::SaveAll(core::ProjectPaths::forChosenPath(folder.string()), saved.capture, saved.list, saved.logLines,
            saverProject, temp.path() / "no-profile", {}, core::FileSync::None);
        window.show();
    }

    // Opens the project and waits until it is read; true when it opened.
    bool open()
    {
        QSignalSpy finished(&window.projectCommands(), &ui::ProjectCommands::openFinished);
        if (!window.projectCommands().openProject(QString::fromStdString(xml.string())))
            return false;
        return finished.wait(30000) && finished.front().front().toBool();
    }

    testing_support::TempFolder temp;
    std::filesystem::path folder = temp.path() / "proj";
    std::filesystem::path xml = folder / "proj.xml";
    platform::fake::FakeSystemInfo systemInfo;
    ui::MainWindow window;
};

} // namespace gestalo::test
