#include "NetworkFeedTransport.h"

#include "FeedConnection.h"
#include "HostPolicy.h"
#include "SameHostRedirectGuard.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace brisolde {
namespace {

// Where a redirect answer points, resolved against the address it came from. An answer
// without a Location names no target: it is final, not a redirect to itself.
std::optional<QUrl> redirectTarget(const QUrl& from, const FeedResult& result) {
    const auto* response = std::get_if<FeedResponse>(&result);
    const int status = response ? response->statusCode.value_or(0) : 0;
    const bool isRedirect =
        status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    const auto location = response ? response->header("Location") : std::nullopt;
    if (!isRedirect || response->unreadable || !location || location->isEmpty()) {
        return std::nullopt;
    }
    return from.resolved(QUrl::fromEncoded(*location));
}

} // namespace

// One feed request with its redirects, and the connection of the current one.
struct NetworkFeedTransport::Exchange {
    Exchange(const QNetworkRequest& request, Completion completion)
        : request(request), guard(lowerCasedHost(request.url())),
          completion(std::move(completion)) {}

    QNetworkRequest request;
    const SameHostRedirectGuard guard;
    Completion completion;
    int redirectsLeft = maximumRedirects;
    QTimer deadline;
    QPointer<FeedConnection> connection;

    void complete(const FeedResult& result) {
        deadline.stop();
        completion(result);
    }
};

NetworkFeedTransport::NetworkFeedTransport(std::optional<QSslConfiguration> tls,
                                           std::chrono::milliseconds exchangeLimit)
    : tls_(std::move(tls)), exchangeLimit_(exchangeLimit) {}

void NetworkFeedTransport::data(const QNetworkRequest& request, Completion completion) {
    auto exchange = std::make_shared<Exchange>(request, std::move(completion));
    exchange->deadline.setSingleShot(true);
    QObject::connect(&exchange->deadline, &QTimer::timeout, &exchange->deadline,
                     [raw = exchange.get()] {
                         if (raw->connection) {
                             raw->connection->abort();
                             raw->connection->deleteLater();
                         }
                         raw->complete(FeedFailure{FeedConnection::timedOut()});
                     });
    exchange->deadline.start(exchangeLimit_);
    send(exchange);
}

void NetworkFeedTransport::send(const std::shared_ptr<Exchange>& exchange) {
    auto* connection = new FeedConnection(exchange->request, tls_, &connections_);
    exchange->connection = connection;
    QObject::connect(connection, &FeedConnection::finished, connection,
                     [this, exchange, connection](const FeedResult& result) {
                         connection->deleteLater();
                         const auto target = redirectTarget(exchange->request.url(), result);
                         // A refused redirect ends the fetch on the redirect answer itself.
                         if (!target || !exchange->guard.allowsRedirect(*target)) {
                             exchange->complete(result);
                         } else if (exchange->redirectsLeft == 0) {
                             exchange->complete(FeedFailure{QCoreApplication::translate(
                                 "brisolde::NetworkFeedTransport", "Too many redirects.")});
                         } else {
                             exchange->request.setUrl(*target);
                             --exchange->redirectsLeft;
                             send(exchange);
                         }
                     });
    connection->start();
}

} // namespace brisolde
