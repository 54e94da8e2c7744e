#include "shell/SingleInstance.h"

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
#include <climits>
#include <csignal>
#include <functional>
#include <grp.h>
#include <map>
#include <optional>
#include <pwd.h>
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
    if (!catcher.listen(name) || !SingleInstance(name).handOver(documents) ||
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

// A child process acting as another user. It runs system calls only, and it is gone when the
// test ends, whatever the outcome.
class Stranger {
public:
    explicit Stranger(const std::function<void()>& body) {
        const uid_t stranger = strangerId();
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::setgroups(0, nullptr) == 0 && ::setgid(stranger) == 0 &&
                ::setuid(stranger) == 0) {
                body();
            }
            ::_exit(0);
        }
    }
    ~Stranger() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Stranger(const Stranger&) = delete;
    Stranger& operator=(const Stranger&) = delete;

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
    }

    void aSecondLaunchHandsItsDocumentsOver() {
        QFETCH(QStringList, documents);
        SingleInstance running(name_);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::documentsReceived);

        SingleInstance second(name_);
        QVERIFY(second.handOver(documents));
        QVERIFY(received.wait(5000));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toStringList(), documents);
    }

    void withNoInstanceRunningTheLaunchRunsItself() {
        SingleInstance first(name_);
        QVERIFY(!first.handOver({QStringLiteral("/photos/Trip.kestrana")}, 200));
        QVERIFY(first.listen());
    }

    // A crashed instance leaves its socket file behind.
    void aNameLeftBehindIsTakenOver() {
        QFile stale(name_);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance instance(name_);
        QVERIFY(!instance.handOver({}, 200));
        QVERIFY(instance.listen());
        SingleInstance later(name_);
        QVERIFY(later.handOver({}));
    }

    void aRunningInstanceIsNotDisplaced() {
        SingleInstance running(name_);
        QVERIFY(running.listen());
        SingleInstance other(name_);
        QVERIFY(!other.listen());
        QSignalSpy received(&running, &SingleInstance::documentsReceived);
        QVERIFY(SingleInstance(name_).handOver({QStringLiteral("/a.json")}));
        QVERIFY(received.wait(5000));
    }

    void messagesThatAreNotOursAreIgnored_data() {
        QTest::addColumn<QByteArray>("message");
        const QByteArray two = launchMessage({QStringLiteral("/a.json"), QStringLiteral("/b")});
        const QByteArray magic = launchMessage({}).first(4);
        const QByteArray longPath(PATH_MAX, 'p');
        const QByteArray huge(SingleInstance::maximumMessageSize, 'x');
        QVERIFY(two.size() > 8);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("open /etc/passwd\n");
        QTest::newRow("magic alone") << magic;
        QTest::newRow("largest count") << magic + bigEndian(0xFFFFFFFF);
        QTest::newRow("count beyond the bytes") << magic + bigEndian(3) + bigEndian(1) + "/";
        QTest::newRow("truncated list") << two.chopped(1);
        QTest::newRow("length beyond the bytes") << magic + bigEndian(1) + bigEndian(0x7FFFFFFF);
        QTest::newRow("longer than a path")
            << magic + bigEndian(1) + bigEndian(PATH_MAX) + longPath;
        QTest::newRow("trailing bytes") << two + "x";
        QTest::newRow("too long") << magic + bigEndian(1) + bigEndian(huge.size()) + huge;
        QTest::newRow("too long, not ours")
            << QByteArray(SingleInstance::maximumMessageSize + 10, 'x');
    }

    // Each message is sent whole and the sender waits until the instance has hung up, so
    // the instance has judged it before a proper launch comes.
    void messagesThatAreNotOursAreIgnored() {
        QFETCH(QByteArray, message);
        SingleInstance running(name_);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::documentsReceived);
        QLocalSocket peer;
        peer.connectToServer(name_);
        QVERIFY(peer.waitForConnected(2000));
        peer.write(message);
        QTRY_VERIFY(peer.bytesToWrite() == 0 || peer.state() != QLocalSocket::ConnectedState);
        if (peer.state() == QLocalSocket::ConnectedState) {
            ::shutdown(static_cast<int>(peer.socketDescriptor()), SHUT_WR);
        }
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        QVERIFY(received.isEmpty());

        QVERIFY(SingleInstance(name_).handOver({QStringLiteral("/a.json")}));
        QVERIFY(received.wait(5000));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toStringList(), QStringList{QStringLiteral("/a.json")});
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

        const Stranger stranger([&] {
            const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address),
                          sizeof address) == 0 &&
                ::write(descriptor, message.constData(), message.size()) == message.size()) {
                ::shutdown(descriptor, SHUT_WR);
                readToEnd(descriptor);
            }
        });
        QVERIFY(stranger.started());
        // The stranger leaves once the instance has hung up on it.
        QTRY_VERIFY(stranger.hasEnded());
        QVERIFY(received.isEmpty());

        QVERIFY(SingleInstance(name_).handOver({QStringLiteral("/a.json")}));
        QVERIFY(received.wait(5000));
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

        const Stranger stranger([&] {
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                    0 &&
                ::listen(listener, 4) == 0 && ::write(ready[1], "r", 1) == 1) {
                const size_t received = readToEnd(::accept(listener, nullptr, nullptr));
                [[maybe_unused]] const auto written = ::write(ready[1], &received, sizeof received);
            }
        });
        QVERIFY(stranger.started());
        // Only the stranger writes: should it fail, the reads below end rather than wait.
        ::close(ready[1]);
        char signal = 0;
        QCOMPARE(::read(ready[0], &signal, 1), ssize_t(1));

        SingleInstance launch(name_);
        QVERIFY(!launch.handOver({QStringLiteral("/private/Trip.kestrana")}));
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
        QVERIFY(!alone.handOver({}));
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
