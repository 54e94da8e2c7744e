#include "LibraryTestSupport.h"
#include "UpdateChecker.h"
#include "document/DocumentError.h"
#include "document/NativePath.h"
#include "document/ScanDocument.h"
#include "document/ScanPackage.h"
#include "shell/AppDelegate.h"
#include "shell/KestranaApp.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <optional>
#include <spawn.h>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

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

// The application itself, started as the system starts it: its arguments are bytes. It is
// gone when the test ends, whatever the outcome.
class Launch {
public:
    // The first of two variables of one name counts, so `environment` comes before the test's.
    Launch(const QList<QByteArray>& arguments, const QList<QByteArray>& environment) {
        QList<QByteArray> argumentBytes{QByteArray(KESTRANA_APP)};
        argumentBytes += arguments;
        QList<QByteArray> variables = environment;
        for (char** variable = environ; *variable; ++variable) {
            variables << *variable;
        }
        std::vector<char*> argv = pointers(argumentBytes);
        std::vector<char*> envp = pointers(variables);
        if (::posix_spawn(&pid_, KESTRANA_APP, nullptr, nullptr, argv.data(), envp.data()) != 0) {
            pid_ = -1;
        }
    }
    ~Launch() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    bool started() const { return pid_ > 0; }

    // Whether it has ended by itself, and how.
    std::optional<int> exitStatus() {
        int status = 0;
        if (!status_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return status_;
    }

private:
    static std::vector<char*> pointers(QList<QByteArray>& strings) {
        std::vector<char*> result;
        for (QByteArray& string : strings) {
            result.push_back(string.data());
        }
        result.push_back(nullptr);
        return result;
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Whether something listens at `name`; the empty connection is not a message.
bool isListening(const QString& name) {
    QLocalSocket probe;
    probe.connectToServer(name);
    return probe.waitForConnected(1000);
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
                      QStringLiteral("file:///photos/Été%202024.kestrana"),
                      QStringLiteral("file:///photos/caf%E9.kestrana")}),
                 (QStringList{cwd + QStringLiteral("/Trip.kestrana"),
                              QStringLiteral("/photos/Home.json"),
                              QStringLiteral("/photos/Été 2024.kestrana"),
                              pathFromNative("/photos/caf\xE9.kestrana")}));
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

    // A document whose name is not UTF-8, named to the application's first launch or handed
    // over by a later one, is opened (and so listed among the recent documents).
    void aDocumentWhoseNameIsNotUtf8Opens_data() {
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("first launch") << false;
        QTest::newRow("handed over") << true;
    }

    void aDocumentWhoseNameIsNotUtf8Opens() {
        QFETCH(bool, handedOver);
        QTemporaryDir home;
        const QByteArray document =
            nativeBytes(home.filePath(QStringLiteral("caf"))) + QByteArray("\xE9.kestrana");
        ScanDocument().save(std::filesystem::path(document.toStdString()));
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        QCOMPARE(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
        const QString settingsFile = home.filePath(QStringLiteral("config/zelmor/Kestrana.conf"));
        QSettings(settingsFile, QSettings::IniFormat)
            .setValue(brisolde::UpdateChecker::Key::enabled, false);
        const QList<QByteArray> environment{
            "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + QFile::encodeName(runtime),
            "XDG_CONFIG_HOME=" + QFile::encodeName(home.filePath(QStringLiteral("config"))),
            "XDG_DATA_HOME=" + QFile::encodeName(home.filePath(QStringLiteral("data")))};

        std::optional<Launch> running;
        if (handedOver) {
            running.emplace(QList<QByteArray>{}, environment);
            QTRY_VERIFY_WITH_TIMEOUT(
                isListening(QDir(runtime).filePath(QStringLiteral("fr.zelmor.kestrana"))), 60000);
            Launch later({document}, environment);
            QTRY_VERIFY_WITH_TIMEOUT(later.exitStatus(), 60000);
            QCOMPARE(later.exitStatus(), std::optional(0));
        } else {
            running.emplace(QList<QByteArray>{document}, environment);
        }
        QVERIFY(running->started());
        QTRY_COMPARE_WITH_TIMEOUT(QSettings(settingsFile, QSettings::IniFormat)
                                      .value("recentDocuments")
                                      .toStringList()
                                      .size(),
                                  1, 60000);
        const QVariantList recent =
            QSettings(settingsFile, QSettings::IniFormat).value("recentDocuments").toList();
        QCOMPARE(nativeBytes(pathFromStored(recent.value(0))), document);
        QVERIFY(!running->exitStatus());
    }

    void theUpdateFeedIsOnTheUpdateServer() {
        const QUrl feed(KestranaApp::updateFeedURL());
        QCOMPARE(feed.scheme(), QStringLiteral("https"));
        QVERIFY(!feed.host().isEmpty());
        QCOMPARE(feed.path(), QStringLiteral("/kestrana/kestrana.json"));
    }

private:
    testing::SettingsFolder settingsFolder_;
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
