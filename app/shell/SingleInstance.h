#pragma once

#include "InstanceListener.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>

class QLocalSocket;

namespace kestrana {

// Keeps the application to one process per user: a later launch hands its documents to the
// process already running and leaves. The server lives in a folder of the user's own, and both
// ends make sure the other one is the same user before trusting the connection.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);

    // The name every launch of this user agrees on: in the runtime folder when it belongs to
    // the user alone, else in a private folder of ours in the temporary folder. Empty when no
    // such folder can be had; every launch then runs on its own.
    static QString defaultServerName();

    // Gives `documents` (absolute paths; none asks for a window) to the running instance;
    // false when no instance of this user answers, so this process should become the running
    // one.
    bool handOver(const QStringList& documents, int timeoutMs = 3000);

    // Becomes the running instance; a name left behind by a crashed process, or taken by a
    // process of another user, is taken over.
    bool listen();

    // The longest hand-over read; anything longer is not a launch of ours.
    static constexpr qint64 maximumMessageSize = 1 << 20;
    // A launch sends its few bytes at once and hangs up: a connection still open after this
    // long is cut, whatever it sent.
    static constexpr std::chrono::milliseconds connectionTimeLimit{3000};
    // Connections read at once; a newer one makes the oldest give way, so connections that
    // are held open cannot keep a launch out.
    static constexpr int maximumWaitingConnections = 16;

signals:
    // A later launch asked for these documents, or for a window when the list is empty.
    void documentsReceived(const QStringList& documents);

private:
    void acceptConnection(QLocalSocket* socket);
    void receive(QLocalSocket* socket);

    QString serverName_;
    InstanceListener listener_;
    QList<QLocalSocket*> waiting_; // oldest first
};

} // namespace kestrana
