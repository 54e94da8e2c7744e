#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

class QLocalSocket;
class QSocketNotifier;

namespace kestrana {

// The listening end of the instance's name. QLocalServer closes its socket and removes the
// name at the first accept that fails (no descriptor left, say), which would let the next
// launch become a second instance; this one waits and accepts again, and keeps the name until
// it is destroyed.
class InstanceListener final : public QObject {
    Q_OBJECT

public:
    explicit InstanceListener(QObject* parent = nullptr);
    ~InstanceListener() override;

    // Makes a socket at `name` (where nothing may be) that only this user may reach.
    bool listen(const QString& name);
    // Stops listening and removes the name, which a later instance may then take.
    void close();
    QString errorString() const { return error_; }

    // How long accepting rests after a failure, so that held connections can be let go.
    static constexpr std::chrono::milliseconds acceptPause{100};

signals:
    // A connection, owned by the listener until the receiver takes it.
    void connectionAccepted(QLocalSocket* socket);

private:
    void acceptPending();
    void waitForConnections(int failure);

    int descriptor_ = -1;
    QString name_;
    QString error_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer resume_;
    bool failing_ = false;
};

} // namespace kestrana
