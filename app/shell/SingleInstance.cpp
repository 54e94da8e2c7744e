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
#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kestrana {

namespace {

Q_LOGGING_CATEGORY(instanceLog, "fr.zelmor.Kestrana.instance")

// A message: the magic, the number of documents, then each document as its length and the
// bytes of its path as the file system holds them; numbers are 32 bits, big-endian.
constexpr char messageMagic[] = "KSTR";
// The instance's one-byte answer once it has a message whole.
constexpr char taken = 'K';
constexpr int answerTimeoutMs = 500;
// How often a launch that an instance would not take tries again.
constexpr int launchAttempts = 5;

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

enum class Progress { partial, foreign, whole };

// How far the bytes received make a message; `documents` holds its documents once it is whole.
// Anything that starts otherwise than a message can is refused as soon as that shows.
Progress parse(QByteArrayView received, QStringList& documents) {
    const QByteArrayView magic(messageMagic);
    MessageReader reader(received);
    const std::optional<QByteArrayView> head = reader.take(magic.size());
    if (received.size() > SingleInstance::maximumMessageSize || (head && *head != magic) ||
        (!head && !magic.startsWith(received))) {
        return Progress::foreign;
    }
    const std::optional<quint32> count = reader.number();
    if (!count) {
        return Progress::partial;
    }
    // Each document takes at least its length, so a count no message can hold is not ours.
    if (*count > SingleInstance::maximumMessageSize / qsizetype(sizeof(quint32))) {
        return Progress::foreign;
    }
    documents.clear();
    for (quint32 index = 0; index < *count; ++index) {
        const std::optional<quint32> length = reader.number();
        // No path the system can open is longer.
        if (length && *length >= PATH_MAX) {
            return Progress::foreign;
        }
        const auto bytes = length ? reader.take(*length) : std::nullopt;
        if (!bytes) {
            return Progress::partial;
        }
        documents << pathFromNative(*bytes);
    }
    return reader.remaining() == 0 ? Progress::whole : Progress::foreign;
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

// Once connected, an instance is running: this launch must not become a second one, unless
// that instance hangs up without taking the documents.
SingleInstance::HandOver SingleInstance::handOver(const QStringList& documents, int timeoutMs) {
    QLocalSocket socket;
    if (!connectToOwnInstance(socket, serverName_, timeoutMs)) {
        return HandOver::noInstance;
    }
    socket.write(encode(documents));
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(timeoutMs)) {
    }
    while (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState &&
           socket.waitForReadyRead(timeoutMs)) {
    }
    if (socket.read(1) == QByteArrayView(&taken, 1)) {
        return HandOver::taken;
    }
    const bool hungUp = socket.state() != QLocalSocket::ConnectedState;
    qCWarning(instanceLog) << "The running instance did not take the documents:"
                           << socket.errorString();
    socket.abort();
    return hungUp ? HandOver::refused : HandOver::unanswered;
}

SingleInstance::Start SingleInstance::start(const QStringList& documents) {
    for (int attempt = 0; attempt < launchAttempts; ++attempt) {
        switch (handOver(documents, int(answerTimeLimit.count()))) {
        case HandOver::taken:
            return Start::handedOver;
        case HandOver::unanswered:
            return Start::failed;
        case HandOver::noInstance:
            // Without a name to listen on, this launch runs on its own; one that started
            // meanwhile is asked again.
            if (listen() || serverName_.isEmpty() || !isAnswering(serverName_)) {
                return Start::instance;
            }
            break;
        case HandOver::refused:
            break;
        }
    }
    return Start::failed;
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

void SingleInstance::close() {
    listener_.close();
    for (QLocalSocket* socket : std::exchange(waiting_, {})) {
        socket->abort();
    }
}

int SingleInstance::waitingConnectionLimit() {
    constexpr rlim_t most = 16;
    rlimit descriptors{};
    if (::getrlimit(RLIMIT_NOFILE, &descriptors) != 0 || descriptors.rlim_cur == RLIM_INFINITY) {
        return int(most);
    }
    return int(std::clamp<rlim_t>(descriptors.rlim_cur / 8, 1, most));
}

// A message is taken, and its sender told, as soon as it is whole; one that cannot become a
// message is dropped as soon as that shows, and one that takes too long, when its time is up.
void SingleInstance::receive(QLocalSocket* socket) {
    waiting_.append(socket);
    auto* timeLimit = new QTimer(socket);
    timeLimit->setSingleShot(true);
    connect(timeLimit, &QTimer::timeout, socket, &QLocalSocket::abort);
    timeLimit->start(connectionTimeLimit);
    auto message = std::make_shared<QByteArray>();
    const auto readAvailable = [this, socket, message, timeLimit] {
        // Once the connection has ended, only what arrived is left: reading for more would
        // complain of a closed device.
        if (!waiting_.contains(socket) || socket->bytesAvailable() == 0) {
            return;
        }
        message->append(socket->read(socket->bytesAvailable()));
        QStringList documents;
        switch (parse(*message, documents)) {
        case Progress::partial:
            return;
        case Progress::foreign:
            waiting_.removeOne(socket);
            socket->abort();
            return;
        case Progress::whole:
            break;
        }
        timeLimit->stop();
        waiting_.removeOne(socket);
        if (socket->state() == QLocalSocket::ConnectedState) {
            socket->write(&taken, 1);
            socket->disconnectFromServer();
        }
        emit documentsReceived(documents);
    };
    connect(socket, &QLocalSocket::readyRead, this, readAvailable);
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, readAvailable] {
        readAvailable();
        waiting_.removeOne(socket);
        socket->deleteLater();
    });
    makeRoom();
}

// What has arrived on each connection is read first, so a message already whole is taken,
// never cut.
void SingleInstance::makeRoom() {
    if (waiting_.size() <= waitingConnectionLimit()) {
        return;
    }
    for (QLocalSocket* socket : QList(waiting_)) {
        socket->waitForReadyRead(0);
    }
    while (waiting_.size() > waitingConnectionLimit()) {
        waiting_.takeFirst()->abort();
    }
}

} // namespace kestrana
