#include "ui/shell/client_connect_window.h"

#include "platform/user_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>

namespace gestalo::ui {

namespace {

// Bytes kept queued in the data socket: enough to keep loopback busy, small
// enough that a large file is never read into memory whole.
constexpr qint64 kChunkBytes = 1 << 20;
constexpr qint64 kQueuedBytes = 4 * kChunkBytes;

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

ClientConnectWindow::ClientConnectWindow(platform::UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_dialogs(dialogs)
    , m_controlSocket(new QTcpSocket(this))
    , m_dataSocket(new QTcpSocket(this))
    , m_pause(new QTimer(this))
{
    setObjectName("FormClientConnect");
    setWindowTitle("FormClientConnect");

    auto* intro = wrappedLabel(
        "This feature is functional but it requires an instance of the Talvor server and an IP in order to work.",
        this);
    intro->setObjectName("Label5");
    m_address = new QLineEdit("127.0.0.1", this);
    m_address->setObjectName("JvIpAddress1");
    const QString part = "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])";
    m_address->setValidator(
        new QRegularExpressionValidator(QRegularExpression("^(" + part + "(\\." + part + "){3})?$"), m_address));
    m_connect = button("Connect", "BitBtn1", this);
    auto* help = wrappedLabel("This feature is used during pilot studies. Please ask the person who is responsible to "
                              "give you the IP of the server. Type the IP in the edit box and press Connect.",
        this);
    help->setObjectName("Label2");
    m_fileToPost = new QLineEdit(this);
    m_fileToPost->setObjectName("EditFileToPost");
    m_size = new QLineEdit(this);
    m_size->setObjectName("Edit1");
    m_size->setReadOnly(true);
    m_browse = button("Browse", "BitBtn4", this);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName("Memo1");
    m_memo->setReadOnly(true);
    m_close = button("Close", "BitBtn3", this);
    m_send = button("Send file", "BitBtn2", this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Server IP:", this), 0, 0);
    grid->addWidget(m_address, 0, 1);
    grid->addWidget(m_connect, 0, 2);
    grid->addWidget(new QLabel("Filename:", this), 1, 0);
    grid->addWidget(m_fileToPost, 1, 1);
    grid->addWidget(m_browse, 1, 2);
    grid->addWidget(new QLabel("Size (bytes):", this), 2, 0);
    grid->addWidget(m_size, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    buttons->addWidget(m_send);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addWidget(help);
    layout->addWidget(m_memo, 1);
    layout->addLayout(buttons);
    resize(460, 380);

    connect(m_connect, &QPushButton::clicked, this, &ClientConnectWindow::connectToServer);
    connect(m_send, &QPushButton::clicked, this, &ClientConnectWindow::sendFile);
    connect(m_close, &QPushButton::clicked, this, &ClientConnectWindow::onCloseClicked);
    connect(m_browse, &QPushButton::clicked, this, &ClientConnectWindow::browseForFile);

    m_pause->setSingleShot(true);
    m_pause->setInterval(kMessagePauseMs);
    connect(m_pause, &QTimer::timeout, this, &ClientConnectWindow::nextStep);

    // Without either connection the server cannot place the bytes: a send
    // under way ends before the error is shown.
    for (QTcpSocket* socket : { m_controlSocket, m_dataSocket })
        connect(socket, &QAbstractSocket::errorOccurred, this,
            [this, socket] { failSend(socket->errorString().toStdString()); });
    connect(m_dataSocket, &QAbstractSocket::connected, this, [this] {
        if (m_step == Step::WaitingForData) {
            m_step = Step::Writing;
            sendFileBytes();
        }
    });
    connect(m_dataSocket, &QAbstractSocket::bytesWritten, this, [this] {
        if (m_step == Step::Writing)
            sendFileBytes();
    });
}

ClientConnectWindow::~ClientConnectWindow() = default;

void ClientConnectWindow::setPorts(quint16 controlPort, quint16 dataPort)
{
    m_controlPort = controlPort;
    m_dataPort = dataPort;
}

void ClientConnectWindow::setMessagePauseMs(int pauseMs) { m_pause->setInterval(pauseMs); }

void ClientConnectWindow::connectToServer()
{
    const QString address = m_address->text().trimmed();
    if (address.isEmpty())
        return;
    m_controlSocket->abort();
    m_controlSocket->connectToHost(address, m_controlPort);
}

void ClientConnectWindow::sendFile()
{
    if (isSending())
        return;
    if (m_controlSocket->state() == QAbstractSocket::UnconnectedState) {
        m_dialogs.showError("Error: You are not connected");
        return;
    }
    // The field keeps only the name; the file is still found where it was.
    const QFileInfo chosen(
        QDir(m_browsedFolder.isEmpty() ? QDir::currentPath() : m_browsedFolder), m_fileToPost->text());
    m_sendPath = chosen.absoluteFilePath();
    const QString name = chosen.fileName();
    m_fileToPost->setText(name);
    m_send->setEnabled(false);
    m_controlSocket->write("FILE!" + QFile::encodeName(name));
    m_step = Step::AfterName;
    m_pause->start();
}

void ClientConnectWindow::nextStep()
{
    switch (m_step) {
    case Step::AfterName: {
        QFile file(m_sendPath);
        if (!file.open(QIODevice::ReadOnly)) {
            failSend(QString("Cannot open file \"%1\". %2").arg(m_sendPath, file.errorString()).toStdString());
            return;
        }
        m_announcedSize = file.size();
        m_size->setText(QString::number(m_announcedSize));
        m_step = Step::AfterSizeRead;
        m_pause->start();
        return;
    }
    case Step::AfterSizeRead:
        m_controlSocket->write("SIZE!" + m_size->text().toLatin1());
        m_step = Step::AfterSize;
        m_pause->start();
        return;
    case Step::AfterSize: {
        m_sendFile = std::make_unique<QFile>(m_sendPath);
        if (!m_sendFile->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            failSend(QString("Cannot open file \"%1\". %2").arg(m_sendPath, m_sendFile->errorString()).toStdString());
            return;
        }
        m_bytesQueued = 0;
        if (m_dataSocket->state() == QAbstractSocket::ConnectedState) {
            m_step = Step::Writing;
            sendFileBytes();
            return;
        }
        m_step = Step::WaitingForData;
        if (m_dataSocket->state() == QAbstractSocket::UnconnectedState)
            m_dataSocket->connectToHost(m_address->text().trimmed(), m_dataPort);
        return;
    }
    case Step::Idle:
    case Step::WaitingForData:
    case Step::Writing:
        return;
    }
}

void ClientConnectWindow::sendFileBytes()
{
    // Only the announced bytes go out, even if the file grew since: the
    // server would take more as the start of a file nobody announced.
    while (m_bytesQueued < m_announcedSize && m_dataSocket->bytesToWrite() < kQueuedBytes) {
        const QByteArray chunk = m_sendFile->read(std::min(kChunkBytes, m_announcedSize - m_bytesQueued));
        if (chunk.isEmpty())
            break;
        const qint64 written = m_dataSocket->write(chunk);
        if (written < 0)
            return; // the socket reports its error itself
        m_bytesQueued += written;
    }
    const bool fileEnded = m_bytesQueued >= m_announcedSize || m_sendFile->atEnd();
    if (fileEnded && m_dataSocket->bytesToWrite() == 0) {
        if (m_bytesQueued < m_announcedSize) {
            failSend(
                QString("The file \"%1\" became shorter while it was sent.").arg(m_fileToPost->text()).toStdString());
            return;
        }
        m_memo->appendPlainText("File Sent");
        finishSend(true);
    }
}

void ClientConnectWindow::resetSend()
{
    m_pause->stop();
    m_sendFile.reset();
    m_step = Step::Idle;
    m_send->setEnabled(true);
}

void ClientConnectWindow::finishSend(bool sent)
{
    resetSend();
    emit sendFinished(sent);
}

void ClientConnectWindow::failSend(const std::string& error)
{
    // The send stops before the box is up: its steps must not go on while
    // the box waits for the operator.
    const bool wasSending = isSending();
    resetSend();
    m_dialogs.showError(error);
    if (wasSending)
        emit sendFinished(false);
}

void ClientConnectWindow::onCloseClicked() { hide(); }

void ClientConnectWindow::browseForFile()
{
    const QString path = QFileDialog::getOpenFileName(this);
    if (!path.isEmpty())
        chooseFile(path);
}

void ClientConnectWindow::chooseFile(const QString& path)
{
    const QFileInfo info(path);
    m_browsedFolder = info.absolutePath();
    m_fileToPost->setText(info.absoluteFilePath());
    m_size->setText(QString::number(info.exists() ? info.size() : -1));
}

} // namespace gestalo::ui
