// The settings' update section: its texts for every state of the checker, the switch, "Check
// Now", the links it offers, its dates, and its French.
#include "UpdateSettingsSection.h"

#include "AvailableReleaseRow.h"
#include "DownloadButton.h"
#include "UpdateResultRow.h"
#include "UpdateTestSupport.h"
#include "UpdateTranslations.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

using namespace updatetest;

Q_DECLARE_METATYPE(brisolde::Release)

namespace {

template <typename T> T* withText(const QWidget& root, const QString& text) {
    for (auto* widget : root.findChildren<T*>()) {
        if (widget->text() == text) {
            return widget;
        }
    }
    return nullptr;
}

QPushButton* checkNowButton(const UpdateSettingsSection& section) {
    return withText<QPushButton>(section, QStringLiteral("Check Now"));
}

QString lastCheckedText(const UpdateSettingsSection& section) {
    const QStringList texts = shownTexts(section);
    const qsizetype title = texts.indexOf(QStringLiteral("Last checked"));
    return title < 0 ? QString() : texts.value(title + 1);
}

Release withMinimum(QString minimum) {
    Release unsupported = release(12);
    unsupported.minimumSystemVersion = std::move(minimum);
    return unsupported;
}

} // namespace

class UpdateSettingsSectionTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(dir.isValid());
        settingsFile = dir.filePath(QStringLiteral("settings-%1.ini").arg(++run));
    }

    void showsEachState_data() {
        QTest::addColumn<Release>("newest");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<int>("answer"); // 0: no check, -1: still checking
        QTest::addColumn<QStringList>("result");

        Release described = release(12);
        described.notes = QUrl(QStringLiteral("https://updates.example/notes/12"));
        described.sha256 = QStringLiteral("9f86d081884c7d65");
        const QString system = SystemVersion::current().description();

        QTest::newRow("never checked") << release(12) << qint64(10) << 0 << QStringList();
        QTest::newRow("checking") << release(12) << qint64(10) << -1 << QStringList{"Checking…"};
        QTest::newRow("failed") << release(12) << qint64(10) << 500
                                << QStringList{"The server answered 500."};
        QTest::newRow("available") << described << qint64(10) << 200
                                   << QStringList{"Version 1.12 is available.", "Download…",
                                                  "Release Notes", "SHA-256: 9f86d081884c7d65"};
        QTest::newRow("without notes or checksum")
            << release(12) << qint64(10) << 200
            << QStringList{"Version 1.12 is available.", "Download…"};
        QTest::newRow("unsupported, minimum not a version")
            << withMinimum("later") << qint64(10) << 200
            << QStringList{"Version 1.12 needs system version later. This computer runs version " +
                           system + "."};
        QTest::newRow("unsupported, minimum 9999.0")
            << withMinimum("9999.0") << qint64(10) << 200
            << QStringList{"Version 1.12 needs system version 9999. This computer runs version " +
                           system + "."};
        QTest::newRow("up to date")
            << release(12) << qint64(12) << 200 << QStringList{"1.0 (12) is the latest version."};
    }

    void showsEachState() {
        QFETCH(Release, newest);
        QFETCH(qint64, build);
        QFETCH(int, answer);
        Launch launch(settingsFile, build);
        if (answer == -1) {
            launch.start();
        } else if (answer) {
            launch.check(http(answer, feedOf({newest})));
        }
        const UpdateSettingsSection section(&launch.checker);
        QTEST(shownTexts(*section.findChild<UpdateResultRow*>()), "result");
        QCOMPARE(checkNowButton(section)->isEnabled(), answer != -1);
        QCOMPARE(lastCheckedText(section), answer == 200
                                               ? UpdateSettingsSection::relativeDateText(
                                                     launch.now, QDateTime::currentDateTime())
                                               : QStringLiteral("Never"));
    }

    void followsTheChecker() {
        Launch launch(settingsFile);
        launch.check(http(200, feedOf({release(12)})));
        const QDateTime firstCheck = launch.now;
        UpdateSettingsSection section(&launch.checker);
        auto* row = section.findChild<UpdateResultRow*>();
        const QString checkedText = lastCheckedText(section);
        QVERIFY(checkedText != u"Never");

        QTest::mouseClick(checkNowButton(section), Qt::LeftButton);
        QVERIFY(!checkNowButton(section)->isEnabled());
        QCOMPARE(shownTexts(*row), QStringList{"Checking…"});
        QTRY_COMPARE(launch.transport->pending.size(), 1);

        // A failure keeps the date of the last successful check.
        launch.now = firstCheck.addDays(-400);
        launch.transport->answer(FeedResult(FeedFailure{QStringLiteral("Connection refused")}));
        QVERIFY(checkNowButton(section)->isEnabled());
        QCOMPARE(shownTexts(*row), QStringList{"Connection refused"});
        QCOMPARE(lastCheckedText(section), checkedText);

        launch.check(http(200, feedOf({release(12)})));
        QCOMPARE(lastCheckedText(section),
                 UpdateSettingsSection::relativeDateText(launch.now, QDateTime::currentDateTime()));

        // A skipped release is still offered here.
        launch.checker.skip(release(12));
        QCOMPARE(shownTexts(*row), QStringList({"Version 1.12 is available.", "Download…"}));
    }

    void bindsTheSwitch() {
        Launch launch(settingsFile);
        UpdateSettingsSection section(&launch.checker);
        auto* automatic = withText<QCheckBox>(section, "Check for updates automatically");
        QVERIFY(!automatic->isChecked());

        automatic->click();
        QVERIFY(launch.checker.isAutomaticCheckEnabled());
        QCOMPARE(launch.settings.value(UpdateChecker::Key::enabled).toBool(), true);
        QCOMPARE(launch.checker.state().kind, UpdateChecker::State::Kind::idle); // no check

        launch.checker.setAutomaticCheckEnabled(false);
        QVERIFY(!automatic->isChecked());
    }

    void namesTheServerInTheFooter() {
        const QString footer = QStringLiteral(
            "When on, the app asks %1 once a day whether a newer version exists. "
            "The request carries no identifier and nothing about you or your computer.");
        UpdateChecker unconfigured;
        const UpdateSettingsSection without(&unconfigured);
        QVERIFY(shownTexts(without).contains(footer.arg("—")));

        Launch launch(settingsFile);
        const UpdateSettingsSection with(&launch.checker);
        // The host as the feed URL writes it, though Qt's URL keeps it in lower case.
        QVERIFY(shownTexts(with).contains(footer.arg("Updates.Example")));
        QCOMPARE(with.findChild<QGroupBox*>()->title(), QStringLiteral("Updates"));
    }

    void offersOnlyAllowedLinks_data() {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("downloadAllowed");
        QTest::addColumn<bool>("notesShown");

        const QString feedHost = QStringLiteral("https://updates.example/k.dmg");
        const QString notes = QStringLiteral("https://updates.example/notes");
        QTest::newRow("both on the feed host") << true << feedHost << notes << true << true;
        QTest::newRow("notes on the extra host")
            << true << feedHost << "https://github.com/zelmor/kestrana/releases" << true << true;
        QTest::newRow("notes over http")
            << true << feedHost << "http://updates.example/notes" << true << false;
        QTest::newRow("notes elsewhere")
            << true << feedHost << "https://notes.example.org/12" << true << false;
        QTest::newRow("download on a subdomain")
            << true << "https://cdn.updates.example/k.dmg" << notes << false << true;
        QTest::newRow("not configured") << false << feedHost << notes << false << false;
    }

    void offersOnlyAllowedLinks() {
        QFETCH(bool, configured);
        QFETCH(QString, url);
        QFETCH(QString, notes);
        QFETCH(bool, downloadAllowed);
        Release offered = release(12);
        offered.url = QUrl(url);
        offered.notes = QUrl(notes);
        offered.sha256 = QStringLiteral("abc");
        UpdateChecker unconfigured;
        std::optional<Launch> launch;
        if (configured) {
            launch.emplace(settingsFile);
        }
        const AvailableReleaseRow row(offered, launch ? &launch->checker : &unconfigured);

        const auto* download = row.findChild<DownloadButton*>();
        QCOMPARE(download->isEnabled(), downloadAllowed);
        QCOMPARE(download->toolTip().isEmpty(), downloadAllowed);
        QTEST(shownTexts(row).contains(QStringLiteral("Release Notes")), "notesShown");
        const auto* checksum = row.findChild<QTextEdit*>();
        QCOMPARE(checksum->toPlainText(), QStringLiteral("SHA-256: abc"));
        QVERIFY(checksum->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    }

    void writesRelativeDates_data() {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("english");

        const QDateTime now(QDate(2025, 3, 14), QTime(18, 0));
        QTest::newRow("today") << now.addSecs(-8 * 3600 - 19 * 60) << "Today at 9:41 AM";
        QTest::newRow("yesterday") << now.addDays(-1) << "Yesterday at 6:00 PM";
        QTest::newRow("tomorrow") << now.addDays(1) << "Tomorrow at 6:00 PM";
        QTest::newRow("earlier") << now.addDays(-4) << "Mar 10, 2025 at 6:00 PM";
        QTest::newRow("stored in UTC") << now.addDays(-400).toUTC() << "Feb 8, 2024 at 6:00 PM";
    }

    void writesRelativeDates() {
        QFETCH(QDateTime, date);
        const QDateTime now(QDate(2025, 3, 14), QTime(18, 0));
        const QString text = UpdateSettingsSection::relativeDateText(
            date, now, QLocale(QLocale::English, QLocale::UnitedStates));
        // Newer locale data puts a narrow space before AM and PM.
        QTEST(QString(text).replace(QChar(0x202F), u' '), "english");
    }

    // Last: the translations stay installed for the rest of the run.
    void readsInFrench() {
        QVERIFY(brisolde::installTranslations(QLocale(QLocale::French, QLocale::France)));
        Launch launch(settingsFile);
        launch.check(http(500));
        const UpdateSettingsSection section(&launch.checker);
        const QStringList texts = shownTexts(section);
        QVERIFY2(texts.contains(QStringLiteral("Jamais")), qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("Le serveur a répondu 500.")));
        QVERIFY(texts.contains(QStringLiteral("Rechercher maintenant")));
        QCOMPARE(section.findChild<QGroupBox*>()->title(), QStringLiteral("Mises à jour"));

        const QDateTime now(QDate(2025, 3, 14), QTime(18, 0));
        QCOMPARE(UpdateSettingsSection::relativeDateText(now.addDays(-4), now,
                                                         QLocale(QLocale::French, QLocale::France)),
                 QStringLiteral("10 mars 2025 à 18:00"));
        QCOMPARE(UpdateSettingsSection::relativeDateText(now, now, QLocale(QLocale::French)),
                 QStringLiteral("Aujourd’hui à 18:00"));
    }

private:
    QTemporaryDir dir;
    QString settingsFile;
    int run = 0;
};

QTEST_MAIN(UpdateSettingsSectionTest)
#include "UpdateSettingsSectionTest.moc"
