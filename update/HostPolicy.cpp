#include "HostPolicy.h"

#include "BuildSettings.h"

#include <QRegularExpression>
#include <algorithm>

namespace brisolde {

std::optional<QString> lowerCasedHost(const QUrl& url) {
    const QString host = url.host(QUrl::FullyEncoded);
    return host.isEmpty() ? std::nullopt : std::optional(host.toLower());
}

std::optional<QString> writtenHost(const QString& urlText) {
    const auto host = lowerCasedHost(QUrl(urlText));
    if (!host) {
        return std::nullopt;
    }
    // The host follows "//" and any user information, and ends the authority.
    static const QRegularExpression authorityEnd(QStringLiteral("[/?#]"));
    const qsizetype authority = urlText.indexOf(u"//") + 2;
    qsizetype end = urlText.indexOf(authorityEnd, authority);
    end = end < 0 ? urlText.size() : end;
    const qsizetype start = std::max(authority, urlText.lastIndexOf(u'@', end - 1) + 1);
    const QString written = urlText.mid(start, host->size());
    return written.compare(*host, Qt::CaseInsensitive) == 0 ? written : *host;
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
