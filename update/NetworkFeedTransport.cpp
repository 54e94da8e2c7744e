#include "NetworkFeedTransport.h"

#include "HostPolicy.h"
#include "SameHostRedirectGuard.h"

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

FeedResult resultOf(QNetworkReply& reply, bool refusedRedirect) {
    const bool answered = refusedRedirect || reply.error() == QNetworkReply::NoError ||
                          isHttpStatusError(reply.error());
    if (!answered) {
        return FeedFailure{reply.errorString()};
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return FeedResponse{status.isValid() ? std::optional(status.toInt()) : std::nullopt,
                        reply.rawHeaderPairs(),
                        // An aborted reply (a refused redirect) keeps no body.
                        reply.isOpen() ? reply.readAll() : QByteArray()};
}

} // namespace

NetworkFeedTransport::NetworkFeedTransport(std::optional<QSslConfiguration> tls)
    : tls_(std::move(tls)) {}

void NetworkFeedTransport::data(const QNetworkRequest& request, Completion completion) {
    QNetworkRequest guarded = request;
    guarded.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    if (tls_) {
        guarded.setSslConfiguration(*tls_);
    }
    QNetworkReply* reply = manager_.get(guarded);
    auto* guard = new SameHostRedirectGuard(lowerCasedHost(request.url()), reply);
    guard->guard(reply);
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, guard, completion = std::move(completion)] {
                         completion(resultOf(*reply, guard->refusedRedirect()));
                         reply->deleteLater();
                     });
}

} // namespace brisolde
