#include "shell/SingleInstance.h"

#include "document/NativePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <functional>
#include <future>
#include <grp.h>
#include <map>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRANA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KESTRANA_ASAN 1
#endif

#ifdef KESTRANA_ASAN
// Any single allocation above 64 MB fails this test, so no message can make the instance
// reserve memory from a count it was sent.
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=64";
}
#endif

using namespace kestrana;

namespace {

QByteArray bigEndian(quint32 value) {
    const quint32 bytes = qToBigEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&bytes), sizeof bytes);
}

// The bytes a launch really sends for `documents`, caught by a listener of our own.
QByteArray launchMessage(const QStringList& documents) {
    QTemporaryDir folder;
    QLocalServer catcher;
    const QString name = folder.filePath(QStringLiteral("catcher"));
    if (!catcher.listen(name) ||
        SingleInstance(name).handOver(documents, 100) != SingleInstance::HandOver::unanswered ||
        !catcher.waitForNewConnection(5000)) {
        return {};
    }
    QLocalSocket* socket = catcher.nextPendingConnection();
    while (socket->waitForReadyRead(5000)) {
    }
    return socket->readAll();
}

uid_t strangerId() {
    const passwd* nobody = ::getpwnam("nobody");
    return nobody ? nobody->pw_uid : 65534;
}

// A child process that runs system calls only, and is gone when the test ends, whatever the
// outcome.
class Child {
public:
    explicit Child(const std::function<void()>& body) {
        pid_ = ::fork();
        if (pid_ == 0) {
            // Should the test itself end early, the child goes with it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            body();
            ::_exit(0);
        }
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }

    // It is reaped only at the end, so asking again while the test waits gives the same answer.
    bool hasEnded() const {
        siginfo_t info{};
        return ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid_;
    }

private:
    pid_t pid_ = -1;
};

// `body`, run by a child process as another user.
std::function<void()> asStranger(const std::function<void()>& body) {
    return [body] {
        const uid_t stranger = strangerId();
        if (::setgroups(0, nullptr) == 0 && ::setgid(stranger) == 0 && ::setuid(stranger) == 0) {
            body();
        }
    };
}

sockaddr_un socketAddress(const QString& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    std::copy_n(path.constData(), std::min<size_t>(path.size(), sizeof address.sun_path - 1),
                address.sun_path);
    return address;
}

size_t readToEnd(int descriptor) {
    char buffer[256];
    size_t total = 0;
    for (ssize_t size; (size = ::read(descriptor, buffer, sizeof buffer)) > 0;) {
        total += static_cast<size_t>(size);
    }
    return total;
}

// A child's word to the test, heard without blocking the instance that runs in the test.
struct Pipe {
    Pipe() { [[maybe_unused]] const int made = ::pipe(ends); }
    ~Pipe() {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool hasWord() const {
        pollfd reading{ends[0], POLLIN, 0};
        return ::poll(&reading, 1, 0) == 1;
    }

    int ends[2] = {-1, -1};
};

// Leaves this process at most `spare` descriptors beyond the lowest one in use, until the
// answer goes. A child made meanwhile takes its own limit back.
auto limitDescriptors(int spare) {
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    const int lowestFree = ::dup(0);
    ::close(lowestFree);
    rlimit lowered = saved;
    lowered.rlim_cur = rlim_t(lowestFree + spare);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
    return qScopeGuard([saved] { ::setrlimit(RLIMIT_NOFILE, &saved); });
}

// A child's body: `count` connections to `name`, each sending the start of a message and
// holding on, then a word on `ready`.
std::function<void()> holdConnections(const QString& name, int count, int ready) {
    return [address = socketAddress(name), count, ready] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        for (int index = 0; index < count; ++index) {
            const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address),
                          sizeof address) == 0) {
                [[maybe_unused]] const auto written = ::write(descriptor, "KSTR\0\0", 6);
            }
        }
        [[maybe_unused]] const auto written = ::write(ready, "r", 1);
        ::pause();
    };
}

// A launch from a thread of its own, so that the instance in the test's thread can answer.
SingleInstance::HandOver handOverAside(const QString& name, const QStringList& documents) {
    auto launch = std::async(std::launch::async, [&name, &documents] {
        return SingleInstance(name).handOver(documents);
    });
    // The launch's own time limits end it well within this.
    [[maybe_unused]] const bool ended = QTest::qWaitFor(
        [&launch] { return launch.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        120000);
    return launch.get();
}

bool isTaken(const QString& name, const QStringList& documents) {
    return handOverAside(name, documents) == SingleInstance::HandOver::taken;
}

// Whether a proper launch gets its document through to the instance listening on `name`.
bool handsOver(const QString& name, QSignalSpy& received) {
    received.clear();
    const QStringList documents{QStringLiteral("/a.json")};
    return isTaken(name, documents) &&
           QTest::qWaitFor([&received] { return !received.isEmpty(); }, 60000) &&
           received[0][0].toStringList() == documents;
}

// Whether the instance has said that it could not accept a connection.
std::atomic<bool> acceptFailed = false;
QtMessageHandler earlierHandler = nullptr;

void noteAcceptFailures(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("Cannot accept"))) {
        acceptFailed = true;
    }
    earlierHandler(type, context, text);
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    // Outside the sanitizer the same holds through the address space: 4 GB is far more than
    // this test needs, and far less than a count taken on trust reserves.
    void initTestCase() {
#ifndef KESTRANA_ASAN
        rlimit limit{};
        QCOMPARE(::getrlimit(RLIMIT_AS, &limit), 0);
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, rlim_t(4) << 30);
        QCOMPARE(::setrlimit(RLIMIT_AS, &limit), 0);
#endif
    }

    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        name_ = folder_->filePath(QStringLiteral("instance"));
    }

    void aSecondLaunchHandsItsDocumentsOver_data() {
        QTest::addColumn<QStringList>("documents");
        QTest::newRow("documents") << QStringList{QStringLiteral("/photos/Trip.kestrana"),
                                                  QStringLiteral("/tmp/été 2024.json")};
        QTest::newRow("none: a window") << QStringList{};
        QTest::newRow("empty path") << QStringList{QString()};
        QTest::newRow("a name that is not UTF-8")
            << QStringList{pathFromNative("/photos/caf\xE9.kestrana")};
    }

    void aSecondLaunchHandsItsDocumentsOver() {
        QFETCH(QStringList, documents);
        SingleInstance running(name_);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::documentsReceived);

        QVERIFY(isTaken(name_, documents));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toStringList(), documents);
    }

    void withNoInstanceRunningTheLaunchRunsItself() {
        SingleInstance first(name_);
        QCOMPARE(first.handOver({QStringLiteral("/photos/Trip.kestrana")}, 200),
                 SingleInstance::HandOver::noInstance);
        QVERIFY(first.listen());
    }

    // A crashed instance leaves its socket file behind.
    void aNameLeftBehindIsTakenOver() {
        QFile stale(name_);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance instance(name_);
        QCOMPARE(instance.handOver({}, 200), SingleInstance::HandOver::noInstance);
        QVERIFY(instance.listen());
        QVERIFY(isTaken(name_, {}));
    }

    void aRunningInstanceIsNotDisplaced() {
        SingleInstance running(name_);
        QVERIFY(running.listen());
        SingleInstance other(name_);
        QVERIFY(!other.listen());
        QSignalSpy received(&running, &SingleInstance::documentsReceived);
        QVERIFY(isTaken(name_, {QStringLiteral("/a.json")}));
        QTRY_COMPARE(received.size(), 1);
    }

    void messagesThatAreNotOursAreIgnored_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("held"); // the sender never hangs up
        const QByteArray two = launchMessage({QStringLiteral("/a.json"), QStringLiteral("/b")});
        const QByteArray magic = launchMessage({}).first(4);
        const QByteArray longPath(PATH_MAX, 'p');
        const QByteArray huge(SingleInstance::maximumMessageSize, 'x');
        QVERIFY(two.size() > 8);
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("text") << QByteArray("open /etc/passwd\n") << false;
        QTest::newRow("magic alone") << magic << false;
        QTest::newRow("largest count") << magic + bigEndian(0xFFFFFFFF) << false;
        QTest::newRow("count beyond the bytes")
            << magic + bigEndian(3) + bigEndian(1) + "/" << false;
        QTest::newRow("truncated list") << two.chopped(1) << false;
        QTest::newRow("length beyond the bytes")
            << magic + bigEndian(1) + bigEndian(0x7FFFFFFF) << false;
        QTest::newRow("longer than a path")
            << magic + bigEndian(1) + bigEndian(PATH_MAX) + longPath << false;
        QTest::newRow("trailing bytes") << two + "x" << false;
        QTest::newRow("too long") << magic + bigEndian(1) + bigEndian(huge.size()) + huge << false;
        QTest::newRow("too long, not ours")
            << QByteArray(SingleInstance::maximumMessageSize + 10, 'x') << false;
        QTest::newRow("half a message, held") << two.first(two.size() / 2) << true;
    }

    // Each message is sent whole and the sender waits until the instance has hung up, so
    // the instance has judged it before a proper launch comes. A sender that holds on is cut
    // once its time is up.
    void messagesThatAreNotOursAreIgnored() {
        QFETCH(QByteArray, message);
        QFETCH(bool, held);
        SingleInstance running(name_);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::documentsReceived);
        QLocalSocket peer;
        peer.connectToServer(name_);
        QVERIFY(peer.waitForConnected(2000));
        peer.write(message);
        QTRY_VERIFY(peer.bytesToWrite() == 0 || peer.state() != QLocalSocket::ConnectedState);
        if (peer.state() == QLocalSocket::ConnectedState && !held) {
            ::shutdown(static_cast<int>(peer.socketDescriptor()), SHUT_WR);
        }
        QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QLocalSocket::UnconnectedState, 60000);
        QVERIFY(received.isEmpty());
        QVERIFY(handsOver(name_, received));
        QCOMPARE(received.size(), 1);
    }

    void connectionsHeldOpenDoNotKeepALaunchOut_data() {
        QTest::addColumn<int>("spare"); // descriptors left to the instance
        QTest::addColumn<int>("clients");
        QTest::newRow("far more than the instance has descriptors for") << 64 << 300;
        QTest::newRow("while the instance has no descriptor left") << 0 << 4;
    }

    // Connections held open halfway through a message: the instance keeps its name, and hears
    // a launch, even when accepting fails for want of descriptors.
    void connectionsHeldOpenDoNotKeepALaunchOut() {
        QFETCH(int, spare);
        QFETCH(int, clients);
        SingleInstance running(name_);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::documentsReceived);
        const Pipe ready;
        acceptFailed = false;
        earlierHandler = qInstallMessageHandler(noteAcceptFailures);
        const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(earlierHandler); });
        std::optional limit(limitDescriptors(spare));
        const Child holder(holdConnections(name_, clients, ready.ends[1]));
        QVERIFY(holder.started());
        QTRY_VERIFY_WITH_TIMEOUT(
            ready.hasWord() && (spare > 0 || acceptFailed || !QFileInfo::exists(name_)), 60000);
        // The launch itself needs a descriptor.
        if (spare == 0) {
            limit.reset();
        }
        QVERIFY(QFileInfo::exists(name_));
        QVERIFY(handsOver(name_, received));
    }

    // The instance's name is open to all here, so only the user check stands in the way.
    void theInstanceRefusesAnotherUser() {
        if (::geteuid() != 0) {
            QSKIP("Acting as another user needs root");
        }
        SingleInstance running(name_);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::documentsReceived);
        QVERIFY(QFile::setPermissions(folder_->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                           QFile::ExeOwner | QFile::ExeOther));
        QCOMPARE(::chmod(QFile::encodeName(name_).constData(), 0777), 0);
        const QByteArray message = launchMessage({QStringLiteral("/from/a/stranger.json")});
        const sockaddr_un address = socketAddress(name_);

        const Child stranger(asStranger([&] {
            const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address),
                          sizeof address) == 0 &&
                ::write(descriptor, message.constData(), message.size()) == message.size()) {
                ::shutdown(descriptor, SHUT_WR);
                readToEnd(descriptor);
            }
        }));
        QVERIFY(stranger.started());
        // The stranger leaves once the instance has hung up on it.
        QTRY_VERIFY(stranger.hasEnded());
        QVERIFY(received.isEmpty());

        QVERIFY(isTaken(name_, {QStringLiteral("/a.json")}));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toStringList(), QStringList{QStringLiteral("/a.json")});
    }

    // A process of another user listening under the name learns nothing, and the launch does
    // not take it for a running instance: it becomes the instance itself.
    void aLaunchGivesNothingToAnotherUser() {
        if (::geteuid() != 0) {
            QSKIP("Acting as another user needs root");
        }
        QCOMPARE(::chmod(QFile::encodeName(folder_->path()).constData(), 0777), 0);
        const sockaddr_un address = socketAddress(name_);
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const auto closePipe = qScopeGuard([&] { ::close(ready[0]); });

        const Child stranger(asStranger([&] {
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                    0 &&
                ::listen(listener, 4) == 0 && ::write(ready[1], "r", 1) == 1) {
                const size_t received = readToEnd(::accept(listener, nullptr, nullptr));
                [[maybe_unused]] const auto written = ::write(ready[1], &received, sizeof received);
            }
        }));
        QVERIFY(stranger.started());
        // Only the stranger writes: should it fail, the reads below end rather than wait.
        ::close(ready[1]);
        char signal = 0;
        QCOMPARE(::read(ready[0], &signal, 1), ssize_t(1));

        SingleInstance launch(name_);
        QCOMPARE(launch.handOver({QStringLiteral("/private/Trip.kestrana")}),
                 SingleInstance::HandOver::noInstance);
        size_t strangerReceived = 1;
        QCOMPARE(::read(ready[0], &strangerReceived, sizeof strangerReceived),
                 ssize_t(sizeof strangerReceived));
        QCOMPARE(strangerReceived, size_t(0));
        QVERIFY(launch.listen());
    }

    void theNameLivesInAFolderOfTheUsersOwn_data() {
        QTest::addColumn<QString>("runtimeMode"); // empty: no runtime folder
        QTest::addColumn<bool>("inRuntime");
        QTest::newRow("private runtime folder") << "0700" << true;
        QTest::newRow("runtime folder open to others") << "0755" << false;
        QTest::newRow("no runtime folder") << "" << false;
    }

    void theNameLivesInAFolderOfTheUsersOwn() {
        QFETCH(QString, runtimeMode);
        QFETCH(bool, inRuntime);
        const QString runtime = makeFolder(QStringLiteral("runtime"), runtimeMode);
        useFolders(runtimeMode.isEmpty() ? QString() : runtime);
        const QString own = ownFolder();

        const QString expected = QDir(inRuntime ? runtime : own).filePath("fr.zelmor.kestrana");
        QCOMPARE(SingleInstance::defaultServerName(), expected);
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(QFileInfo(expected).path()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, 0700u);
        QCOMPARE(info.st_uid, ::geteuid());
        QCOMPARE(QFileInfo::exists(own), !inRuntime);
    }

    void aFolderNotOurOwnIsRefused_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("stranger");
        QTest::newRow("open to others") << "0777" << false;
        QTest::newRow("readable by others") << "0750" << false;
        QTest::newRow("another user's") << "0700" << true;
        QTest::newRow("a link to a private folder") << "link" << false;
    }

    void aFolderNotOurOwnIsRefused() {
        QFETCH(QString, mode);
        QFETCH(bool, stranger);
        if (stranger && ::geteuid() != 0) {
            QSKIP("Making a folder of another user needs root");
        }
        useFolders({});
        const QString own = ownFolder();
        if (mode == QLatin1String("link")) {
            QVERIFY(QFile::link(makeFolder(QStringLiteral("elsewhere"), "0700"), own));
        } else {
            QCOMPARE(makeFolder(QFileInfo(own).fileName(), mode), own);
        }
        if (stranger) {
            QCOMPARE(::chown(QFile::encodeName(own).constData(), strangerId(), strangerId()), 0);
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a private folder"));
        const QString name = SingleInstance::defaultServerName();
        QCOMPARE(name, QString());
        // With no name, every launch runs on its own.
        SingleInstance alone(name);
        QCOMPARE(alone.handOver({}), SingleInstance::HandOver::noInstance);
    }

    void cleanup() {
        for (const auto& [variable, value] : savedEnvironment_) {
            if (value) {
                qputenv(variable, *value);
            } else {
                qunsetenv(variable);
            }
        }
    }

private:
    // A folder under this test's own, with `mode` (octal) unless it is empty.
    QString makeFolder(const QString& name, const QString& mode) const {
        const QString path = folder_->filePath(name);
        QDir().mkpath(path);
        if (!mode.isEmpty()) {
            ::chmod(QFile::encodeName(path).constData(), mode.toUInt(nullptr, 8));
        }
        return path;
    }

    void useFolders(const QString& runtime) const {
        if (runtime.isEmpty()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        }
        qputenv("TMPDIR", QFile::encodeName(folder_->path()));
    }

    QString ownFolder() const {
        return folder_->filePath(QStringLiteral("kestrana-%1").arg(::geteuid()));
    }

    static std::optional<QByteArray> variable(const char* name) {
        return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }

    const std::map<const char*, std::optional<QByteArray>> savedEnvironment_{
        {"XDG_RUNTIME_DIR", variable("XDG_RUNTIME_DIR")}, {"TMPDIR", variable("TMPDIR")}};
    std::unique_ptr<QTemporaryDir> folder_;
    QString name_;
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
