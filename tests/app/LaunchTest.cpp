#include "LibraryTestSupport.h"
#include "document/DocumentError.h"
#include "document/ScanDocument.h"
#include "document/ScanPackage.h"
#include "shell/AppDelegate.h"
#include "shell/KestranaApp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <string_view>
#include <sys/resource.h>

using namespace kestrana;
using namespace kestrana::testing;

namespace {

constexpr const char* saveUnderALimitMode = "--save-under-a-file-size-limit";

ScanFile fileWith(std::size_t records) {
    ScanFile file;
    file.records = std::vector<tarnvik::MediaRecord>(records);
    return file;
}

// The helper mode: the application, set up as it starts, saves a document far larger than the
// file-size limit lets it write, and prints the error the window would show.
int saveUnderAFileSizeLimit(int argc, char** argv) {
    KestranaApp app(argc, argv);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 16384;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
        ScanDocument(fileWith(8000)).save(argv[2]);
    } catch (const DocumentError& error) {
        std::fputs(qPrintable(error.localizedDescription()), stdout);
        return 0;
    }
    return 1;
}

} // namespace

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

    // Past the user's file-size limit a save fails as on a full disk: with the error the window
    // shows, the previous document kept, and the application still running.
    void aSavePastTheFileSizeLimitFailsWithAnError() {
        QTemporaryDir folder;
        const QString package = folder.filePath(QStringLiteral("Big.kestrana"));
        ScanPackage::write(fileWith(1), package.toStdString());
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {saveUnderALimitMode, package});
        QVERIFY(child.waitForFinished(-1));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QString shown = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(shown.contains(QStringLiteral("Big.kestrana”: File too large")),
                 qPrintable(shown));
        QVERIFY(ScanPackage::read(package.toStdString()) == fileWith(1));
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

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == saveUnderALimitMode) {
        return saveUnderAFileSizeLimit(argc, argv);
    }
    QCoreApplication app(argc, argv);
    LaunchTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "LaunchTest.moc"
