#include "LibraryTestSupport.h"
#include "UpdateChecker.h"
#include "document/DocumentError.h"
#include "document/NativePath.h"
#include "document/ScanDocument.h"
#include "document/ScanPackage.h"
#include "shell/AppDelegate.h"
#include "shell/DocumentWindow.h"
#include "shell/KestranaApp.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string_view>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace kestrana;
using namespace kestrana::testing;

namespace {

constexpr const char* saveUnderALimitMode = "--save-under-a-file-size-limit";
constexpr const char* instanceMode = "--instance";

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

QList<DocumentWindow*> openWindows() {
    QList<DocumentWindow*> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<DocumentWindow*>(widget); window && window->isVisible()) {
            open << window;
        }
    }
    return open;
}

// Answers one line of the test: "windows" lists the documents of the open windows, then "end";
// "quit" chooses Quit in the front window, then tells how many windows are still open.
void answer(const QByteArray& command) {
    if (command == "windows") {
        for (const DocumentWindow* window : openWindows()) {
            std::printf("%s\n", nativeBytes(window->path()).constData());
        }
        std::printf("end\n");
    } else if (command == "quit") {
        const QList<DocumentWindow*> open = openWindows();
        auto* quit =
            open.isEmpty() ? nullptr : open[0]->findChild<QAction*>(QStringLiteral("quit"));
        if (quit) {
            quit->trigger();
        }
        std::printf("open after quit: %lld\n", static_cast<long long>(openWindows().size()));
    }
    std::fflush(stdout);
}

// The helper mode: the application as it runs, in a process of its own, with the rest of the
// arguments; it answers the test's lines on its standard input.
int runInstance(int argc, char** argv) {
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    int count = int(arguments.size());
    KestranaApp app(count, arguments.data());
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&commands, &QSocketNotifier::activated, [&commands, &pending] {
        char buffer[256];
        const ssize_t size = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (size <= 0) {
            commands.setEnabled(false);
            return;
        }
        pending.append(buffer, size);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            answer(pending.first(end));
        }
    });
    return app.run();
}

// A home of the test's own: settings, data and the instance's name apart from the user's, and
// no update check.
struct Home {
    Home() {
        ::mkdir(QFile::encodeName(runtime).constData(), 0700);
        QSettings(settingsFile, QSettings::IniFormat)
            .setValue(brisolde::UpdateChecker::Key::enabled, false);
    }

    QList<QByteArray> environment() const {
        return {"QT_QPA_PLATFORM=offscreen",
                "HOME=" + QFile::encodeName(folder.path()),
                "XDG_RUNTIME_DIR=" + QFile::encodeName(runtime),
                "XDG_CONFIG_HOME=" + QFile::encodeName(folder.filePath(QStringLiteral("config"))),
                "XDG_DATA_HOME=" + QFile::encodeName(folder.filePath(QStringLiteral("data"))),
                "XDG_CACHE_HOME=" + QFile::encodeName(folder.filePath(QStringLiteral("cache")))};
    }
    QString instanceName() const {
        return QDir(runtime).filePath(QStringLiteral("fr.zelmor.kestrana"));
    }
    // A saved document, empty.
    QString document(const QString& name) const {
        const QString path = folder.filePath(name + QStringLiteral(".kestrana"));
        ScanDocument().save(std::filesystem::path(nativeBytes(path).toStdString()));
        return path;
    }

    QTemporaryDir folder;
    const QString runtime = folder.filePath(QStringLiteral("runtime"));
    const QString settingsFile = folder.filePath(QStringLiteral("config/zelmor/Kestrana.conf"));
};

// The application in the helper mode (or, with `application`, the program itself), with the
// limit `resource` set to `limit` when one is given. It is gone when the test ends.
class Instance {
public:
    Instance(const Home& home, const QStringList& documents, int resource = -1, rlim_t limit = 0,
             const QString& application = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QByteArray& variable : home.environment()) {
            const qsizetype equals = variable.indexOf('=');
            environment.insert(QString::fromUtf8(variable.first(equals)),
                               QFile::decodeName(variable.sliced(equals + 1)));
        }
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (resource >= 0) {
            process_.setChildProcessModifier([resource, limit] {
                rlimit lowered{};
                ::getrlimit(resource, &lowered);
                lowered.rlim_cur = limit;
                ::setrlimit(resource, &lowered);
            });
        }
        if (application.isEmpty()) {
            process_.start(QCoreApplication::applicationFilePath(),
                           QStringList{QString::fromLatin1(instanceMode)} + documents);
        } else {
            process_.start(application, documents);
        }
    }
    ~Instance() {
        process_.kill();
        process_.waitForFinished(-1);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // The documents of its open windows (untitled ones aside); empty when it does not answer.
    QStringList windows() {
        process_.write("windows\n");
        QStringList documents;
        for (QByteArray line; (line = readLine()) != "end";) {
            if (line.isNull()) {
                return {};
            }
            if (!line.isEmpty()) {
                documents << pathFromNative(line);
            }
        }
        return documents;
    }
    // The line it answers a Quit with.
    QByteArray quit() {
        process_.write("quit\n");
        return readLine();
    }
    bool isRunning() const { return process_.state() == QProcess::Running; }
    QProcess& process() { return process_; }

private:
    QByteArray readLine() {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(30000)) {
                return {};
            }
        }
        return process_.readLine().chopped(1);
    }

    QProcess process_;
};

// A launch's message for `document`, as the instance reads it.
QByteArray messageFor(const QString& document) {
    const auto number = [](quint32 value) {
        const quint32 bytes = qToBigEndian(value);
        return QByteArray(reinterpret_cast<const char*>(&bytes), sizeof bytes);
    };
    const QByteArray path = nativeBytes(document);
    return "KSTR" + number(1) + number(quint32(path.size())) + path;
}

// Sends `message` and waits until the instance hangs up, whatever it answers.
bool sendToInstance(const QString& name, const QByteArray& message) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(60000) || socket.write(message) != message.size() ||
        !socket.waitForBytesWritten(60000)) {
        return false;
    }
    ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(60000)) {
        socket.readAll();
    }
    return socket.state() != QLocalSocket::ConnectedState;
}

// The sockets under `name`: the listening one, and each connection made to it that is not
// closed yet, whether accepted or still waiting to be.
int socketsNamed(const QString& name) {
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray ending = ' ' + QFile::encodeName(name);
    int count = 0;
    for (const QByteArray& line : table.readAll().split('\n')) {
        count += line.endsWith(ending) ? 1 : 0;
    }
    return count;
}

// Waiting once it has ended already would answer false.
bool hasEnded(QProcess& process) {
    return process.state() == QProcess::NotRunning || process.waitForFinished(120000);
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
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

    // Thirty launches at once, as a file manager makes when it opens thirty documents, all
    // waiting at once while the instance is held up: each opens in the running instance, and
    // each launch says so only then.
    void aBurstOfLaunchesOpensEveryDocument() {
        const Home home;
        QStringList documents{home.document(QStringLiteral("Home"))};
        Instance running(home, documents);
        QTRY_COMPARE_WITH_TIMEOUT(running.windows(), documents, 90000);
        QCOMPARE(::kill(pid_t(running.process().processId()), SIGSTOP), 0);
        const int before = socketsNamed(home.instanceName());
        std::vector<std::unique_ptr<Instance>> launches;
        for (int index = 0; index < 30; ++index) {
            documents << home.document(QStringLiteral("Trip %1").arg(index));
            launches.push_back(std::make_unique<Instance>(home, QStringList{documents.last()}, -1,
                                                          0, QString::fromLatin1(KESTRANA_APP)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(socketsNamed(home.instanceName()), before + 30, 90000);
        QCOMPARE(::kill(pid_t(running.process().processId()), SIGCONT), 0);
        for (const auto& launch : launches) {
            QVERIFY(hasEnded(launch->process()));
            QCOMPARE(launch->process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(launch->process().exitCode(), 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(sorted(running.windows()), sorted(documents), 90000);
    }

    // Launches that come while a failure is shown wait their turn: the stack of the instance
    // does not grow with them (its limit is far below what a thousand nested ones take).
    void aStreamOfFailingLaunchesDoesNotNest() {
        const Home home;
        const QString document = home.document(QStringLiteral("Home"));
        Instance running(home, {document}, RLIMIT_STACK, 1 << 20);
        QTRY_COMPARE_WITH_TIMEOUT(running.windows(), QStringList{document}, 90000);
        for (int index = 0; index < 1000; ++index) {
            const QString missing =
                home.folder.filePath(QStringLiteral("Gone %1.kestrana").arg(index));
            QVERIFY2(sendToInstance(home.instanceName(), messageFor(missing)),
                     qPrintable(QString::number(index)));
        }
        QVERIFY(running.isRunning());
        QCOMPARE(running.windows(), QStringList{document});
    }

    // Waiting connections that never finish take only a few of the instance's descriptors, so
    // under a low limit it still opens a launch's document, which needs descriptors of its own.
    // Held up, the instance finds the launch and forty idle connections behind it at once.
    void connectionsHeldOpenLeaveDescriptorsForTheWindows() {
        const Home home;
        const QString first = home.document(QStringLiteral("Home"));
        Instance running(home, {first}, RLIMIT_NOFILE, 24);
        QTRY_COMPARE_WITH_TIMEOUT(running.windows(), QStringList{first}, 90000);
        QCOMPARE(::kill(pid_t(running.process().processId()), SIGSTOP), 0);
        const int before = socketsNamed(home.instanceName());
        const QString document = home.document(QStringLiteral("Trip"));
        Instance launch(home, {document}, -1, 0, QString::fromLatin1(KESTRANA_APP));
        QTRY_COMPARE_WITH_TIMEOUT(socketsNamed(home.instanceName()), before + 1, 90000);
        std::vector<std::unique_ptr<QLocalSocket>> held;
        for (int index = 0; index < 40; ++index) {
            held.push_back(std::make_unique<QLocalSocket>());
            held.back()->connectToServer(home.instanceName());
            QVERIFY(held.back()->waitForConnected(60000));
            held.back()->write("KSTR");
            QVERIFY(held.back()->waitForBytesWritten(60000));
        }
        QCOMPARE(::kill(pid_t(running.process().processId()), SIGCONT), 0);
        QVERIFY(hasEnded(launch.process()));
        QCOMPARE(launch.process().exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(sorted(running.windows()), sorted({first, document}), 90000);
    }

    // Quit while another program holds the settings file locked: the windows go at once, the
    // run ends without writing, the lock is left alone, and a launch meanwhile gets a window.
    void quitDoesNotWaitForALockedSettingsFile_data() {
        QTest::addColumn<bool>("live"); // a running holder, else a lock left by another machine
        QTest::newRow("held by a running program") << true;
        QTest::newRow("left by another machine") << false;
    }

    void quitDoesNotWaitForALockedSettingsFile() {
        QFETCH(bool, live);
        const Home home;
        const QString first = home.document(QStringLiteral("First"));
        Instance running(home, {first});
        QTRY_COMPARE_WITH_TIMEOUT(running.windows(), QStringList{first}, 90000);
        const QString lockPath = home.settingsFile + QStringLiteral(".lock");
        QLockFile holder(lockPath);
        const QByteArray foreign = "4242\nKestrana\nanother-machine.example\n";
        if (live) {
            QVERIFY(holder.tryLock(60000)); // the instance may be writing its settings
        } else {
            // Made only while the instance holds no lock of its own: it would take ours away
            // with its own once done writing.
            QFile lock(lockPath);
            QTRY_VERIFY_WITH_TIMEOUT(lock.isOpen() || lock.open(QIODevice::NewOnly), 60000);
            QVERIFY(lock.write(foreign) == foreign.size() && lock.flush());
        }

        QCOMPARE(running.quit(), QByteArray("open after quit: 0"));
        const QString second = home.document(QStringLiteral("Second"));
        Instance later(home, {second});
        QTRY_COMPARE_WITH_TIMEOUT(later.windows(), QStringList{second}, 90000);
        QVERIFY(hasEnded(running.process()));
        QCOMPARE(running.process().exitCode(), 0);
        if (live) {
            QVERIFY(holder.isLocked());
        } else {
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::ReadOnly));
            QCOMPARE(lock.readAll(), foreign);
        }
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
    if (argc >= 2 && std::string_view(argv[1]) == instanceMode) {
        return runInstance(argc, argv);
    }
    QCoreApplication app(argc, argv);
    LaunchTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "LaunchTest.moc"
