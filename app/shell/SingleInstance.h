#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

namespace kestrana {

// Keeps the application to one process per user: a later launch hands its documents to the
// process already running and leaves. The server lives in the user's own runtime folder and
// accepts only that user's connections.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);

    // The name every launch of this user agrees on.
    static QString defaultServerName();

    // Gives `documents` (absolute paths; none asks for a window) to the running instance;
    // false when no instance answers, so this process should become the running one.
    bool handOver(const QStringList& documents, int timeoutMs = 3000);

    // Becomes the running instance; a name left behind by a crashed process is taken over.
    bool listen();

    // The longest hand-over read; anything longer is not a launch of ours.
    static constexpr qint64 maximumMessageSize = 1 << 20;

signals:
    // A later launch asked for these documents, or for a window when the list is empty.
    void documentsReceived(const QStringList& documents);

private:
    void acceptConnection();

    QString serverName_;
    QLocalServer server_;
};

} // namespace kestrana
