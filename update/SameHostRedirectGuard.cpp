#include "SameHostRedirectGuard.h"

#include "HostPolicy.h"

namespace brisolde {

SameHostRedirectGuard::SameHostRedirectGuard(std::optional<QString> host)
    : host_(host ? std::optional(host->toLower()) : std::nullopt) {}

bool SameHostRedirectGuard::allowsRedirect(const QUrl& target) const {
    const auto targetHost = lowerCasedHost(target);
    return host_ && targetHost && target.scheme().toLower() == u"https" && *targetHost == *host_;
}

} // namespace brisolde
