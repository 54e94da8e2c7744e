#include "LibraryTestSupport.h"
#include "shell/AppDelegate.h"
#include "shell/KestranaApp.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrana;
using namespace kestrana::testing;

class LaunchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useSettingsIn(settingsFolder_.path()); }

    void legacyKeysGoAndTheRestStays() {
        QSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("libraries"), QStringList{QStringLiteral("/photos")});
        settings.setValue(QStringLiteral("libraryBookmark"), QByteArray("bookmark"));
        settings.setValue(QStringLiteral("chartStyle"), QStringLiteral("pie"));
        AppDelegate::removeLegacyStorage(settings, {});
        QCOMPARE(settings.allKeys(), QStringList{QStringLiteral("chartStyle")});
        // Nothing left to remove: the next launch goes through as well.
        AppDelegate::removeLegacyStorage(settings, {});
        QCOMPARE(settings.allKeys(), QStringList{QStringLiteral("chartStyle")});
    }

    void theLegacyFolderGoesWithItsContents() {
        QTemporaryDir support;
        const QString legacy = makeFolder(support.filePath(QStringLiteral("Kestrana")),
                                          {QStringLiteral("a.plist"), QStringLiteral("cache/b")});
        makeFolder(support.filePath(QStringLiteral("Other")), {QStringLiteral("keep")});
        QSettings settings;
        AppDelegate::removeLegacyStorage(settings, support.path());
        QVERIFY(!QFileInfo::exists(legacy));
        QVERIFY(QFileInfo::exists(support.filePath(QStringLiteral("Other/keep"))));
        AppDelegate::removeLegacyStorage(settings, support.path()); // nothing there: no harm
    }

    // A link named like the legacy folder is removed itself, never what it points to.
    void aLinkInPlaceOfTheFolderLeavesItsTargetAlone() {
        QTemporaryDir support;
        QTemporaryDir elsewhere;
        makeFolder(elsewhere.path(), {QStringLiteral("precious.jpg")});
        const QString link = support.filePath(QStringLiteral("Kestrana"));
        QVERIFY(QFile::link(elsewhere.path(), link));
        QSettings settings;
        AppDelegate::removeLegacyStorage(settings, support.path());
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo::exists(elsewhere.filePath(QStringLiteral("precious.jpg"))));
    }

    void launchArgumentsBecomeAbsolutePaths() {
        const QString cwd = QDir::currentPath();
        QCOMPARE(KestranaApp::documentArguments(
                     {QStringLiteral("kestrana"), QStringLiteral("Trip.kestrana"),
                      QStringLiteral("/photos/Home.json"),
                      QStringLiteral("file:///photos/Été%202024.kestrana")}),
                 (QStringList{cwd + QStringLiteral("/Trip.kestrana"),
                              QStringLiteral("/photos/Home.json"),
                              QStringLiteral("/photos/Été 2024.kestrana")}));
        QVERIFY(KestranaApp::documentArguments({QStringLiteral("kestrana")}).isEmpty());
    }

    void theUpdateFeedIsOnTheUpdateServer() {
        const QUrl feed(KestranaApp::updateFeedURL());
        QCOMPARE(feed.scheme(), QStringLiteral("https"));
        QVERIFY(!feed.host().isEmpty());
        QCOMPARE(feed.path(), QStringLiteral("/kestrana/kestrana.json"));
    }

private:
    QTemporaryDir settingsFolder_;
};

QTEST_GUILESS_MAIN(LaunchTest)
#include "LaunchTest.moc"
