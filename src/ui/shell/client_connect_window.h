#pragma once

// Program > Connect to Server: sends one file to a log server over two TCP
// connections, text messages on the control port and the file's bytes on the
// data port. The server tells the messages apart only by the pauses between
// them, so the pauses are part of the protocol; they run on timers and the
// window stays responsive.

#include <QAbstractSocket>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QFile;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTcpSocket;
class QTimer;

namespace gestalo::platform {
class UserDialogs;
}

namespace gestalo::ui {

class ClientConnectWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr quint16 kControlPort = 200;
    static constexpr quint16 kDataPort = 5999;
    static constexpr int kMessagePauseMs = 2000;

    explicit ClientConnectWindow(platform::UserDialogs& dialogs, QWidget* parent = nullptr);
    ~ClientConnectWindow() override;

    // Other ports and pauses, for tests and benchmarks.
    void setPorts(quint16 controlPort, quint16 dataPort);
    void setMessagePauseMs(int pauseMs);

    QLineEdit* addressEdit() const { return m_address; }
    QLineEdit* fileToPostEdit() const { return m_fileToPost; }
    QLineEdit* fileSizeEdit() const { return m_size; }
    QPlainTextEdit* simulationLines() const { return m_memo; }
    QPushButton* connectButton() const { return m_connect; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* browseButton() const { return m_browse; }

    // Connect: opens the control connection to the address, unless blank.
    void connectToServer();
    // Send file: the messages, the pauses, then the bytes.
    void sendFile();
    // Close: hides the window; the connections stay open for later sends.
    void onCloseClicked();
    // Browse: lets the operator pick the file.
    void browseForFile();
    // What Browse does with the chosen path.
    void chooseFile(const QString& path);

    bool isSending() const { return m_step != Step::Idle; }

signals:
    // A send has ended: every byte handed to the system (true), or stopped by
    // an error that was shown (false).
    void sendFinished(bool sent);

private:
    enum class Step { Idle, AfterName, AfterSizeRead, AfterSize, WaitingForData, Writing };

    void nextStep();
    void sendFileBytes();
    void resetSend();
    void finishSend(bool sent);
    // Ends a send under way, if any, and shows the error.
    void failSend(const std::string& error);

    platform::UserDialogs& m_dialogs;
    quint16 m_controlPort = kControlPort;
    quint16 m_dataPort = kDataPort;

    QLineEdit* m_address;
    QLineEdit* m_fileToPost;
    QLineEdit* m_size;
    QPlainTextEdit* m_memo;
    QPushButton* m_connect;
    QPushButton* m_send;
    QPushButton* m_close;
    QPushButton* m_browse;

    QTcpSocket* m_controlSocket;
    QTcpSocket* m_dataSocket;
    QTimer* m_pause;

    Step m_step = Step::Idle;
    QString m_browsedFolder; // where a bare name in the file field is looked up
    QString m_sendPath;
    std::unique_ptr<QFile> m_sendFile;
    qint64 m_announcedSize = 0;
    qint64 m_bytesQueued = 0;
};

} // namespace gestalo::ui
