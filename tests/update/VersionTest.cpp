// AppInfo from information dictionaries, and SystemVersion parsing, order and text form.
#include "AppInfo.h"
#include "BuildSettings.h"
#include "SystemVersion.h"

#include <QTest>

using brisolde::AppInfo;
using brisolde::SystemVersion;

Q_DECLARE_METATYPE(std::optional<SystemVersion>)

namespace {

std::optional<SystemVersion> version(qint64 major, qint64 minor, qint64 patch) {
    return SystemVersion{major, minor, patch};
}

} // namespace

class VersionTest : public QObject {
    Q_OBJECT

private slots:
    void appInfoReadsTheDictionary_data() {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("build");

        const QString display = QStringLiteral("CFBundleDisplayName");
        const QString bundleName = QStringLiteral("CFBundleName");
        const QString shortVersion = QStringLiteral("CFBundleShortVersionString");
        const QString buildKey = QStringLiteral("CFBundleVersion");
        QTest::newRow("display name first") << QVariantMap{{display, "Shown"},
                                                           {bundleName, "Foo"},
                                                           {shortVersion, "1.4"},
                                                           {buildKey, "27"}}
                                            << "Shown"
                                            << "1.4" << qint64(27);
        QTest::newRow("bundle name") << QVariantMap{{bundleName, "Foo"}} << "Foo"
                                     << "0" << qint64(0);
        QTest::newRow("empty name kept") << QVariantMap{{display, ""}} << ""
                                         << "0" << qint64(0);
        QTest::newRow("no names: the bundle's file name") << QVariantMap{} << "Kestrana"
                                                          << "0" << qint64(0);
        QTest::newRow("name that is no text") << QVariantMap{{bundleName, 12}} << "Kestrana"
                                              << "0" << qint64(0);
        QTest::newRow("signed build") << QVariantMap{{buildKey, "+27"}} << "Kestrana"
                                      << "0" << qint64(27);
        QTest::newRow("negative build") << QVariantMap{{buildKey, "-3"}} << "Kestrana"
                                        << "0" << qint64(-3);
        QTest::newRow("dotted build") << QVariantMap{{buildKey, "1.0"}} << "Kestrana"
                                      << "0" << qint64(0);
        QTest::newRow("empty build") << QVariantMap{{buildKey, ""}} << "Kestrana"
                                     << "0" << qint64(0);
        QTest::newRow("build with spaces") << QVariantMap{{buildKey, " 27"}} << "Kestrana"
                                           << "0" << qint64(0);
        QTest::newRow("build stored as a number") << QVariantMap{{buildKey, 27}} << "Kestrana"
                                                  << "0" << qint64(0);
        QTest::newRow("build beyond 64 bits")
            << QVariantMap{{buildKey, "9223372036854775808"}} << "Kestrana"
            << "0" << qint64(0);
        QTest::newRow("largest build")
            << QVariantMap{{buildKey, "9223372036854775807"}} << "Kestrana"
            << "0" << qint64(9223372036854775807);
        QTest::newRow("non-ASCII digits")
            << QVariantMap{{buildKey, QString::fromUtf8("٢٧")}} << "Kestrana"
            << "0" << qint64(0);
    }

    void appInfoReadsTheDictionary() {
        QFETCH(QVariantMap, info);
        const AppInfo app =
            AppInfo::fromInfoDictionary(info, QStringLiteral("/Applications/Kestrana.app/"));
        QTEST(app.name, "name");
        QTEST(app.version, "version");
        QTEST(app.build, "build");
    }

    void appInfoOfTheRunningApplication() {
        const AppInfo app = AppInfo::current();
        QCOMPARE(app.name, QStringLiteral("Kestrana"));
        QCOMPARE(app.version, brisolde::BuildSettings::infoDictionary()
                                  .value("CFBundleShortVersionString")
                                  .toString());
        QVERIFY(app.build > 0);
        QCOMPARE((AppInfo{"", "1.4", 27}.versionLabel()), QStringLiteral("1.4 (27)"));
        QCOMPARE((AppInfo{"", "2.0", 0}.versionLabel()), QStringLiteral("2.0 (0)"));
        QCOMPARE((AppInfo{"", "2.0 %2", -1}.versionLabel()), QStringLiteral("2.0 %2 (-1)"));
    }

    void parsesVersions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<SystemVersion>>("expected");

        QTest::newRow("major") << "26" << version(26, 0, 0);
        QTest::newRow("major.minor") << "26.1" << version(26, 1, 0);
        QTest::newRow("spaces and line break around") << "  26.1.2 \n" << version(26, 1, 2);
        QTest::newRow("signed") << "+26.0.1" << version(26, 0, 1);
        QTest::newRow("four numbers") << "26.1.2.3" << std::optional<SystemVersion>();
        QTest::newRow("empty") << "" << std::optional<SystemVersion>();
        QTest::newRow("trailing dot") << "26." << std::optional<SystemVersion>();
        QTest::newRow("leading dot") << ".26" << std::optional<SystemVersion>();
        QTest::newRow("empty piece") << "26..1" << std::optional<SystemVersion>();
        QTest::newRow("letter") << "26.x" << std::optional<SystemVersion>();
        QTest::newRow("negative") << "26.-1" << std::optional<SystemVersion>();
        QTest::newRow("space inside") << "26. 1" << std::optional<SystemVersion>();
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << std::optional<SystemVersion>();
    }

    void parsesVersions() {
        QFETCH(QString, text);
        QTEST(SystemVersion::parse(text), "expected");
    }

    void ordersVersionsNumberByNumber() {
        const auto v = [](const char* text) {
            return *SystemVersion::parse(QString::fromLatin1(text));
        };
        QVERIFY(v("26.0.1") > v("26"));
        QVERIFY(v("26.1") > v("26.0.9"));
        QVERIFY(v("27") > v("26.9.9"));
        QVERIFY(v("26.10") > v("26.9"));
        QVERIFY(v("26") == v("26.0.0"));
        QVERIFY(v("26") <= v("26.0.0") && v("26") >= v("26.0.0"));
    }

    void printsVersions() {
        QCOMPARE((SystemVersion{26, 0, 0}.description()), QStringLiteral("26"));
        QCOMPARE((SystemVersion{26, 1, 0}.description()), QStringLiteral("26.1"));
        QCOMPARE((SystemVersion{26, 0, 3}.description()), QStringLiteral("26.0.3"));
    }

    void readsKernelReleases_data() {
        QTest::addColumn<QString>("release");
        QTest::addColumn<std::optional<SystemVersion>>("expected");

        QTest::newRow("Debian") << "6.1.0-18-amd64" << version(6, 1, 0);
        QTest::newRow("two numbers") << "5.15-rc1" << version(5, 15, 0);
        QTest::newRow("four numbers") << "4.19.0.1" << version(4, 19, 0);
        QTest::newRow("suffix glued to a number") << "6.8.12+rpt-rpi-v8" << version(6, 8, 12);
        QTest::newRow("nothing usable") << "unknown" << version(0, 0, 0);
    }

    void readsKernelReleases() {
        QFETCH(QString, release);
        QTEST(std::optional(SystemVersion::fromKernelRelease(release)), "expected");
        QVERIFY(SystemVersion::current() > SystemVersion{});
    }
};

QTEST_GUILESS_MAIN(VersionTest)
#include "VersionTest.moc"
