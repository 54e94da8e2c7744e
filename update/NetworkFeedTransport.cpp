#include "NetworkFeedTransport.h"

#include "HostPolicy.h"

#include <QCoreApplication>
#include <QNetworkReply>

namespace brisolde {
namespace {

// Errors that Qt derives from an HTTP status: the server did answer.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

FeedResult resultOf(QNetworkReply& reply) {
    if (reply.error() != QNetworkReply::NoError && !isHttpStatusError(reply.error())) {
        return FeedFailure{reply.errorString()};
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return FeedResponse{status.isValid() ? std::optional(status.toInt()) : std::nullopt,
                        reply.rawHeaderPairs(), reply.readAll()};
}

// Where a redirect answer points, resolved against the address it came from.
std::optional<QUrl> redirectTarget(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant target = reply.attribute(QNetworkRequest::RedirectionTargetAttribute);
    const bool isRedirect =
        status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (!isRedirect || !target.isValid()) {
        return std::nullopt;
    }
    return reply.url().resolved(target.toUrl());
}

} // namespace

NetworkFeedTransport::NetworkFeedTransport(std::optional<QSslConfiguration> tls)
    : tls_(std::move(tls)) {}

void NetworkFeedTransport::data(const QNetworkRequest& request, Completion completion) {
    auto guard = std::make_shared<const SameHostRedirectGuard>(lowerCasedHost(request.url()));
    send(request, std::move(guard), maximumRedirects, std::move(completion));
}

void NetworkFeedTransport::send(QNetworkRequest request,
                                std::shared_ptr<const SameHostRedirectGuard> guard,
                                int redirectsLeft, Completion completion) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    if (tls_) {
        request.setSslConfiguration(*tls_);
    }
    QNetworkReply* reply = manager_.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [this, reply, request, guard = std::move(guard), redirectsLeft,
                      completion = std::move(completion)]() mutable {
                         reply->deleteLater();
                         const auto target = redirectTarget(*reply);
                         // A refused redirect ends the fetch on the redirect answer itself.
                         if (!target || !guard->allowsRedirect(*target)) {
                             completion(resultOf(*reply));
                         } else if (redirectsLeft == 0) {
                             completion(FeedFailure{QCoreApplication::translate(
                                 "brisolde::NetworkFeedTransport", "Too many redirects.")});
                         } else {
                             request.setUrl(*target);
                             send(request, std::move(guard), redirectsLeft - 1,
                                  std::move(completion));
                         }
                     });
}

} // namespace brisolde
