#pragma once

// A capture window over fake platform objects, and captures to show in it.

#include "core/base/program_state.h"
#include "core/capture/capture.h"
#include "core/capture/event_records.h"
#include "core/capture/report_log.h"
#include "core/capture/snapshot_list.h"
#include "platform/fake/fake_platform.h"
#include "ui/common/app_context.h"
#include "ui/editor/capture_window.h"
#include "ui/fake_app_context.h"

#include "ui/ui_test_app.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <string>

namespace gestalo::ui::test {

inline QApplication& application() { return gestalo::test::testApplication(); }

// Appends event number n of the given kind as the recorder does.
inline core::TreeNode* addEvent(core::Capture& capture, const std::string& kind, int n)
{
    const bool key = kind == "KeyDown" || kind == "KeyUp";
    return core::AddEventsNode(capture,
        { .id = std::to_string(n),
            .time = std::to_string(n * 40),
            .type = kind,
            .description = "step " + std::to_string(n),
            .x = std::to_string(100 + n),
            .y = std::to_string(200 + n),
            .key = key ? "65" : "",
            .text = key ? "1" : "0" });
}

class EditorTest : public ::testing::Test, protected gestalo::test::FakeAppContext {
protected:
    EditorTest()
    {
        application();
        window = new CaptureWindow(context, std::move(firstSession));
    }
    ~EditorTest() override { delete window.data(); }

    QPointer<CaptureWindow> window;
};

} // namespace gestalo::ui::test
