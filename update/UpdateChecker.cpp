#include "UpdateChecker.h"

#include "DecimalText.h"
#include "HostPolicy.h"
#include "NetworkFeedTransport.h"
#include "SystemVersion.h"
#include "UpdateDecision.h"
#include "UpdateFeed.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <algorithm>

namespace brisolde {
namespace {

Q_LOGGING_CATEGORY(updateLog, "fr.zelmor.Brisolde.update")

// Stored values are read back from an INI file as text, so the readers accept both forms.

bool storedBool(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().toLower();
        return text == u"true" || text == u"yes" || decimalInteger(text).value_or(0) != 0;
    }
    return value.toBool();
}

std::optional<qint64> storedInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return decimalInteger(value.toString());
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

std::optional<QDateTime> storedDate(const QVariant& value) {
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid()) {
        return std::nullopt;
    }
    return value.toDateTime();
}

std::optional<QString> storedText(const QVariant& value) {
    return value.typeId() == QMetaType::QString ? std::optional(value.toString()) : std::nullopt;
}

std::optional<QByteArray> storedData(const QVariant& value) {
    return value.typeId() == QMetaType::QByteArray ? std::optional(value.toByteArray())
                                                   : std::nullopt;
}

QDateTime systemClock() {
    return QDateTime::currentDateTimeUtc();
}

// A stored entity tag goes into a request header only as printable Latin-1 text, so an edited
// settings file cannot add lines to the request.
bool isHeaderValue(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() != 0x7f && c.unicode() <= 0xff;
    });
}

} // namespace

void UpdateCheckTask::finish() {
    finished_ = true;
    emit finished();
}

std::optional<QString> UpdateChecker::Configuration::feedHost() const {
    return lowerCasedHost(feedURL);
}

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent), now_(systemClock) {}

UpdateChecker::~UpdateChecker() = default;

UpdateChecker& UpdateChecker::shared() {
    static UpdateChecker* const checker = new UpdateChecker(QCoreApplication::instance());
    return *checker;
}

bool UpdateChecker::configureShared(const QString& feedURL, const AppInfo& app,
                                    SettingsAccess* settings) {
    return shared().configure(feedURL, app, settings, nullptr, nullptr);
}

bool UpdateChecker::configure(const QString& feedURL, const AppInfo& app, SettingsAccess* settings,
                              std::shared_ptr<FeedTransport> transport, Clock now) {
    const QUrl url(feedURL);
    if (url.scheme().toLower() != u"https") {
        qCWarning(updateLog) << "Refusing an update feed that does not use https:" << feedURL;
        return false;
    }
    settings_ = settings;
    transport_ = transport ? std::move(transport) : std::make_shared<NetworkFeedTransport>();
    now_ = now ? std::move(now) : systemClock;
    assign(configuration_,
           std::optional(Configuration{url, app, writtenHost(feedURL).value_or(QString())}),
           &UpdateChecker::configurationChanged);
    setAutomaticCheckEnabled(storedBool(store().value(Key::enabled)));
    assign(lastCheck_, storedDate(store().value(Key::lastCheck)), &UpdateChecker::lastCheckChanged);
    assign(skippedBuild_, storedInteger(store().value(Key::skippedBuild)),
           &UpdateChecker::skippedBuildChanged);
    assign(state_, State::idle(), &UpdateChecker::stateChanged);
    return true;
}

std::shared_ptr<UpdateCheckTask> UpdateChecker::checkNow() {
    if (checkTask_ && state_.kind == State::Kind::checking) {
        return checkTask_;
    }
    assign(state_, State::checking(), &UpdateChecker::stateChanged);
    checkTask_ = std::make_shared<UpdateCheckTask>();
    // The check begins on the next turn of the event loop, after the caller has its handle.
    QMetaObject::invokeMethod(
        this, [this, task = checkTask_] { perform(task); }, Qt::QueuedConnection);
    return checkTask_;
}

std::shared_ptr<UpdateCheckTask> UpdateChecker::checkIfDue() {
    if (!automaticCheckEnabled_ || !configuration_) {
        return nullptr;
    }
    // A last check in the future is not due either.
    if (lastCheck_ && std::chrono::milliseconds(lastCheck_->msecsTo(now_())) < checkInterval) {
        return nullptr;
    }
    return checkNow();
}

void UpdateChecker::skip(const Release& release) {
    assign(skippedBuild_, std::optional(release.build), &UpdateChecker::skippedBuildChanged);
    store().setValue(Key::skippedBuild, release.build);
    const auto shown = availableRelease();
    if (shown && shown->build == release.build) {
        assign(state_, State::result(UpdateOutcome::skipped(*shown), state_.at),
               &UpdateChecker::stateChanged);
    }
}

std::optional<Release> UpdateChecker::availableRelease() const {
    if (state_.kind != State::Kind::result ||
        state_.outcome->kind != UpdateOutcome::Kind::available) {
        return std::nullopt;
    }
    return state_.outcome->release;
}

void UpdateChecker::setAutomaticCheckEnabled(bool enabled) {
    store().setValue(Key::enabled, enabled);
    assign(automaticCheckEnabled_, enabled, &UpdateChecker::automaticCheckEnabledChanged);
}

SettingsAccess& UpdateChecker::store() {
    if (settings_) {
        return *settings_;
    }
    if (!applicationSettings_) {
        applicationSettings_ = std::make_unique<QSettingsAccess>();
    }
    return *applicationSettings_;
}

QNetworkRequest UpdateChecker::feedRequest(const QUrl& feedURL,
                                           const std::optional<QByteArray>& storedFeed) {
    QNetworkRequest request(feedURL);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(static_cast<int>(std::chrono::milliseconds(requestTimeout).count()));
    request.setRawHeader("User-Agent", userAgent);
    // A tag without the body it stands for would let a 304 leave nothing to read.
    const auto etag = storedText(store().value(Key::etag));
    if (storedFeed && etag && isHeaderValue(*etag)) {
        request.setRawHeader("If-None-Match", etag->toLatin1());
    }
    return request;
}

void UpdateChecker::perform(const std::shared_ptr<UpdateCheckTask>& task) {
    if (!configuration_) {
        fail(tr("The update check is not configured."));
        task->finish();
        return;
    }
    const Configuration configuration = *configuration_;
    const auto storedFeed = storedData(store().value(Key::feedData));
    const QNetworkRequest request = feedRequest(configuration.feedURL, storedFeed);
    transport_->data(request, [self = QPointer(this), configuration, storedFeed,
                               task](const FeedResult& result) {
        if (self) {
            self->handle(configuration, storedFeed, result);
        }
        task->finish();
    });
}

void UpdateChecker::handle(const Configuration& configuration,
                           const std::optional<QByteArray>& storedFeed, const FeedResult& result) {
    if (const auto* failure = std::get_if<FeedFailure>(&result)) {
        fail(failure->description);
        return;
    }
    if (const auto feedData = acceptedFeed(std::get<FeedResponse>(result), storedFeed)) {
        decideFrom(configuration, *feedData);
    }
}

std::optional<QByteArray> UpdateChecker::acceptedFeed(const FeedResponse& response,
                                                      const std::optional<QByteArray>& storedFeed) {
    const QString unexpected = tr("The server gave an unexpected answer.");
    if (response.unreadable) {
        refuseFeed();
        return std::nullopt;
    }
    if (!response.statusCode) {
        fail(unexpected);
        return std::nullopt;
    }
    if (*response.statusCode == 200) {
        if (response.body.size() > FeedTransport::maximumFeedSize) {
            refuseFeed();
            return std::nullopt;
        }
        store().setValue(Key::feedData, response.body);
        if (const auto etag = response.header("ETag")) {
            store().setValue(Key::etag, QString::fromLatin1(*etag));
        } else {
            store().remove(Key::etag);
        }
        return response.body;
    }
    if (*response.statusCode == 304) {
        if (!storedFeed) {
            fail(unexpected);
        }
        return storedFeed;
    }
    fail(tr("The server answered %1.").arg(*response.statusCode));
    return std::nullopt;
}

void UpdateChecker::decideFrom(const Configuration& configuration, const QByteArray& feedData) {
    const auto decoded = UpdateFeed::decode(feedData);
    const auto* feed = std::get_if<UpdateFeed>(&decoded);
    if (!feed) {
        refuseFeed();
        return;
    }
    const UpdateOutcome outcome = UpdateDecision::decide(*feed, configuration.app.build,
                                                         SystemVersion::current(), skippedBuild_);
    const QDateTime date = now_();
    assign(lastCheck_, std::optional(date), &UpdateChecker::lastCheckChanged);
    store().setValue(Key::lastCheck, date);
    assign(state_, State::result(outcome, date), &UpdateChecker::stateChanged);
}

void UpdateChecker::refuseFeed() {
    // Forget the copy, so the next check fetches the whole feed again.
    store().remove(Key::etag);
    store().remove(Key::feedData);
    fail(tr("The update information could not be read."));
}

void UpdateChecker::fail(const QString& message) {
    assign(state_, State::failed(message, now_()), &UpdateChecker::stateChanged);
}

template <typename T>
void UpdateChecker::assign(T& field, T value, void (UpdateChecker::*changed)()) {
    if (field != value) {
        field = std::move(value);
        emit(this->*changed)();
    }
}

} // namespace brisolde
