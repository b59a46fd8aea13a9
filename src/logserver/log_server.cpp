/*
 * Receives files over two TCP ports: the control connection carries FILE! and SIZE! messages, and
 * the bytes follow on a data connection that acceptData pairs with the newest unpaired control
 * connection from the same address. Both connections of a client share one Session. Control bytes
 * collect in pending until quietMs of silence, a disconnect or arriving data flushes them into
 * handleMessage, which opens a numbered .partial file in startTransfer. dataReadable writes bytes
 * until the announced size is reached; finishTransfer then renames the file to the first free
 * numbered name, while abandonTransfer leaves it as .partial. A session is dropped once both its
 * sockets have closed.
 */
#include "logserver/log_server.h"

#include "logserver/transfer_rules.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace gestalo::logserver {

// Owned by m_sessions; socket and timer lambdas hold a raw pointer to it, which is why
// dropSessionIfDone erases it only after both sockets are null.
struct LogServer::Session {
    QTcpSocket* control = nullptr;
    QTcpSocket* data = nullptr;
    QHostAddress peer;
    QByteArray pending; // control bytes of a message not yet ended by a pause
    bool discarding = false; // dropping an overlong message until the next pause
    // Single-shot timer restarted by every control read; its timeout ends the current message.
    QTimer quiet;
    std::string announcedName; // from FILE!, waiting for its SIZE!
    // Set when FILE! named a refused name, so the SIZE! that follows is dropped without a second
    // report.
    bool nameRefused = false;
    std::unique_ptr<QFile> file; // the transfer under way, written as NAME.partial
    std::string fileName;
    // Announced byte count and bytes written so far; the transfer finishes when they are equal.
    std::uint64_t size = 0;
    std::uint64_t received = 0;
};

namespace {

constexpr qint64 kReadChunk = 1 << 20;
constexpr qsizetype kMaxMessageBytes = 1024;
// Copies of one name beyond this are refused rather than searched for.
constexpr int kMaxNumber = 9999;

// Renames from to to unless to exists. Returns 0 or the errno value.
int moveWithoutReplacing(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // A file system without that flag: link() fails where rename() would replace.
    if (::link(from, to) != 0)
        return errno;
    ::unlink(from);
    return 0;
}

// NAME, then NAME.1, NAME.2, ...
std::string numberedName(const std::string& name, int number)
{
    return number == 0 ? name : name + "." + std::to_string(number);
}

bool samePeer(const QHostAddress& a, const QHostAddress& b)
{
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

std::string peerText(const QHostAddress& peer)
{
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    return (isV4 ? QHostAddress(v4) : peer).toString().toStdString();
}

} // namespace

LogServer::LogServer(LogServerOptions options, std::function<void(const std::string&)> report, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_report(std::move(report))
    , m_controlServer(new QTcpServer(this))
    , m_dataServer(new QTcpServer(this))
{
    connect(m_controlServer, &QTcpServer::newConnection, this, &LogServer::acceptControl);
    connect(m_dataServer, &QTcpServer::newConnection, this, &LogServer::acceptData);
}

LogServer::~LogServer()
{
    for (auto& session : m_sessions) {
        // The sockets die with the servers, after the sessions: they must
        // not call back into them.
        for (QTcpSocket* socket : { session->control, session->data })
            if (socket)
                socket->disconnect(this);
        if (session->file)
            abandonTransfer(*session, "the server stopped");
    }
}

bool LogServer::listen(std::string& error)
{
    if (!m_controlServer->listen(m_options.address, m_options.controlPort)) {
        error = "cannot listen on control port " + std::to_string(m_options.controlPort) + ": "
            + m_controlServer->errorString().toStdString();
        return false;
    }
    if (!m_dataServer->listen(m_options.address, m_options.dataPort)) {
        error = "cannot listen on data port " + std::to_string(m_options.dataPort) + ": "
            + m_dataServer->errorString().toStdString();
        m_controlServer->close();
        return false;
    }
    // Stores the ports actually bound, which differ from the options when 0 let the system choose.
    m_options.controlPort = m_controlServer->serverPort();
    m_options.dataPort = m_dataServer->serverPort();
    return true;
}

quint16 LogServer::controlPort() const { return m_controlServer->serverPort(); }

quint16 LogServer::dataPort() const { return m_dataServer->serverPort(); }

void LogServer::acceptControl()
{
    while (QTcpSocket* socket = m_controlServer->nextPendingConnection()) {
        auto session = std::make_unique<Session>();
        Session* s = session.get();
        s->control = socket;
        s->peer = socket->peerAddress();
        s->quiet.setSingleShot(true);
        s->quiet.setInterval(m_options.quietMs);
        connect(&s->quiet, &QTimer::timeout, this, [this, s] { flushControl(*s); });
        connect(socket, &QTcpSocket::readyRead, this, [this, s] { controlReadable(*s); });
        // On disconnect, bytes still buffered are read and flushed at once instead of waiting for
        // the timer; a transfer whose data connection never came is abandoned.
        connect(socket, &QTcpSocket::disconnected, this, [this, s] {
            controlReadable(*s);
            flushControl(*s);
            s->control->deleteLater();
            s->control = nullptr;
            if (s->file && !s->data)
                abandonTransfer(*s, "the client left before sending the data");
            dropSessionIfDone(*s);
        });
        m_sessions.push_back(std::move(session));
    }
}

void LogServer::acceptData()
{
    while (QTcpSocket* socket = m_dataServer->nextPendingConnection()) {
        // The newest control connection from the same address that has no
        // data connection yet is the client that opened this one.
        Session* match = nullptr;
        // Walks m_sessions from the back, which holds sessions in accept order, so the latest
        // matching control connection wins.
        for (auto it = m_sessions.rbegin(); it != m_sessions.rend() && !match; ++it)
            if (!(*it)->data && samePeer((*it)->peer, socket->peerAddress()))
                match = it->get();
        if (!match) {
            m_report("refused data connection from " + peerText(socket->peerAddress()) + ": no control connection");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Session* s = match;
        s->data = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, s] { dataReadable(*s); });
        // When the data side closes, remaining bytes are read first; a file still open then holds
        // fewer bytes than announced and is abandoned.
        connect(socket, &QTcpSocket::disconnected, this, [this, s] {
            dataReadable(*s);
            if (s->file)
                abandonTransfer(*s, "the data connection closed early");
            s->data->deleteLater();
            s->data = nullptr;
            dropSessionIfDone(*s);
        });
        if (socket->bytesAvailable() > 0)
            dataReadable(*s);
    }
}

void LogServer::controlReadable(Session& session)
{
    if (!session.control)
        return;
    const QByteArray bytes = session.control->readAll();
    if (bytes.isEmpty())
        return;
    // Real messages are a name or a number: a flood is dropped up to the
    // next pause, not kept.
    if (!session.discarding) {
        session.pending += bytes;
        // Example: 1000 pending bytes plus a 100-byte read give 1100, over 1024, so the message is
        // dropped and later bytes are ignored until flushControl clears discarding.
        if (session.pending.size() > kMaxMessageBytes) {
            m_report("refused control message from " + peerText(session.peer) + ": longer than "
                + std::to_string(kMaxMessageBytes) + " bytes");
            session.pending.clear();
            session.discarding = true;
        }
    }
    session.quiet.start();
}

void LogServer::flushControl(Session& session)
{
    session.quiet.stop();
    session.discarding = false;
    if (session.pending.isEmpty())
        return;
    const std::string chunk = session.pending.toStdString();
    session.pending.clear();
    for (const ControlMessage& message : parseControlChunk(chunk))
        handleMessage(session, message);
}

void LogServer::handleMessage(Session& session, const ControlMessage& message)
{
    switch (message.kind) {
    case ControlMessage::Kind::File:
        if (session.file)
            abandonTransfer(session, "a new file was announced");
        session.announcedName.clear();
        session.nameRefused = false;
        if (auto reason = refusedNameReason(message.value)) {
            m_report("refused \"" + message.value + "\": " + *reason);
            session.nameRefused = true;
        } else {
            session.announcedName = message.value;
        }
        return;
    case ControlMessage::Kind::Size: {
        if (session.file)
            abandonTransfer(session, "a new size was announced");
        if (session.announcedName.empty()) {
            if (!session.nameRefused)
                m_report("refused SIZE!" + message.value + " from " + peerText(session.peer) + ": no file announced");
            return;
        }
        const auto size = parseAnnouncedSize(message.value);
        if (!size) {
            m_report("refused \"" + session.announcedName + "\": bad size \"" + message.value + "\"");
            session.announcedName.clear();
            return;
        }
        startTransfer(session, *size);
        return;
    }
    case ControlMessage::Kind::Unknown:
        m_report("refused message \"" + message.value + "\" from " + peerText(session.peer));
        return;
    }
}

void LogServer::startTransfer(Session& session, std::uint64_t size)
{
    // The name is moved out and then cleared, since a moved-from string has no specified value; a
    // later SIZE! then needs a new FILE!.
    const std::string name = std::move(session.announcedName);
    session.announcedName.clear();
    // A partial file of an earlier or a concurrent transfer is never
    // touched: this one takes the next free number. NewOnly does not follow
    // a link left at the name either.
    std::unique_ptr<QFile> file;
    // Tries a.log.partial, a.log.partial.1, ... up to kMaxNumber; NewOnly fails when the path
    // exists, so a taken number moves on to the next.
    for (int number = 0; number <= kMaxNumber; ++number) {
        file = std::make_unique<QFile>(pathOf(numberedName(name + std::string(kPartialSuffix), number)));
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        // exists follows links, so isSymLink is checked too: a dangling link still counts as a
        // taken name and the search goes on.
        if (!file->exists() && !QFileInfo(file->fileName()).isSymLink())
            break; // not for want of a free name
    }
    if (!file->isOpen()) {
        m_report("refused \"" + name + "\": cannot write: " + file->errorString().toStdString());
        return;
    }
    session.file = std::move(file);
    session.fileName = name;
    session.size = size;
    session.received = 0;
    // A zero-byte file is complete at once; otherwise data already waiting on the data connection
    // is read now, as no new readyRead may come for it.
    if (size == 0)
        finishTransfer(session);
    else if (session.data && session.data->bytesAvailable() > 0)
        dataReadable(session);
}

void LogServer::dataReadable(Session& session)
{
    if (!session.data)
        return;
    // Data arriving ends the message before it, whatever the pause; the
    // control bytes sent before the data may still wait in the socket.
    if (session.data->bytesAvailable() > 0 && session.control) {
        // Pulls in control bytes already received but not yet buffered by the socket, without
        // blocking, so a FILE!/SIZE! sent just before the data is handled first.
        session.control->waitForReadyRead(0);
        controlReadable(session);
    }
    // Data arriving counts as the end of the pending message, so the transfer is started before
    // the loop below decides whether the bytes belong to a file.
    if (!session.pending.isEmpty() && session.data->bytesAvailable() > 0)
        flushControl(session);
    qint64 discarded = 0;
    while (session.data->bytesAvailable() > 0) {
        if (!session.file) {
            discarded += session.data->skip(session.data->bytesAvailable());
            continue;
        }
        // Reads no more than the bytes still owed: with 10 announced and 15 waiting, 10 are
        // written, the transfer finishes, and the next pass skips the other 5 as unannounced.
        const qint64 want = static_cast<qint64>(
            std::min<std::uint64_t>(session.size - session.received, static_cast<std::uint64_t>(kReadChunk)));
        const QByteArray bytes = session.data->read(want);
        if (bytes.isEmpty())
            break;
        // A short write abandons the transfer; the loop goes on and discards the rest because file
        // is now null.
        if (session.file->write(bytes) != bytes.size()) {
            abandonTransfer(session, "writing failed");
            continue;
        }
        session.received += static_cast<std::uint64_t>(bytes.size());
        if (session.received == session.size)
            finishTransfer(session);
    }
    if (discarded > 0)
        m_report(
            "refused " + std::to_string(discarded) + " bytes from " + peerText(session.peer) + ": no file announced");
}

void LogServer::finishTransfer(Session& session)
{
    std::unique_ptr<QFile> file = std::move(session.file);
    const QString partialPath = file->fileName();
    const std::string partialName = QFileInfo(partialPath).fileName().toStdString();
    // If flushing fails the rename loop does not run and the file stays under its partial name.
    const bool written = file->flush();
    file->close();
    // A file received earlier under the same name stays; this one gets the
    // next free number.
    const QByteArray from = QFile::encodeName(partialPath);
    std::string stored;
    // Tries name, name.1, ... up to kMaxNumber; EEXIST moves to the next number and any other
    // error stops the search.
    for (int number = 0; written && number <= kMaxNumber && stored.empty(); ++number) {
        const std::string candidate = numberedName(session.fileName, number);
        const int error = moveWithoutReplacing(from.constData(), QFile::encodeName(pathOf(candidate)).constData());
        if (error == 0)
            stored = candidate;
        else if (error != EEXIST)
            break;
    }
    if (stored.empty()) {
        m_report("incomplete \"" + session.fileName + "\": could not be stored, kept as \"" + partialName + "\"");
        return;
    }
    // Example: a 12-byte a.log arriving while a.log exists is stored as a.log.1 and reported as
    // "stored a.log.1 12 (a.log exists)".
    m_report("stored " + stored + " " + std::to_string(session.size)
        + (stored == session.fileName ? std::string() : " (" + session.fileName + " exists)"));
}

void LogServer::abandonTransfer(Session& session, const char* why)
{
    // Every caller checks that a transfer is open; the partial file is closed but not removed, so
    // the bytes received stay on disk.
    std::unique_ptr<QFile> file = std::move(session.file);
    file->close();
    m_report("incomplete \"" + session.fileName + "\": received " + std::to_string(session.received) + " of "
        + std::to_string(session.size) + " bytes (" + why + "), kept as \""
        + QFileInfo(file->fileName()).fileName().toStdString() + "\"");
}

void LogServer::dropSessionIfDone(Session& session)
{
    if (session.control || session.data)
        return;
    std::erase_if(m_sessions, [&](const auto& s) { return s.get() == &session; });
}

QString LogServer::pathOf(const std::string& name) const
{
    // Names were checked to be bare; the folder is the only parent they get.
    return m_options.folder.absoluteFilePath(QFile::decodeName(QByteArray::fromStdString(name)));
}

} // namespace gestalo::logserver
