// The update checker against a scripted transport and clock: its answers to every kind of
// response, the keys it stores, the request it sends, when a check is due, and skipping.
#include "UpdateChecker.h"

#include "UpdateFeed.h"
#include "UpdateTestSupport.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace brisolde;
using Kind = UpdateChecker::State::Kind;

Q_DECLARE_METATYPE(brisolde::FeedResult)

using namespace updatetest;

class UpdateCheckerTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(dir.isValid());
        settingsFile = dir.filePath(QStringLiteral("settings-%1.ini").arg(++run));
    }

    void configuresFromEmptySettings() {
        Launch launch(settingsFile);
        const UpdateChecker& checker = launch.checker;
        QVERIFY(!checker.isAutomaticCheckEnabled());
        QCOMPARE(launch.settings.value(UpdateChecker::Key::enabled).toBool(), false);
        QVERIFY(launch.settings.contains(UpdateChecker::Key::enabled));
        QVERIFY(!checker.lastCheck());
        QVERIFY(!checker.skippedBuild());
        QVERIFY(checker.state() == UpdateChecker::State::idle());
        QCOMPARE(checker.configuration()->feedHost(), QStringLiteral("updates.example"));
        QVERIFY(!launch.checker.checkIfDue());
    }

    void refusesAFeedWithoutHttps() {
        QSettings settings(settingsFile, QSettings::IniFormat);
        QSettingsAccess access(settings);
        UpdateChecker checker;
        for (const char* url : {"http://updates.example/feed.json", "updates.example/feed.json",
                                "ftp://updates.example/feed.json"}) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Refusing an update feed"));
            QVERIFY(!checker.configure(QString::fromLatin1(url), {}, &access, nullptr, nullptr));
        }
        QVERIFY(!checker.configuration());
        QVERIFY(checker.configure(QStringLiteral("HTTPS://updates.example/feed.json"), {}, &access,
                                  std::make_shared<ScriptedTransport>(), nullptr));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Refusing an update feed"));
        QVERIFY(!checker.configure(QStringLiteral("http://updates.example/feed.json"), {}, &access,
                                   nullptr, nullptr));
        QCOMPARE(checker.configuration()->feedURL.scheme(), QStringLiteral("https"));
    }

    void failsWhenNotConfigured() {
        UpdateChecker checker;
        const auto task = checker.checkNow();
        QCOMPARE(checker.state().kind, Kind::checking);
        QTRY_VERIFY(task->isFinished());
        QCOMPARE(checker.state().kind, Kind::failed);
        QCOMPARE(checker.state().message, QStringLiteral("The update check is not configured."));
        QVERIFY(checker.state().at.isValid());
        QVERIFY(!checker.checkIfDue());
    }

    void handlesEachAnswer_data() {
        QTest::addColumn<QString>("storedEtag");    // null: none
        QTest::addColumn<QByteArray>("storedFeed"); // null: none
        QTest::addColumn<FeedResult>("answer");
        QTest::addColumn<QString>("failure"); // null: a result
        QTest::addColumn<QVariant>("etagAfter");
        QTest::addColumn<QVariant>("feedAfter");

        const QByteArray feed = feedOf({release(12)});
        const QByteArray other = feedOf({release(11)});
        const QString etag = QStringLiteral("W/\"v1, v2\"");
        const QString unexpected = QStringLiteral("The server gave an unexpected answer.");
        const QString unreadable = QStringLiteral("The update information could not be read.");
        const QVariant none;

        QTest::newRow("200 with ETag") << QString() << QByteArray() << http(200, feed, "\"v2\"")
                                       << QString() << QVariant("\"v2\"") << QVariant(feed);
        QTest::newRow("200 without ETag")
            << etag << other << http(200, feed) << QString() << none << QVariant(feed);
        QTest::newRow("304 with the stored feed")
            << etag << feed << http(304) << QString() << QVariant(etag) << QVariant(feed);
        QTest::newRow("304 with a feed but no tag stored")
            << QString() << feed << http(304) << QString() << none << QVariant(feed);
        QTest::newRow("304 without a stored feed")
            << etag << QByteArray() << http(304) << unexpected << QVariant(etag) << none;
        QTest::newRow("500") << etag << feed << http(500, "oops")
                             << QStringLiteral("The server answered 500.") << QVariant(etag)
                             << QVariant(feed);
        QTest::newRow("refused redirect")
            << etag << feed << http(302) << QStringLiteral("The server answered 302.")
            << QVariant(etag) << QVariant(feed);
        QTest::newRow("200 unreadable")
            << etag << feed << http(200, "<html>", "\"x\"") << unreadable << none << none;
        QTest::newRow("200 of schema 2")
            << etag << feed << http(200, "{\"schema\":2}") << unreadable << none << none;
        QTest::newRow("304 over an unreadable stored feed")
            << etag << QByteArray("garbage") << http(304) << unreadable << none << none;
        QTest::newRow("not HTTP") << etag << feed << FeedResult(FeedResponse{}) << unexpected
                                  << QVariant(etag) << QVariant(feed);
        QTest::newRow("no answer")
            << etag << feed << FeedResult(FeedFailure{"Connection refused"})
            << QStringLiteral("Connection refused") << QVariant(etag) << QVariant(feed);
    }

    void handlesEachAnswer() {
        QFETCH(QString, storedEtag);
        QFETCH(QByteArray, storedFeed);
        QFETCH(FeedResult, answer);
        QFETCH(QString, failure);
        const QDateTime earlier = startTime.addDays(-3);
        {
            QSettings settings(settingsFile, QSettings::IniFormat);
            settings.setValue(UpdateChecker::Key::lastCheck, earlier);
            if (!storedEtag.isNull()) {
                settings.setValue(UpdateChecker::Key::etag, storedEtag);
            }
            if (!storedFeed.isNull()) {
                settings.setValue(UpdateChecker::Key::feedData, storedFeed);
            }
        }
        Launch launch(settingsFile);
        launch.now = startTime.addSecs(5);
        QSignalSpy stateChanges(&launch.checker, &UpdateChecker::stateChanged);
        launch.check(answer);

        const UpdateChecker::State& state = launch.checker.state();
        QCOMPARE(state.at, launch.now);
        if (failure.isNull()) {
            QVERIFY(state == UpdateChecker::State::result(UpdateOutcome::available(release(12)),
                                                          launch.now));
            QCOMPARE(launch.checker.availableRelease(), std::optional(release(12)));
            QCOMPARE(launch.checker.lastCheck(), std::optional(launch.now));
        } else {
            QCOMPARE(state.kind, Kind::failed);
            QCOMPARE(state.message, failure);
            QCOMPARE(launch.checker.lastCheck(), std::optional(earlier));
        }
        QCOMPARE(stateChanges.size(), 2); // checking, then the end

        // What the next launch finds.
        launch.settings.sync();
        const QSettings stored(settingsFile, QSettings::IniFormat);
        QCOMPARE(stored.value(UpdateChecker::Key::lastCheck).toDateTime(),
                 launch.checker.lastCheck().value());
        QTEST(stored.value(UpdateChecker::Key::etag), "etagAfter");
        QTEST(stored.value(UpdateChecker::Key::feedData), "feedAfter");
    }

    void sendsTheFeedRequest() {
        Launch launch(settingsFile);
        launch.check(http(200, feedOf({}), "W/\"a, b\""));
        launch.settings.sync();

        Launch next(settingsFile); // the tag read back from the file
        next.check(http(304));
        QCOMPARE(next.transport->requests.size(), 1);
        const QNetworkRequest& request = next.transport->requests.first();
        QCOMPARE(request.url(), QUrl(feedURL));
        QCOMPARE(request.rawHeader("User-Agent"), QByteArray("Brisolde/1"));
        QCOMPARE(request.rawHeader("If-None-Match"), QByteArray("W/\"a, b\""));
        QCOMPARE(request.rawHeaderList().size(), 2);
        QCOMPARE(request.transferTimeout(), 15000);
        QCOMPARE(request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(),
                 int(QNetworkRequest::AlwaysNetwork));
        QCOMPARE(next.checker.state().kind, Kind::result);
    }

    void sendsATagOnlyWithItsFeed_data() {
        QTest::addColumn<QVariant>("etag");
        QTest::addColumn<QVariant>("feed");
        QTest::addColumn<QByteArray>("expected");

        const QVariant feed(feedOf({}));
        QTest::newRow("both") << QVariant("\"t\"") << feed << QByteArray("\"t\"");
        QTest::newRow("tag without feed") << QVariant("\"t\"") << QVariant() << QByteArray();
        QTest::newRow("feed without tag") << QVariant() << feed << QByteArray();
        QTest::newRow("feed stored as text") << QVariant("\"t\"") << QVariant("{}") << QByteArray();
        QTest::newRow("tag with a line break")
            << QVariant("\"t\"\r\nX-Injected: 1") << feed << QByteArray();
    }

    void sendsATagOnlyWithItsFeed() {
        QFETCH(QVariant, etag);
        QFETCH(QVariant, feed);
        {
            QSettings settings(settingsFile, QSettings::IniFormat);
            settings.setValue(UpdateChecker::Key::etag, etag);
            settings.setValue(UpdateChecker::Key::feedData, feed);
        }
        Launch launch(settingsFile);
        launch.check(http(500));
        QTEST(launch.transport->requests.first().rawHeader("If-None-Match"), "expected");
    }

    void startsOneCheckAtATime() {
        Launch launch(settingsFile);
        const auto first = launch.checker.checkNow();
        const auto second = launch.checker.checkNow();
        QCOMPARE(first, second);
        QTRY_COMPARE(launch.transport->requests.size(), 1);
        QCOMPARE(launch.checker.checkNow(), first);
        QTest::qWait(10);
        QCOMPARE(launch.transport->requests.size(), 1);
        launch.transport->answer(http(200, feedOf({})));
        QVERIFY(first->isFinished());
        QCOMPARE(launch.checker.checkTask(), first);
        QVERIFY(launch.checker.state().outcome == UpdateOutcome::upToDate());

        const auto third = launch.checker.checkNow();
        QVERIFY(third != first);
        QTRY_COMPARE(launch.transport->requests.size(), 2);
    }

    void checksWhenADayHasPassed_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qint64>("secondsSinceLastCheck"); // -1: never checked
        QTest::addColumn<bool>("due");

        QTest::newRow("never checked") << true << qint64(-1) << true;
        QTest::newRow("exactly a day") << true << qint64(86400) << true;
        QTest::newRow("a second less") << true << qint64(86399) << false;
        QTest::newRow("in the future") << true << qint64(-3600) << false;
        QTest::newRow("switched off") << false << qint64(-1) << false;
    }

    void checksWhenADayHasPassed() {
        QFETCH(bool, enabled);
        QFETCH(qint64, secondsSinceLastCheck);
        {
            QSettings settings(settingsFile, QSettings::IniFormat);
            settings.setValue(UpdateChecker::Key::enabled, enabled);
            if (secondsSinceLastCheck != -1) {
                settings.setValue(UpdateChecker::Key::lastCheck,
                                  startTime.addSecs(-secondsSinceLastCheck));
            }
        }
        Launch launch(settingsFile);
        QCOMPARE(launch.checker.isAutomaticCheckEnabled(), enabled);
        const auto task = launch.checker.checkIfDue();
        QTEST(task != nullptr, "due");
        QCOMPARE(launch.checker.state().kind, task ? Kind::checking : Kind::idle);
    }

    void skipsARelease() {
        Launch launch(settingsFile);
        launch.check(http(200, feedOf({release(11), release(12)})));
        const QDateTime checkedAt = launch.now;
        QSignalSpy stateChanges(&launch.checker, &UpdateChecker::stateChanged);

        launch.checker.skip(release(11)); // not the one shown
        QCOMPARE(launch.checker.skippedBuild(), std::optional<qint64>(11));
        QCOMPARE(stateChanges.size(), 0);
        QCOMPARE(launch.checker.availableRelease(), std::optional(release(12)));

        launch.checker.skip(release(12));
        QVERIFY(launch.checker.state() ==
                UpdateChecker::State::result(UpdateOutcome::skipped(release(12)), checkedAt));
        QVERIFY(!launch.checker.availableRelease());
        QCOMPARE(stateChanges.size(), 1);

        // The next launch remembers it, and the stored feed decides again on a 304.
        launch.settings.sync();
        Launch next(settingsFile);
        QCOMPARE(next.checker.skippedBuild(), std::optional<qint64>(12));
        next.now = startTime.addDays(1);
        next.check(http(304));
        QVERIFY(next.checker.state().outcome == UpdateOutcome::skipped(release(12)));
        QCOMPARE(next.checker.lastCheck(), std::optional(next.now));

        Launch updated(settingsFile, 12); // now running build 12
        updated.check(http(304));
        QVERIFY(updated.checker.state().outcome == UpdateOutcome::upToDate());
    }

    void notifiesOnlyOnChange() {
        Launch launch(settingsFile);
        QSignalSpy switchChanges(&launch.checker, &UpdateChecker::automaticCheckEnabledChanged);
        QSignalSpy configurationChanges(&launch.checker, &UpdateChecker::configurationChanged);
        QSignalSpy stateChanges(&launch.checker, &UpdateChecker::stateChanged);
        launch.checker.setAutomaticCheckEnabled(true);
        launch.settings.remove(UpdateChecker::Key::enabled);
        launch.checker.setAutomaticCheckEnabled(true);
        QCOMPARE(switchChanges.size(), 1);
        QCOMPARE(launch.settings.value(UpdateChecker::Key::enabled).toBool(), true); // stored again

        QVERIFY(launch.checker.configure(feedURL, AppInfo{"Kestrana", "1.0", 10}, &launch.access,
                                         launch.transport, nullptr));
        QCOMPARE(configurationChanges.size(), 0);
        QCOMPARE(stateChanges.size(), 0);
        QCOMPARE(switchChanges.size(), 1);
    }

    void readsOddStoredValuesAsAbsent() {
        {
            QSettings settings(settingsFile, QSettings::IniFormat);
            settings.setValue(UpdateChecker::Key::lastCheck, "yesterday");
            settings.setValue(UpdateChecker::Key::skippedBuild, "12.5");
            settings.setValue(UpdateChecker::Key::enabled, "no");
        }
        Launch launch(settingsFile);
        QVERIFY(!launch.checker.lastCheck());
        QVERIFY(!launch.checker.skippedBuild());
        QVERIFY(!launch.checker.isAutomaticCheckEnabled());
    }

private:
    QTemporaryDir dir;
    QString settingsFile;
    int run = 0;
};

QTEST_GUILESS_MAIN(UpdateCheckerTest)
#include "UpdateCheckerTest.moc"
