#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkReply;

namespace brisolde {

// Answers the redirects of one feed request: only https on the host of the first request.
// Each redirect of a chain is judged against that same host.
class SameHostRedirectGuard : public QObject {
    Q_OBJECT

public:
    // `host` is the first request's host (lower-cased here); without one every redirect is
    // refused.
    explicit SameHostRedirectGuard(std::optional<QString> host, QObject* parent = nullptr);

    const std::optional<QString>& host() const { return host_; }

    bool allowsRedirect(const QUrl& target) const;

    // Answers every redirect of `reply`, which must use the user-verified redirect policy. A
    // refused redirect aborts the reply, which then ends on the redirect response.
    void guard(QNetworkReply* reply);

    bool refusedRedirect() const { return refused_; }

private:
    std::optional<QString> host_;
    bool refused_ = false;
};

} // namespace brisolde
