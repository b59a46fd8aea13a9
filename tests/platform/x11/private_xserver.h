#pragma once

// An X server of the test's own, for tests that change server-wide settings
// (key repeat, pointer mapping, screen modes) which other tests running on
// the shared server must not see. $DISPLAY points at it while it lives.

#include <string>
#include <sys/types.h>

namespace gestalo::test {

class PrivateXServer {
public:
    // Starts Xvfb with one screen of the given size; running() says whether it came up.
    explicit PrivateXServer(const std::string& screen = "2560x1600x24");
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool running() const { return m_pid > 0 && !m_display.empty(); }
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
    std::string m_previousDisplay;
    bool m_hadDisplay = false;
};

} // namespace gestalo::test
