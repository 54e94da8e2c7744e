#include "SameHostRedirectGuard.h"

#include "HostPolicy.h"

#include <QNetworkReply>

namespace brisolde {

SameHostRedirectGuard::SameHostRedirectGuard(std::optional<QString> host, QObject* parent)
    : QObject(parent), host_(host ? std::optional(host->toLower()) : std::nullopt) {}

bool SameHostRedirectGuard::allowsRedirect(const QUrl& target) const {
    const auto targetHost = lowerCasedHost(target);
    return host_ && targetHost && target.scheme().toLower() == u"https" && *targetHost == *host_;
}

void SameHostRedirectGuard::guard(QNetworkReply* reply) {
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& target) {
        if (allowsRedirect(target)) {
            emit reply->redirectAllowed();
            return;
        }
        // Left unanswered, the reply would wait forever.
        refused_ = true;
        reply->abort();
    });
}

} // namespace brisolde
