#pragma once

#include "FeedTransport.h"

#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <optional>

namespace brisolde {

// The feed transport of the application, on Qt's network access, with every redirect guarded.
class NetworkFeedTransport final : public FeedTransport {
public:
    // `tls` replaces the TLS settings of every request (a test trusts only its own
    // certificate with it); without it the platform's settings and trusted roots apply.
    explicit NetworkFeedTransport(std::optional<QSslConfiguration> tls = std::nullopt);

    void data(const QNetworkRequest& request, Completion completion) override;

private:
    QNetworkAccessManager manager_;
    std::optional<QSslConfiguration> tls_;
};

} // namespace brisolde
