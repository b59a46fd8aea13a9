#pragma once

// The windows around the recorder, as tests and benchmarks see them: they
// remember what the recorder asked of them.

#include "core/capture/capture.h"
#include "core/capture/recorder_host.h"

#include <string>
#include <vector>

namespace gestalo::test {

class RecordingTray final : public core::TrayIcon {
public:
    void setImageList(core::TrayImageList list) override { lists.push_back(list); }
    void setVisible(bool v) override { visible = v; }
    bool isVisible() const override { return visible; }
    bool acceptsBalloons() const override { return balloonsAccepted; }
    void showBalloon(const std::string& title, const std::string& text, int) override
    {
        balloons.push_back(title + "|" + text);
    }

    std::vector<core::TrayImageList> lists;
    std::vector<std::string> balloons;
    bool visible = false;
    bool balloonsAccepted = true;
};

// Holds one capture as the active capture window would.
class RecordingHost final : public core::RecorderHost {
public:
    core::Capture* activeCapture() override { return capture; }
    void showMainWindowMaximized() override { steps.push_back("show"); }
    void bringMainWindowToFront() override { steps.push_back("front"); }
    void closeCaptureAreaForm() override { steps.push_back("close"); }
    void setStatusPanelText(const std::string& text) override { status = text; }
    void startProjectSave() override { ++saves; }

    core::Capture ownCapture;
    core::Capture* capture = &ownCapture;
    std::vector<std::string> steps;
    std::string status;
    int saves = 0;
};

} // namespace gestalo::test
