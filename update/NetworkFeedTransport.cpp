#include "NetworkFeedTransport.h"

#include "HostPolicy.h"
#include "SameHostRedirectGuard.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace brisolde {
namespace {

// What Qt holds of an answer before it stops reading the socket, so an oversized body is
// refused after little more than the feed limit has arrived.
constexpr qint64 readBufferSize = 64 * 1024;

// Where a redirect answer points, resolved against the address it came from. An answer
// without a Location names no target: it is final, not a redirect to itself.
std::optional<QUrl> redirectTarget(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl target = reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    const bool isRedirect =
        status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (!isRedirect || target.isEmpty()) {
        return std::nullopt;
    }
    return reply.url().resolved(target);
}

} // namespace

// One feed request with its redirects: what arrived of the current answer, and why it was
// stopped early when it was.
struct NetworkFeedTransport::Exchange {
    enum class Stop { none, bodyTooLarge, timedOut };

    Exchange(const QNetworkRequest& request, Completion completion)
        : request(request), guard(lowerCasedHost(request.url())),
          completion(std::move(completion)) {}

    QNetworkRequest request;
    const SameHostRedirectGuard guard;
    Completion completion;
    int redirectsLeft = maximumRedirects;
    QTimer deadline;
    QPointer<QNetworkReply> reply;
    QByteArray body;
    Stop stop = Stop::none;

    void stopWith(Stop reason) {
        stop = reason;
        reply->abort(); // finishes the reply at once
    }

    // Keeps one byte beyond the feed limit at most: enough to refuse the body. An aborted
    // reply is closed, with nothing more to read.
    void readBody() {
        if (!reply->isOpen()) {
            return;
        }
        body += reply->read(maximumFeedSize + 1 - body.size());
        if (body.size() > maximumFeedSize && stop == Stop::none && !reply->isFinished()) {
            stopWith(Stop::bodyTooLarge);
        }
    }

    FeedResult result() const {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        // Any status that arrived is the server's answer, whatever error Qt derives from it;
        // only a successful answer cut short is not, as its body would be read as the feed.
        const bool failedAnswer = status.isValid() && status.toInt() / 100 != 2;
        if (error == QNetworkReply::NoError || stop == Stop::bodyTooLarge || failedAnswer) {
            return FeedResponse{status.isValid() ? std::optional(status.toInt()) : std::nullopt,
                                reply->rawHeaderPairs(), body};
        }
        // Qt cancels a reply only when one of the time-outs ends it.
        if (stop == Stop::timedOut || error == QNetworkReply::OperationCanceledError ||
            error == QNetworkReply::TimeoutError) {
            return FeedFailure{QCoreApplication::translate("brisolde::NetworkFeedTransport",
                                                           "The request timed out.")};
        }
        return FeedFailure{reply->errorString()};
    }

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
                     [raw = exchange.get()] { raw->stopWith(Exchange::Stop::timedOut); });
    exchange->deadline.start(exchangeLimit_);
    send(exchange);
}

void NetworkFeedTransport::send(const std::shared_ptr<Exchange>& exchange) {
    QNetworkRequest request = exchange->request;
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // The manager keeps no cache, so every request reaches the server anyway; Qt would add
    // no-cache headers for AlwaysNetwork, and the feed request carries only its own.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::PreferNetwork);
    if (tls_) {
        request.setSslConfiguration(*tls_);
    }
    exchange->body.clear();
    QNetworkReply* reply = manager_.get(request);
    reply->setReadBufferSize(readBufferSize);
    exchange->reply = reply;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [exchange] { exchange->readBody(); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, exchange, reply] {
        reply->deleteLater();
        exchange->readBody();
        const bool whole =
            exchange->stop == Exchange::Stop::none && reply->error() == QNetworkReply::NoError;
        const auto target = whole ? redirectTarget(*reply) : std::nullopt;
        // A refused redirect ends the fetch on the redirect answer itself.
        if (!target || !exchange->guard.allowsRedirect(*target)) {
            exchange->complete(exchange->result());
        } else if (exchange->redirectsLeft == 0) {
            exchange->complete(FeedFailure{QCoreApplication::translate(
                "brisolde::NetworkFeedTransport", "Too many redirects.")});
        } else {
            exchange->request.setUrl(*target);
            --exchange->redirectsLeft;
            send(exchange);
        }
    });
}

} // namespace brisolde
