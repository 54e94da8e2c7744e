#include "UpdateOfferSupport.h"

#include "FeedTransport.h"
#include "SettingsAccess.h"
#include "UpdateChecker.h"
#include "UpdateFeed.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace kestrana::testing {

namespace {

using namespace brisolde;

// The update server's answer: a feed offering one newer release, given later as the network's.
class OfferingTransport final : public FeedTransport {
public:
    void data(const QNetworkRequest&, Completion completion) override {
        const Release offered{QStringLiteral("1.12"),
                              12,
                              QStringLiteral("0"),
                              QStringLiteral("2025-03-14"),
                              QUrl(QStringLiteral("https://updates.example/k")),
                              QUrl(QStringLiteral("https://updates.example/notes")),
                              QString(offeredChecksum)};
        const QByteArray feed = UpdateFeed{1, QStringLiteral("Kestrana"), {offered}}.toJson();
        QTimer::singleShot(0, [completion, feed] { completion(FeedResponse{200, {}, feed}); });
    }
};

} // namespace

void offerUpdate() {
    static QTemporaryDir folder;
    static QSettings settings(folder.filePath(QStringLiteral("update.ini")), QSettings::IniFormat);
    static QSettingsAccess access(settings);
    UpdateChecker& checker = UpdateChecker::shared();
    QVERIFY(checker.configure(QStringLiteral("https://updates.example/kestrana/kestrana.json"),
                              AppInfo{QStringLiteral("Kestrana"), QStringLiteral("1.0"), 10},
                              &access, std::make_shared<OfferingTransport>(),
                              [] { return QDateTime::currentDateTimeUtc(); }));
    const auto task = checker.checkNow();
    QTRY_VERIFY(task->isFinished());
    QVERIFY(checker.availableRelease().has_value());
}

} // namespace kestrana::testing
