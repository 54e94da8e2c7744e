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

    enum class HandOver {
        taken,      // the running instance has the documents
        noInstance, // none of this user answers: this process should become the running one
        refused,    // one answered but hung up without taking them (it is quitting, say)
        unanswered, // one took the connection but said nothing in time
    };

    // Gives `documents` (absolute paths; none asks for a window) to the running instance, which
    // says when it has them.
    HandOver handOver(const QStringList& documents, int timeoutMs = 3000);

    enum class Start { handedOver, instance, failed };
    // What a launch does: hands its documents over, or becomes the running instance when there
    // is none (an instance that hangs up on it is quitting, and gone at the next try). Failed
    // when an instance runs that did not take them: the launch must not say it succeeded.
    Start start(const QStringList& documents);

    // Becomes the running instance; a name left behind by a crashed process, or taken by a
    // process of another user, is taken over.
    bool listen();
    // Takes no more launches: the name goes at once, so the next launch becomes the running
    // instance, and connections still being read are cut, unanswered.
    void close();

    // The longest hand-over read; anything longer is not a launch of ours.
    static constexpr qint64 maximumMessageSize = 1 << 20;
    // A launch sends its few bytes at once: a connection whose message is still not whole
    // after this long is cut.
    static constexpr std::chrono::milliseconds connectionTimeLimit{3000};
    // How long a launch waits for the instance to say it has the documents.
    static constexpr std::chrono::milliseconds answerTimeLimit{10000};
    // Connections read at once, a small share of the descriptors the process may open, so
    // that those held open never take the ones its windows and threads need. A newer one makes
    // the oldest unfinished one give way, so connections held open cannot keep a launch out.
    static int waitingConnectionLimit();

signals:
    // A later launch asked for these documents, or for a window when the list is empty.
    void documentsReceived(const QStringList& documents);

private:
    void acceptConnection(QLocalSocket* socket);
    void receive(QLocalSocket* socket);
    void makeRoom();

    QString serverName_;
    InstanceListener listener_;
    QList<QLocalSocket*> waiting_; // oldest first, each with its message still unfinished
};

} // namespace kestrana
