#pragma once

#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

namespace brisolde {

// A URL's host as the URL writes it (percent-encoded), lower-cased; absent when it has none.
std::optional<QString> lowerCasedHost(const QUrl& url);

// The host of a URL given as text, in the case the text writes it (a QUrl keeps only the
// lower-cased form); absent when the URL has none.
std::optional<QString> writtenHost(const QString& urlText);

// Which download and release-notes addresses may be offered: https only, on the feed's own
// host or on the one extra host.
struct HostPolicy {
    QString feedHost; // empty when the feed URL has no host

    explicit HostPolicy(const QUrl& feedURL);

    // The one further host, a build setting.
    static const QSet<QString>& extraHosts();

    bool allows(const QUrl& url) const;

    bool operator==(const HostPolicy&) const = default;
};

inline size_t qHash(const HostPolicy& policy, size_t seed = 0) {
    return qHash(policy.feedHost, seed);
}

} // namespace brisolde
