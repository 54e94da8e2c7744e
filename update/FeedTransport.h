#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

namespace brisolde {

// An answer to a feed request.
struct FeedResponse {
    std::optional<int> statusCode; // absent when the answer is not an HTTP response
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The transport stopped reading at a part of the answer too long or too broken to read.
    bool unreadable = false;

    // The first header of that name, in any case.
    std::optional<QByteArray> header(QByteArrayView name) const;
};

// A request that got no answer: no connection, time-out, a failed secure connection.
struct FeedFailure {
    QString description; // the network layer's own text
};

using FeedResult = std::variant<FeedResponse, FeedFailure>;

// The one way the checker fetches the feed, so that a host or a test can supply its own.
class FeedTransport {
public:
    using Completion = std::function<void(const FeedResult&)>;

    // A feed is a few kilobytes: a longer body is refused as unreadable and never stored. A
    // transport may stop reading once a body is longer, and hand over what it has.
    static constexpr qsizetype maximumFeedSize = 1024 * 1024;

    virtual ~FeedTransport() = default;

    // Sends `request` and calls `completion` once, later, on the calling thread.
    virtual void data(const QNetworkRequest& request, Completion completion) = 0;
};

} // namespace brisolde
