#include "HostPolicy.h"

#include "BuildSettings.h"

namespace brisolde {

std::optional<QString> lowerCasedHost(const QUrl& url) {
    const QString host = url.host(QUrl::FullyEncoded);
    return host.isEmpty() ? std::nullopt : std::optional(host.toLower());
}

HostPolicy::HostPolicy(const QUrl& feedURL)
    : feedHost(lowerCasedHost(feedURL).value_or(QString())) {}

const QSet<QString>& HostPolicy::extraHosts() {
    static const QSet<QString> hosts{BuildSettings::extraHost().toLower()};
    return hosts;
}

bool HostPolicy::allows(const QUrl& url) const {
    if (url.scheme().toLower() != u"https") {
        return false;
    }
    const auto host = lowerCasedHost(url);
    // Exact matches only: a subdomain of an allowed host is another host.
    return host && (*host == feedHost || extraHosts().contains(*host));
}

} // namespace brisolde
