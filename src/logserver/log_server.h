#pragma once

// Receives files from the client window: text messages on a control port,
// the bytes on a data port. The two connections of one client are paired by
// the client's address; files land in one folder and nowhere else.

#include <QDir>
#include <QHostAddress>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace gestalo::logserver {

struct ControlMessage;

struct LogServerOptions {
    QHostAddress address = QHostAddress::Any;
    quint16 controlPort = 200;
    quint16 dataPort = 5999;
    QDir folder;
    // A control message ends when the client has been silent this long; the
    // client pauses 2000 ms between its messages.
    int quietMs = 1000;
};

class LogServer final : public QObject {
    Q_OBJECT
public:
    // report receives one line per stored, refused or incomplete transfer.
    LogServer(LogServerOptions options, std::function<void(const std::string&)> report, QObject* parent = nullptr);
    ~LogServer() override;

    // Starts listening on both ports; on failure returns false with a reason.
    bool listen(std::string& error);
    // The ports listened on, useful when 0 asked the system to choose.
    quint16 controlPort() const;
    quint16 dataPort() const;

private:
    struct Session;

    void acceptControl();
    void acceptData();
    void controlReadable(Session& session);
    void flushControl(Session& session);
    void handleMessage(Session& session, const ControlMessage& message);
    void dataReadable(Session& session);
    void startTransfer(Session& session, std::uint64_t size);
    void finishTransfer(Session& session);
    void abandonTransfer(Session& session, const char* why);
    void dropSessionIfDone(Session& session);
    QString pathOf(const std::string& name) const;

    LogServerOptions m_options;
    std::function<void(const std::string&)> m_report;
    QTcpServer* m_controlServer;
    QTcpServer* m_dataServer;
    std::vector<std::unique_ptr<Session>> m_sessions;
};

} // namespace gestalo::logserver
