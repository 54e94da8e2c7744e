/*
 * Tests the shared SettingsStore against the INI file that QSettings writes into a test folder.
 * Changes are held in memory and signalled at once, with one changed signal per real change, and
 * reach the file in order once flush is called. Each test starts from a cleared store. The last
 * test takes the settings file's lock, so that any write waits on it, and checks that the caller
 * returns anyway, whether it sets a value itself or the update checker does.
 */
#include "SettingsStore.h"

#include "ChartStyle.h"
#include "LibraryTestSupport.h"
#include "UpdateChecker.h"
#include "shell/UpdateSettings.h"

#include <QLockFile>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <future>
#include <thread>

using namespace kestrana;
using namespace std::chrono_literals;

class SettingsStoreTest : public QObject {
    Q_OBJECT

    testing::SettingsFolder dir_;

private slots:
    void initTestCase() {
        // The store and the plain QSettings objects the tests read back both resolve to this INI
        // file in the test folder.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
        QCoreApplication::setOrganizationName("zelmor-test");
        QCoreApplication::setApplicationName("KestranaSettingsStoreTest");
    }

    // The store is one shared instance, so each test clears it first to keep values from an
    // earlier test out of its assertions.
    void init() { SettingsStore::shared().clear(); }

    void signalsOnlyRealChangesAndWritesThem() {
        SettingsStore& store = SettingsStore::shared();
        QSignalSpy spy(&store, &SettingsStore::changed);

        store.setChoice(ChartStyle::donut);
        // Setting the value the store already holds emits nothing, so the spy's count stays at 1.
        store.setChoice(ChartStyle::donut);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString("chartStyle"));
        QCOMPARE(store.choice<ChartStyle>(), ChartStyle::donut);

        // The key is unset after clear, so the default of true is returned.
        QVERIFY(store.boolValue("includeFront", true));
        store.setValue("includeFront", false);
        QVERIFY(!store.boolValue("includeFront", true));
        QCOMPARE(spy.count(), 2);

        store.flush();
        QCOMPARE(QSettings().value("chartStyle").toString(), QString("donut"));
        QCOMPARE(QSettings().value("includeFront").toBool(), false);
    }

    // Changes made faster than the file is written reach it whole and in order.
    void theFileEndsAsTheChangesLeftIt() {
        SettingsStore& store = SettingsStore::shared();
        store.setValue("openWindows/1/path", "/a.kestrana");
        store.setValue("openWindows/size", 1);
        store.setValue("openWindowsCount", 7); // shares a prefix, not the group
        for (int width = 0; width < 200; ++width) {
            store.setValue("sidebarWidth", width);
        }
        // Removing "openWindows" drops both keys in that group but not openWindowsCount, which
        // only shares the text prefix.
        store.remove("openWindows");
        store.setValue("openWindows/size", 0);

        // The removal shows in memory before any flush.
        QCOMPARE(store.value("openWindows/1/path"), QVariant());
        store.flush();
        QSettings settings;
        QStringList keys = settings.allKeys();
        keys.sort();
        QCOMPARE(keys, QStringList({"openWindows/size", "openWindowsCount", "sidebarWidth"}));
        // Only the last of the 200 widths, 199, is left in the file.
        QCOMPARE(settings.value("sidebarWidth").toInt(), 199);
        QCOMPARE(settings.value("openWindowsCount").toInt(), 7);
    }

    void aChangeDoesNotWaitForTheFile_data() {
        QTest::addColumn<bool>("byUpdateChecker");
        QTest::newRow("a setting") << false;
        QTest::newRow("the automatic update check") << true;
    }

    // Another program holding the settings file keeps the write waiting, not the caller.
    void aChangeDoesNotWaitForTheFile() {
        QFETCH(bool, byUpdateChecker);
        SettingsStore& store = SettingsStore::shared();
        UpdateSettings updateSettings;
        brisolde::UpdateChecker checker;
        QVERIFY(checker.configure("https://updates.example/feed.json", {}, &updateSettings, nullptr,
                                  nullptr));
        const QString key = byUpdateChecker ? brisolde::UpdateChecker::Key::enabled
                                            : QStringLiteral("sidebarWidth");
        const QVariant value = byUpdateChecker ? QVariant(true) : QVariant(321);
        // Earlier changes are written before the lock is taken, so the only pending write is the
        // one under test.
        store.flush();
        // QSettings locks the file through this same lock file, so holding it keeps any write to
        // the file waiting.
        QLockFile lock(QSettings().fileName() + ".lock");
        // A timeout of 0 makes the test fail at once if the lock is already held.
        QVERIFY(lock.tryLock(0));
        std::promise<void> answered;
        // Lets a change that does wait finish, so that the test fails rather than hangs.
        std::thread watchdog([&lock, done = answered.get_future()] {
            if (done.wait_for(30s) == std::future_status::timeout) {
                lock.unlock();
            }
        });
        QSignalSpy spy(&store, &SettingsStore::changed);

        if (byUpdateChecker) {
            checker.setAutomaticCheckEnabled(true);
        } else {
            store.setValue(key, value);
        }
        QCoreApplication::processEvents(); // where QSettings would write what it was given
        // The lock is only free here if the watchdog released it after 30 seconds, which means the
        // change waited for the file.
        const bool waited = !lock.isLocked();
        // Fulfilling the promise lets the watchdog return without unlocking.
        answered.set_value();
        watchdog.join();
        QVERIFY(!waited);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(store.value(key), value);

        // Releasing the lock lets the pending write through, so the flush that follows finds the
        // value in the file.
        lock.unlock();
        store.flush();
        // The INI file keeps values as text, so 321 and true are compared in their string forms.
        QCOMPARE(QSettings().value(key).toString(), value.toString());
    }
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "SettingsStoreTest.moc"
