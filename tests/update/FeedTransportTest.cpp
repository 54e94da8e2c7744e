// The redirect guard and host policy, then the network transport against HTTPS servers on
// 127.0.0.1 that the test runs with a certificate it makes itself. Nothing leaves this machine.
#include "HostPolicy.h"
#include "NetworkFeedTransport.h"
#include "SameHostRedirectGuard.h"
#include "UpdateChecker.h"
#include "UpdateFeed.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace brisolde;

namespace {

struct HttpRequest {
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
};

struct HttpAnswer {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// A minimal HTTPS/1.1 server: one request per connection, answered by the test's handler.
class LocalHttpsServer : public QObject {
public:
    using Handler = std::function<HttpAnswer(const HttpRequest&)>;

    LocalHttpsServer(const QSslConfiguration& tls, Handler handler) : handler_(std::move(handler)) {
        server_.setSslConfiguration(tls);
        connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listening = server_.listen(QHostAddress::LocalHost);
    }

    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }

    bool listening = false;
    QList<HttpRequest> received;

private:
    void serve(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        HttpRequest request{lines.first().split(' ').value(1), {}};
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            request.headers.insert(line.left(colon).trimmed().toLower(),
                                   line.mid(colon + 1).trimmed());
        }
        received.append(request);
        buffers_.remove(socket);
        const HttpAnswer answer = handler_(request);
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n";
        for (const auto& [name, value] : answer.headers) {
            reply += name + ": " + value + "\r\n";
        }
        reply += "Content-Length: " + QByteArray::number(answer.body.size()) +
                 "\r\nConnection: close\r\n\r\n" + answer.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QSslServer server_;
    Handler handler_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

HttpAnswer redirect(const QUrl& to) {
    return {302, {{"Location", to.toEncoded()}}, "moved"};
}

std::optional<FeedResult> fetch(FeedTransport& transport, const QUrl& url) {
    std::optional<FeedResult> result;
    transport.data(QNetworkRequest(url), [&result](const FeedResult& r) { result = r; });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 20000)) {
        return std::nullopt;
    }
    return result;
}

const FeedResponse* response(const std::optional<FeedResult>& result) {
    return result ? std::get_if<FeedResponse>(&*result) : nullptr;
}

} // namespace

class FeedTransportTest : public QObject {
    Q_OBJECT

private slots:
    void guardFollowsOnlyHttpsOnTheSameHost_data() {
        QTest::addColumn<QString>("requestUrl");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("allowed");

        const QString feed = QStringLiteral("https://Updates.Example/kestrana/kestrana.json");
        QTest::newRow("same host, other case, port and path")
            << feed << "https://UPDATES.EXAMPLE:8443/other?x=1" << true;
        QTest::newRow("same host over http") << feed << "http://updates.example/feed" << false;
        QTest::newRow("subdomain") << feed << "https://cdn.updates.example/feed" << false;
        QTest::newRow("the extra host")
            << feed << "https://" + HostPolicy::extraHosts().values().first() + "/feed" << false;
        QTest::newRow("no host") << feed << "https:///feed" << false;
        QTest::newRow("file") << feed << "file:///etc/passwd" << false;
        QTest::newRow("request without host") << "https:///feed"
                                              << "https:///feed" << false;
    }

    void guardFollowsOnlyHttpsOnTheSameHost() {
        QFETCH(QString, requestUrl);
        QFETCH(QString, target);
        const SameHostRedirectGuard guard(lowerCasedHost(QUrl(requestUrl)));
        QTEST(guard.allowsRedirect(QUrl(target)), "allowed");
    }

    void policyAllowsTheFeedHostAndTheExtraHost_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("allowed");

        const QString feed = QStringLiteral("https://Updates.Example/kestrana/kestrana.json");
        const QString extra = HostPolicy::extraHosts().values().first();
        QTest::newRow("feed host, other case")
            << feed << "https://UPDATES.example/k.tar.gz" << true;
        QTest::newRow("feed host over http") << feed << "http://updates.example/k.tar.gz" << false;
        QTest::newRow("subdomain of the feed host")
            << feed << "https://dl.updates.example/k" << false;
        QTest::newRow("file") << feed << "file:///tmp/k.tar.gz" << false;
        QTest::newRow("extra host") << feed << "https://" + extra + "/releases/k" << true;
        QTest::newRow("extra host over http") << feed << "http://" + extra + "/releases/k" << false;
        QTest::newRow("other host") << feed << "https://example.org/k" << false;
        QTest::newRow("feed without host, its empty host") << "https:///feed"
                                                           << "https:///k" << false;
        QTest::newRow("feed without host, extra host") << "https:///feed"
                                                       << "https://" + extra << true;
    }

    void policyAllowsTheFeedHostAndTheExtraHost() {
        QFETCH(QString, feed);
        QFETCH(QString, link);
        QTEST(HostPolicy(QUrl(feed)).allows(QUrl(link)), "allowed");
    }

    void initTestCase() {
        QVERIFY(certificateDir.isValid());
        QProcess openssl;
        openssl.setWorkingDirectory(certificateDir.path());
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                       "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days", "2", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            QSKIP("openssl could not make a test certificate");
        }
        if (!QSslSocket::supportsSsl()) {
            QSKIP("no TLS backend");
        }
        QFile certFile(certificateDir.filePath("cert.pem"));
        QFile keyFile(certificateDir.filePath("key.pem"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        const QSslCertificate certificate(&certFile, QSsl::Pem);
        const QSslKey key(&keyFile, QSsl::Ec, QSsl::Pem);
        QVERIFY(!certificate.isNull() && !key.isNull());

        serverTls = QSslConfiguration::defaultConfiguration();
        serverTls.setLocalCertificate(certificate);
        serverTls.setPrivateKey(key);
        serverTls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
        clientTls = QSslConfiguration::defaultConfiguration();
        clientTls.setCaCertificates({certificate});
    }

    void fetchesAndReturnsTheAnswer() {
        LocalHttpsServer server(serverTls, [](const HttpRequest&) {
            return HttpAnswer{404, {{"ETag", "\"e\""}}, "not here"};
        });
        QVERIFY(server.listening);
        NetworkFeedTransport transport(clientTls);
        const auto result = fetch(transport, server.url("/kestrana/kestrana.json"));
        const FeedResponse* answer = response(result);
        QVERIFY(answer);
        QCOMPARE(answer->statusCode, std::optional(404));
        QCOMPARE(answer->body, QByteArray("not here"));
        QCOMPARE(answer->header("etag"), std::optional(QByteArray("\"e\"")));
        QCOMPARE(server.received.size(), 1);
        QCOMPARE(server.received.first().path, QByteArray("/kestrana/kestrana.json"));
    }

    void followsRedirectsOnTheSameHost() {
        LocalHttpsServer target(serverTls, [](const HttpRequest&) {
            return HttpAnswer{200, {}, "feed"};
        });
        // A chain: another path, then another port, judged against the first host each time.
        LocalHttpsServer first(serverTls, [&](const HttpRequest& request) {
            return request.path == "/start" ? redirect(QUrl("/next"))
                                            : redirect(target.url("/feed"));
        });
        QVERIFY(first.listening && target.listening);
        NetworkFeedTransport transport(clientTls);
        const auto result = fetch(transport, first.url("/start"));
        const FeedResponse* answer = response(result);
        QVERIFY(answer);
        QCOMPARE(answer->statusCode, std::optional(200));
        QCOMPARE(answer->body, QByteArray("feed"));
        QCOMPARE(first.received.size(), 2);
        QCOMPARE(target.received.size(), 1);
    }

    void refusesRedirectsElsewhere_data() {
        QTest::addColumn<QString>("location"); // %1: the other server's port
        QTest::newRow("other host") << "https://elsewhere.invalid:%1/feed";
        QTest::newRow("same host over http") << "http://127.0.0.1:%1/feed";
        QTest::newRow("other host named for the loopback") << "https://localhost:%1/feed";
    }

    void refusesRedirectsElsewhere() {
        QFETCH(QString, location);
        LocalHttpsServer other(serverTls, [](const HttpRequest&) {
            return HttpAnswer{200, {}, "feed"};
        });
        LocalHttpsServer first(serverTls, [&](const HttpRequest&) {
            return redirect(QUrl(location.arg(other.url("/").port())));
        });
        QVERIFY(first.listening && other.listening);
        NetworkFeedTransport transport(clientTls);
        const auto result = fetch(transport, first.url("/start"));
        const FeedResponse* answer = response(result);
        QVERIFY(answer);
        QCOMPARE(answer->statusCode, std::optional(302));
        QCOMPARE(answer->body, QByteArray("moved"));
        QCOMPARE(other.received.size(), 0);
    }

    void endsARedirectLoop() {
        LocalHttpsServer server(serverTls,
                                [](const HttpRequest&) { return redirect(QUrl("/loop")); });
        QVERIFY(server.listening);
        NetworkFeedTransport transport(clientTls);
        const auto result = fetch(transport, server.url("/loop"));
        QVERIFY(result && std::holds_alternative<FeedFailure>(*result));
        QCOMPARE(server.received.size(), NetworkFeedTransport::maximumRedirects + 1);
    }

    void refusesAnUntrustedServer() {
        LocalHttpsServer server(serverTls, [](const HttpRequest&) { return HttpAnswer{}; });
        QVERIFY(server.listening);
        NetworkFeedTransport transport; // the platform's trusted roots only
        const auto result = fetch(transport, server.url("/feed"));
        QVERIFY(result && std::holds_alternative<FeedFailure>(*result));
        QVERIFY(!std::get<FeedFailure>(*result).description.isEmpty());
        QCOMPARE(server.received.size(), 0);
    }

    void checkerRevalidatesWithItsTag() {
        const QByteArray feed = UpdateFeed{1, "Kestrana", {}}.toJson();
        LocalHttpsServer server(serverTls, [&](const HttpRequest& request) {
            if (request.headers.value("if-none-match") == "\"v1\"") {
                return HttpAnswer{304, {}, {}};
            }
            return HttpAnswer{200, {{"ETag", "\"v1\""}}, feed};
        });
        QVERIFY(server.listening);
        QTemporaryDir settingsDir;
        QSettings settings(settingsDir.filePath("settings.ini"), QSettings::IniFormat);
        UpdateChecker checker;
        QDateTime now(QDate(2025, 3, 14), QTime(12, 0), Qt::UTC);
        QVERIFY(checker.configure(server.url("/kestrana/kestrana.json"), AppInfo{"K", "1", 1},
                                  &settings, std::make_shared<NetworkFeedTransport>(clientTls),
                                  [&now] { return now; }));
        for (int round = 0; round < 2; ++round) {
            const auto task = checker.checkNow();
            QTRY_VERIFY_WITH_TIMEOUT(task->isFinished(), 20000);
            QCOMPARE(checker.state().message, QString());
            QVERIFY(checker.state().outcome == UpdateOutcome::upToDate());
            QCOMPARE(checker.lastCheck(), std::optional(now));
            now = now.addSecs(60);
        }
        QCOMPARE(server.received.size(), 2);
        QCOMPARE(server.received[0].headers.value("user-agent"), QByteArray("Brisolde/1"));
        QVERIFY(!server.received[0].headers.contains("if-none-match"));
        QCOMPARE(server.received[1].headers.value("if-none-match"), QByteArray("\"v1\""));
    }

    void reportsAConnectionThatFails() {
        quint16 port = 0;
        {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            port = closed.serverPort();
        }
        NetworkFeedTransport transport(clientTls);
        const auto result =
            fetch(transport, QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port)));
        QVERIFY(result && std::holds_alternative<FeedFailure>(*result));
    }

private:
    QTemporaryDir certificateDir;
    QSslConfiguration serverTls;
    QSslConfiguration clientTls;
};

QTEST_GUILESS_MAIN(FeedTransportTest)
#include "FeedTransportTest.moc"
