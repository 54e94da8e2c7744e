#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace brisolde {

// Judges the redirects of one feed request: only https on the host of the first request.
// Each redirect of a chain is judged against that same host.
class SameHostRedirectGuard {
public:
    // `host` is the first request's host (lower-cased here); without one every redirect is
    // refused.
    explicit SameHostRedirectGuard(std::optional<QString> host);

    const std::optional<QString>& host() const { return host_; }

    bool allowsRedirect(const QUrl& target) const;

private:
    std::optional<QString> host_;
};

} // namespace brisolde
