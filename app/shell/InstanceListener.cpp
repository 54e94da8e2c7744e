#include "InstanceListener.h"

#include <QFile>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kestrana {

namespace {

Q_LOGGING_CATEGORY(listenerLog, "fr.zelmor.Kestrana.instance")

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

InstanceListener::~InstanceListener() {
    close();
}

void InstanceListener::close() {
    if (descriptor_ < 0) {
        return;
    }
    delete notifier_;
    notifier_ = nullptr;
    resume_.stop();
    QFile::remove(name_);
    ::close(descriptor_);
    descriptor_ = -1;
}

InstanceListener::InstanceListener(QObject* parent) : QObject(parent) {
    resume_.setSingleShot(true);
    connect(&resume_, &QTimer::timeout, this, &InstanceListener::acceptPending);
}

bool InstanceListener::listen(const QString& name) {
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof address.sun_path)) {
        error_ = QStringLiteral("The name is too long for a socket");
        return false;
    }
    std::copy(path.begin(), path.end(), address.sun_path);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const bool bound =
        descriptor >= 0 &&
        ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!bound || ::chmod(path.constData(), 0600) != 0 || ::listen(descriptor, SOMAXCONN) != 0) {
        error_ = systemError(errno);
        if (bound) {
            ::unlink(path.constData());
        }
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        return false;
    }
    descriptor_ = descriptor;
    name_ = name;
    notifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InstanceListener::acceptPending);
    return true;
}

void InstanceListener::acceptPending() {
    while (descriptor_ >= 0) {
        const int connection = ::accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            failing_ = false;
            auto* socket = new QLocalSocket(this);
            socket->setSocketDescriptor(connection, QLocalSocket::ConnectedState);
            emit connectionAccepted(socket);
        } else if (errno != EINTR && errno != ECONNABORTED) {
            const int error = errno;
            waitForConnections(error == EAGAIN || error == EWOULDBLOCK ? 0 : error);
            return;
        }
    }
}

// After a failure, accepting rests a moment; the connections stay queued meanwhile. With no
// descriptor left, the sanitizer's type check cannot open the pipe it probes memory with, and
// would take the calls here for calls on a broken object.
__attribute__((no_sanitize("vptr"))) void InstanceListener::waitForConnections(int failure) {
    notifier_->setEnabled(failure == 0);
    if (failure == 0) {
        return;
    }
    if (!failing_) {
        qCWarning(listenerLog) << "Cannot accept a launch for now:" << systemError(failure);
        failing_ = true;
    }
    resume_.start(acceptPause);
}

} // namespace kestrana
