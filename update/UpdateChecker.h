#pragma once

#include "AppInfo.h"
#include "FeedTransport.h"
#include "SettingsAccess.h"
#include "UpdateOutcome.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brisolde {

// The handle of one update check; `finished` once its state is settled.
class UpdateCheckTask : public QObject {
    Q_OBJECT

public:
    bool isFinished() const { return finished_; }

signals:
    void finished();

private:
    friend class UpdateChecker;
    void finish();

    bool finished_ = false;
};

// The application's update checker: one per process, used on the main thread. Its state and
// settings notify through their change signals, only when a value changes.
class UpdateChecker : public QObject {
    Q_OBJECT

public:
    struct Configuration {
        QUrl feedURL;
        AppInfo app;
        QString writtenFeedHost; // as the configured text writes it; empty when it has none

        // The feed URL's host in lower case; absent when it has none.
        std::optional<QString> feedHost() const;

        bool operator==(const Configuration&) const = default;
    };

    struct State {
        enum class Kind { idle, checking, result, failed };

        Kind kind = Kind::idle;
        std::optional<UpdateOutcome> outcome; // for result
        QString message;                      // for failed
        QDateTime at;                         // for result and failed

        static State idle() { return {}; }
        static State checking() { return {Kind::checking, {}, {}, {}}; }
        static State result(UpdateOutcome outcome, QDateTime at) {
            return {Kind::result, std::move(outcome), {}, std::move(at)};
        }
        static State failed(QString message, QDateTime at) {
            return {Kind::failed, {}, std::move(message), std::move(at)};
        }

        bool operator==(const State&) const = default;
    };

    // The checker's keys in its settings store.
    struct Key {
        static constexpr const char* enabled = "brisolde.enabled";
        static constexpr const char* lastCheck = "brisolde.lastCheck";
        static constexpr const char* skippedBuild = "brisolde.skippedBuild";
        static constexpr const char* etag = "brisolde.etag";
        static constexpr const char* feedData = "brisolde.feedData";
    };

    using Clock = std::function<QDateTime()>;

    static constexpr std::chrono::seconds checkInterval{86400};
    static constexpr std::chrono::seconds requestTimeout{15};
    static constexpr const char* userAgent = "Brisolde/1";

    explicit UpdateChecker(QObject* parent = nullptr);
    ~UpdateChecker() override;

    // The process-wide checker, owned by the application object.
    static UpdateChecker& shared();

    // Configures shared() with the network and the system clock, and `settings` (the
    // application's QSettings when null), which must outlive the checker.
    static bool configureShared(const QString& feedURL, const AppInfo& app,
                                SettingsAccess* settings = nullptr);

    // Takes the feed URL as text, so that its host shows as written; it must use https
    // (otherwise nothing changes and this returns false). Reads the stored settings. `settings`
    // stays owned by the caller and must outlive the checker; a null `settings`, `transport` or
    // `now` stands for the application's settings, the network and the system clock.
    bool configure(const QString& feedURL, const AppInfo& app, SettingsAccess* settings,
                   std::shared_ptr<FeedTransport> transport, Clock now);

    // Starts a check unless one is running; returns the running or the new check.
    std::shared_ptr<UpdateCheckTask> checkNow();

    // The launch-time check: starts one when allowed, configured and a day has passed since
    // the last successful one; null when none was due.
    std::shared_ptr<UpdateCheckTask> checkIfDue();

    // Records the release's build as skipped, for this and later checks.
    void skip(const Release& release);

    // The release of an `available` result; absent in every other state.
    std::optional<Release> availableRelease() const;

    const std::optional<Configuration>& configuration() const { return configuration_; }
    const State& state() const { return state_; }
    const std::optional<QDateTime>& lastCheck() const { return lastCheck_; }
    std::optional<qint64> skippedBuild() const { return skippedBuild_; }
    bool isAutomaticCheckEnabled() const { return automaticCheckEnabled_; }
    const std::shared_ptr<UpdateCheckTask>& checkTask() const { return checkTask_; }

    // Stores the value at every call, changed or not.
    void setAutomaticCheckEnabled(bool enabled);

signals:
    void configurationChanged();
    void stateChanged();
    void lastCheckChanged();
    void skippedBuildChanged();
    void automaticCheckEnabledChanged();

private:
    SettingsAccess& store();
    QNetworkRequest feedRequest(const QUrl& feedURL, const std::optional<QByteArray>& storedFeed);
    void perform(const std::shared_ptr<UpdateCheckTask>& task);
    void handle(const Configuration& configuration, const std::optional<QByteArray>& storedFeed,
                const FeedResult& result);
    std::optional<QByteArray> acceptedFeed(const FeedResponse& response,
                                           const std::optional<QByteArray>& storedFeed);
    void decideFrom(const Configuration& configuration, const QByteArray& feedData);
    void refuseFeed();
    void fail(const QString& message);

    template <typename T> void assign(T& field, T value, void (UpdateChecker::*changed)());

    std::optional<Configuration> configuration_;
    State state_;
    std::optional<QDateTime> lastCheck_;
    std::optional<qint64> skippedBuild_;
    bool automaticCheckEnabled_ = false;
    std::unique_ptr<QSettingsAccess> applicationSettings_;
    SettingsAccess* settings_ = nullptr;
    std::shared_ptr<FeedTransport> transport_;
    Clock now_;
    std::shared_ptr<UpdateCheckTask> checkTask_;
};

} // namespace brisolde
