#pragma once

#include "FeedTransport.h"

#include <QObject>
#include <QSslConfiguration>
#include <chrono>
#include <memory>
#include <optional>

namespace brisolde {

// The feed transport of the application, over connections of its own (see FeedConnection). It
// follows redirects itself, each one judged by the request's redirect guard. The request's
// transfer time-out bounds each gap in the exchange; `exchangeLimit` bounds the whole of it,
// redirects included, so a server that trickles its answer cannot keep a check running.
class NetworkFeedTransport final : public FeedTransport {
public:
    static constexpr std::chrono::milliseconds defaultExchangeLimit{60000};

    // `tls` replaces the TLS settings of every request (a test trusts only its own
    // certificate with it); without it the platform's settings and trusted roots apply.
    explicit NetworkFeedTransport(std::optional<QSslConfiguration> tls = std::nullopt,
                                  std::chrono::milliseconds exchangeLimit = defaultExchangeLimit);

    void data(const QNetworkRequest& request, Completion completion) override;

    // Redirects followed for one request before it fails.
    static constexpr int maximumRedirects = 16;

private:
    struct Exchange;

    void send(const std::shared_ptr<Exchange>& exchange);

    QObject connections_; // the connections under way go with the transport
    std::optional<QSslConfiguration> tls_;
    std::chrono::milliseconds exchangeLimit_;
};

} // namespace brisolde
