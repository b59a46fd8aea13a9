#pragma once

#include <memory>

// Injects pointer motion through a connection of its own and then makes no
// further request, so nothing it does makes the server flush anybody's output.
class XTestInjector {
public:
    XTestInjector();
    ~XTestInjector();
    bool connected() const;
    void moveTo(int x, int y);
    // Presses and releases a key by keycode, whatever it types, and waits
    // until the server has taken both in (a round trip, which flushes).
    void tapKey(int keycode);

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};
