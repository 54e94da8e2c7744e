#pragma once

#include "FeedTransport.h"

#include <QNetworkRequest>
#include <QObject>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <optional>

namespace brisolde {

// One GET of the feed over a TLS connection of its own, its answer read as HTTP/1.1 with every
// part bounded. Qt 6.4's network access reads an answer's header block into memory whatever
// its length and tells nothing before the block ends, so a server could make a check hold
// any amount of it.
class FeedConnection final : public QObject {
    Q_OBJECT

public:
    // More than any header block of a feed server, status line included.
    static constexpr qsizetype maximumHeaderSize = 64 * 1024;

    // `tls` replaces the platform's TLS settings; the request's transfer time-out bounds each
    // gap in the exchange.
    FeedConnection(const QNetworkRequest& request, const std::optional<QSslConfiguration>& tls,
                   QObject* parent);

    void start();
    // Ends the exchange; `finished` is not emitted after.
    void abort();

    static QString timedOut();

signals:
    // Once: the answer, or why there is none.
    void finished(const brisolde::FeedResult& result);

private:
    enum class Part { head, sizedBody, chunkSize, chunkData, chunkEnd, trailers, bodyToEnd };

    void restartQuiet();
    void sendRequest();
    void receive();
    void ended();
    bool readHead();
    bool readBody();
    bool readChunkSize();
    bool readChunkData();
    bool readLine(Part next);
    void takeBody(qsizetype size);
    void finish(const FeedResult& result);
    void answer();
    // The answer is too long or too broken to read.
    void refuse();

    QNetworkRequest request_;
    QSslSocket socket_;
    QTimer quiet_;
    QByteArray received_; // not yet read
    qsizetype headBytes_ = 0;
    Part part_ = Part::head;
    FeedResponse response_;
    qint64 left_ = 0; // of the sized body or of the chunk
    bool done_ = false;
    bool closeNotified_ = false; // TLS said the server ended the connection
};

} // namespace brisolde
