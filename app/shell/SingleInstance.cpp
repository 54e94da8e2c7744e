#include "SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <memory>
#include <optional>

namespace kestrana {

namespace {

Q_LOGGING_CATEGORY(instanceLog, "fr.zelmor.Kestrana.instance")

constexpr quint32 messageMagic = 0x4B535452; // "KSTR"
constexpr int answerTimeoutMs = 500;

QByteArray encode(const QStringList& documents) {
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << messageMagic << documents;
    return message;
}

std::optional<QStringList> decode(const QByteArray& message) {
    QDataStream stream(message);
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    QStringList documents;
    stream >> magic >> documents;
    if (stream.status() != QDataStream::Ok || magic != messageMagic || !stream.atEnd()) {
        return std::nullopt;
    }
    return documents;
}

bool isAnswering(const QString& serverName) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    return socket.waitForConnected(answerTimeoutMs);
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

// The runtime folder belongs to the user alone, so no other user can stand in for us.
QString SingleInstance::defaultServerName() {
    const QString name = QStringLiteral("fr.zelmor.kestrana");
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

// Once connected, an instance is running: this launch must not become a second one, even if
// the delivery fails.
bool SingleInstance::handOver(const QStringList& documents, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    socket.write(encode(documents));
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(timeoutMs)) {
    }
    if (socket.bytesToWrite() > 0) {
        qCWarning(instanceLog) << "The running instance did not take the documents:"
                               << socket.errorString();
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(timeoutMs);
    }
    return true;
}

// Taking the name over would leave a running instance unreachable, so that is checked first.
bool SingleInstance::listen() {
    if (isAnswering(serverName_)) {
        qCWarning(instanceLog) << "Another instance is already running";
        return false;
    }
    // Whatever is left under the name belongs to an instance that ended without cleaning up.
    QLocalServer::removeServer(serverName_);
    if (!server_.listen(serverName_)) {
        qCWarning(instanceLog) << "Cannot listen for later launches:" << server_.errorString();
        return false;
    }
    return true;
}

// A message is read whole once its sender has gone; one that grows past the limit is dropped.
void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        auto message = std::make_shared<std::optional<QByteArray>>(QByteArray());
        const auto readAvailable = [socket, message] {
            if (!*message) {
                return;
            }
            (*message)->append(socket->readAll());
            if ((*message)->size() > maximumMessageSize) {
                message->reset();
                socket->abort();
            }
        };
        connect(socket, &QLocalSocket::readyRead, socket, readAvailable);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, message, readAvailable] {
            readAvailable();
            socket->deleteLater();
            if (const auto documents = *message ? decode(**message) : std::nullopt) {
                emit documentsReceived(*documents);
            }
        });
    }
}

} // namespace kestrana
