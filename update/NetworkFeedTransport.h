#pragma once

#include "FeedTransport.h"
#include "SameHostRedirectGuard.h"

#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <memory>
#include <optional>

namespace brisolde {

// The feed transport of the application, on Qt's network access. It follows redirects itself,
// each one judged by the request's redirect guard: Qt 6.4's user-verified redirect policy
// sends the request again once per earlier hop of a chain.
class NetworkFeedTransport final : public FeedTransport {
public:
    // `tls` replaces the TLS settings of every request (a test trusts only its own
    // certificate with it); without it the platform's settings and trusted roots apply.
    explicit NetworkFeedTransport(std::optional<QSslConfiguration> tls = std::nullopt);

    void data(const QNetworkRequest& request, Completion completion) override;

    // Redirects followed for one request before it fails.
    static constexpr int maximumRedirects = 16;

private:
    void send(QNetworkRequest request, std::shared_ptr<const SameHostRedirectGuard> guard,
              int redirectsLeft, Completion completion);

    QNetworkAccessManager manager_;
    std::optional<QSslConfiguration> tls_;
};

} // namespace brisolde
