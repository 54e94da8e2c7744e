#include "SingleInstance.h"

#include "document/NativePath.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>
#include <QtEndian>
#include <climits>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrana {

namespace {

Q_LOGGING_CATEGORY(instanceLog, "fr.zelmor.Kestrana.instance")

// A message: the magic, the number of documents, then each document as its length and the
// bytes of its path as the file system holds them; numbers are 32 bits, big-endian.
constexpr char messageMagic[] = "KSTR";
constexpr int answerTimeoutMs = 500;

void appendNumber(QByteArray& message, quint32 value) {
    const quint32 bigEndian = qToBigEndian(value);
    message.append(reinterpret_cast<const char*>(&bigEndian), sizeof bigEndian);
}

QByteArray encode(const QStringList& documents) {
    QByteArray message(messageMagic);
    appendNumber(message, static_cast<quint32>(documents.size()));
    for (const QString& document : documents) {
        const QByteArray bytes = nativeBytes(document);
        appendNumber(message, static_cast<quint32>(bytes.size()));
        message.append(bytes);
    }
    return message;
}

// Reads a message from bytes of anyone's making: nothing is read past the end, and nothing is
// reserved that the bytes received cannot fill.
class MessageReader {
public:
    explicit MessageReader(QByteArrayView message) : rest_(message) {}

    std::optional<QByteArrayView> take(qsizetype size) {
        if (size > rest_.size()) {
            return std::nullopt;
        }
        const QByteArrayView taken = rest_.first(size);
        rest_ = rest_.sliced(size);
        return taken;
    }

    std::optional<quint32> number() {
        const auto bytes = take(sizeof(quint32));
        return bytes ? std::optional(qFromBigEndian<quint32>(bytes->data())) : std::nullopt;
    }

    qsizetype remaining() const { return rest_.size(); }

private:
    QByteArrayView rest_;
};

std::optional<QStringList> decode(QByteArrayView message) {
    MessageReader reader(message);
    if (message.size() > SingleInstance::maximumMessageSize ||
        reader.take(QByteArrayView(messageMagic).size()) != QByteArrayView(messageMagic)) {
        return std::nullopt;
    }
    const std::optional<quint32> count = reader.number();
    // Each document takes at least its length, so a count the rest cannot hold is not ours.
    if (!count || *count > reader.remaining() / qsizetype(sizeof(quint32))) {
        return std::nullopt;
    }
    QStringList documents;
    documents.reserve(*count);
    for (quint32 index = 0; index < *count; ++index) {
        // No path the system can open is longer.
        const std::optional<quint32> length = reader.number();
        const auto bytes = length && *length < PATH_MAX ? reader.take(*length) : std::nullopt;
        if (!bytes) {
            return std::nullopt;
        }
        documents << pathFromNative(*bytes);
    }
    return reader.remaining() == 0 ? std::optional(documents) : std::nullopt;
}

// Whether `received` can still become a message: anything that starts otherwise is dropped at
// once rather than read to the end.
bool mayBecomeMessage(QByteArrayView received) {
    const QByteArrayView magic(messageMagic);
    return received.size() <= SingleInstance::maximumMessageSize &&
           magic.first(std::min(received.size(), magic.size())) ==
               received.first(std::min(received.size(), magic.size()));
}

// The kernel's word on who made the connection, so no other user can pass for this one.
bool isOwnUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                        &size) == 0 &&
           size == sizeof peer && peer.uid == ::geteuid();
}

// A process of another user listening under our name is no instance of ours and learns
// nothing from us.
bool connectToOwnInstance(QLocalSocket& socket, const QString& serverName, int timeoutMs) {
    if (serverName.isEmpty()) {
        return false;
    }
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    if (isOwnUser(socket)) {
        return true;
    }
    qCWarning(instanceLog, "The process listening as the instance belongs to another user");
    socket.abort();
    return false;
}

bool isAnswering(const QString& serverName) {
    QLocalSocket socket;
    return connectToOwnInstance(socket, serverName, answerTimeoutMs);
}

// A real folder, not a link, of this user's, that no one else may enter.
bool isPrivateFolder(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

// A folder another user made first under our name is refused, never used.
QString privateFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime)) {
        return runtime;
    }
    const QString own =
        QDir(QDir::tempPath()).filePath(QStringLiteral("kestrana-%1").arg(::geteuid()));
    const QByteArray nativeOwn = QFile::encodeName(own);
    // The creation mask may have taken bits away from a folder just made.
    if (::mkdir(nativeOwn.constData(), 0700) == 0) {
        ::chmod(nativeOwn.constData(), 0700);
    }
    if (isPrivateFolder(own)) {
        return own;
    }
    qCWarning(instanceLog, "%s is not a private folder of this user; launches stay apart",
              nativeOwn.constData());
    return {};
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {
    connect(&listener_, &InstanceListener::connectionAccepted, this,
            &SingleInstance::acceptConnection);
}

QString SingleInstance::defaultServerName() {
    const QString folder = privateFolder();
    return folder.isEmpty() ? folder : QDir(folder).filePath(QStringLiteral("fr.zelmor.kestrana"));
}

// Once connected, an instance is running: this launch must not become a second one, even if
// the delivery fails.
bool SingleInstance::handOver(const QStringList& documents, int timeoutMs) {
    QLocalSocket socket;
    if (!connectToOwnInstance(socket, serverName_, timeoutMs)) {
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
    if (serverName_.isEmpty()) {
        return false;
    }
    if (isAnswering(serverName_)) {
        qCWarning(instanceLog) << "Another instance is already running";
        return false;
    }
    // Whatever is left under the name belongs to an instance that ended without cleaning up.
    QLocalServer::removeServer(serverName_);
    if (!listener_.listen(serverName_)) {
        qCWarning(instanceLog) << "Cannot listen for later launches:" << listener_.errorString();
        return false;
    }
    return true;
}

void SingleInstance::acceptConnection(QLocalSocket* socket) {
    socket->setParent(this);
    if (isOwnUser(*socket)) {
        receive(socket);
        return;
    }
    qCWarning(instanceLog, "Refused a connection from another user");
    socket->abort();
    socket->deleteLater();
}

// A message is read whole once its sender has finished; one that cannot become a message is
// dropped as soon as that shows, and one that takes too long, when its time is up.
void SingleInstance::receive(QLocalSocket* socket) {
    if (waiting_.size() >= maximumWaitingConnections) {
        waiting_.takeFirst()->abort();
    }
    waiting_.append(socket);
    QTimer::singleShot(connectionTimeLimit, socket, &QLocalSocket::abort);
    auto message = std::make_shared<std::optional<QByteArray>>(QByteArray());
    const auto readAvailable = [socket, message] {
        if (!*message) {
            return;
        }
        // Once the connection has ended, only what arrived is left: reading for more would
        // complain of a closed device.
        if (socket->bytesAvailable() > 0) {
            (*message)->append(socket->read(socket->bytesAvailable()));
        }
        if (!mayBecomeMessage(**message)) {
            message->reset();
            socket->abort();
        }
    };
    connect(socket, &QLocalSocket::readyRead, socket, readAvailable);
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, message, readAvailable] {
        readAvailable();
        waiting_.removeOne(socket);
        socket->deleteLater();
        if (const auto documents = *message ? decode(**message) : std::nullopt) {
            emit documentsReceived(*documents);
        }
    });
}

} // namespace kestrana
