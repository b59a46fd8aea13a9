#pragma once

// The program-wide objects a window is built with, all of them fakes or
// plain in-memory state, for widgets tests.

#include "core/capture/report_log.h"
#include "core/capture/snapshot_list.h"
#include "core/shell/program_state.h"
#include "platform/fake/fake_platform.h"
#include "ui/shell/app_context.h"

namespace gestalo::test {

struct FakeAppContext {
    core::ProgramState state;
    core::BitmapList snaps;
    core::ReportLog log;
    platform::fake::FakeScreenGrabber grabber;
    platform::fake::FakePointerConfiner confiner;
    platform::fake::FakeSoundPlayer sound;
    platform::fake::FakeUserDialogs dialogs;
    platform::fake::ManualClock clock;
    ui::AppContext context { state, snaps, log, grabber, confiner, sound, dialogs, clock };
};

} // namespace gestalo::test
