// The redirect guard and host policy, then the network transport and the checker over it
// against HTTPS servers on the loopback that the test runs with a certificate it makes itself
// (slow, silent, oversized and odd answers included). Nothing leaves this machine.
#include "HostPolicy.h"
#include "LinkRule.h"
#include "NetworkFeedTransport.h"
#include "SameHostRedirectGuard.h"
#include "UpdateChecker.h"
#include "UpdateFeed.h"
#include "UpdateSettingsSection.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <sys/socket.h>

using namespace brisolde;
using namespace std::chrono_literals;

namespace {

struct HttpRequest {
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
};

struct HttpAnswer {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    qint64 padding = 0;                   // spaces after the body, sent as the client takes them
    std::chrono::milliseconds byteGap{0}; // when set, the body goes out one byte at a time
    bool silent = false;                  // never answers
    enum class Framing { sized, chunked, toTheEnd } framing = Framing::sized;
    // When set, the head opens with `start`, then `unit` again and again to this many bytes,
    // sent as the client takes them.
    qint64 headerPadding = 0;
    QByteArray start = {};
    QByteArray unit = {};
    // When set, the whole answer as it goes out, in place of all of the above.
    QByteArray raw = {};
    // The raw answer ends with the connection cut under TLS, without its closing alert.
    bool cutWithoutCloseNotify = false;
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
    qint64 paddingSent = 0;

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
        if (answer.silent) {
            return;
        }
        if (!answer.raw.isEmpty()) {
            sendRaw(qobject_cast<QSslSocket*>(socket), answer);
            return;
        }
        const QByteArray statusLine =
            "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n";
        QByteArray head;
        for (const auto& [name, value] : answer.headers) {
            head += name + ": " + value + "\r\n";
        }
        QByteArray body = answer.body;
        if (answer.framing == HttpAnswer::Framing::sized) {
            head += "Content-Length: " + QByteArray::number(body.size() + answer.padding) + "\r\n";
        } else if (answer.framing == HttpAnswer::Framing::chunked) {
            head += "Transfer-Encoding: chunked\r\n";
            body = chunked(body);
        }
        head += "Connection: close\r\n\r\n";
        auto* tls = qobject_cast<QSslSocket*>(socket);
        if (answer.headerPadding > 0) {
            socket->write(statusLine + answer.start);
            pad(tls, answer.headerPadding, answer.unit, "\r\n" + head + body);
        } else if (answer.byteGap > 0ms) {
            socket->write(statusLine + head);
            trickle(socket, answer.body, answer.byteGap);
        } else {
            socket->write(statusLine + head + body);
            pad(tls, answer.padding, " ", {});
        }
    }

    static void sendRaw(QSslSocket* socket, const HttpAnswer& answer) {
        socket->write(answer.raw);
        if (!answer.cutWithoutCloseNotify) {
            socket->disconnectFromHost();
            return;
        }
        // Once every byte is with the system, only the connection beneath TLS ends.
        connect(socket, &QSslSocket::encryptedBytesWritten, socket, [socket] {
            if (socket->bytesToWrite() == 0 && socket->encryptedBytesToWrite() == 0) {
                ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
            }
        });
    }

    // In chunks of three bytes, with an extension on the first and a trailer at the end.
    static QByteArray chunked(const QByteArray& body) {
        QByteArray encoded;
        for (qsizetype at = 0; at < body.size(); at += 3) {
            const QByteArray chunk = body.mid(at, 3);
            encoded += QByteArray::number(chunk.size(), 16) + (at == 0 ? ";x=y" : "") + "\r\n" +
                       chunk + "\r\n";
        }
        return encoded + "0\r\nX-Trailer: t\r\n\r\n";
    }

    void trickle(QTcpSocket* socket, const QByteArray& body, std::chrono::milliseconds gap) {
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket, body, sent = qsizetype(0)]() mutable {
            socket->write(body.mid(sent++, 1));
            if (sent == body.size()) {
                socket->disconnectFromHost();
            }
        });
        timer->start(gap);
    }

    // Writes `unit` again and again to `padding` bytes only as fast as the client reads them,
    // then `end`, so `paddingSent` tells how much the client took before it hung up.
    void pad(QSslSocket* socket, qint64 padding, const QByteArray& unit, const QByteArray& end) {
        static constexpr qint64 chunk = 64 * 1024;
        const QByteArray block = unit.repeated(chunk / unit.size());
        const auto more = [this, socket, block, end, left = std::make_shared<qint64>(padding)] {
            while (*left > 0 && socket->bytesToWrite() + socket->encryptedBytesToWrite() < chunk) {
                const qint64 size = std::min<qint64>(*left, block.size());
                socket->write(block.first(size));
                *left -= size;
                paddingSent += size;
            }
            if (*left == 0) {
                *left = -1;
                socket->write(end);
                socket->disconnectFromHost();
            }
        };
        connect(socket, &QSslSocket::encryptedBytesWritten, socket, more);
        more();
    }

    QSslServer server_;
    Handler handler_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

HttpAnswer redirect(const QUrl& to) {
    return {302, {{"Location", to.toEncoded()}}, "moved"};
}

std::optional<FeedResult> fetch(FeedTransport& transport, const QNetworkRequest& request) {
    std::optional<FeedResult> result;
    transport.data(request, [&result](const FeedResult& r) { result = r; });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 20000)) {
        return std::nullopt;
    }
    return result;
}

const FeedResponse* response(const std::optional<FeedResult>& result) {
    return result ? std::get_if<FeedResponse>(&*result) : nullptr;
}

// The checker over the network transport, with a settings file of its own and a set clock.
struct NetworkCheck {
    NetworkCheck(
        const QSslConfiguration& tls, const QString& feed,
        std::chrono::milliseconds exchangeLimit = NetworkFeedTransport::defaultExchangeLimit)
        : settings(settingsDir.filePath("settings.ini"), QSettings::IniFormat) {
        QVERIFY(checker.configure(feed, AppInfo{"K", "1", 1}, &access,
                                  std::make_shared<NetworkFeedTransport>(tls, exchangeLimit),
                                  [this] { return now; }));
    }

    // Checks once and waits for the check to settle.
    bool run() {
        const auto task = checker.checkNow();
        return QTest::qWaitFor([&task] { return task->isFinished(); }, 20000);
    }

    QTemporaryDir settingsDir;
    QSettings settings;
    QSettingsAccess access{settings};
    QDateTime now{QDate(2025, 3, 14), QTime(12, 0), Qt::UTC};
    UpdateChecker checker;
};

const QString timedOut = QStringLiteral("The request timed out.");
// Far more than any feed or header block.
constexpr qint64 oversize = 64 * 1024 * 1024;

} // namespace

Q_DECLARE_METATYPE(HttpAnswer)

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
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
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
        const auto result =
            fetch(transport, QNetworkRequest(server.url("/kestrana/kestrana.json")));
        const FeedResponse* answer = response(result);
        QVERIFY(answer);
        QCOMPARE(answer->statusCode, std::optional(404));
        QCOMPARE(answer->body, QByteArray("not here"));
        QCOMPARE(answer->header("etag"), std::optional(QByteArray("\"e\"")));
        QCOMPARE(server.received.size(), 1);
        QCOMPARE(server.received.first().path, QByteArray("/kestrana/kestrana.json"));
    }

    void readsTheBodyHoweverItIsFramed_data() {
        QTest::addColumn<int>("framing");
        QTest::newRow("sized") << int(HttpAnswer::Framing::sized);
        QTest::newRow("chunked") << int(HttpAnswer::Framing::chunked);
        QTest::newRow("to the end") << int(HttpAnswer::Framing::toTheEnd);
    }

    void readsTheBodyHoweverItIsFramed() {
        QFETCH(int, framing);
        const QByteArray feed = UpdateFeed{1, "Kestrana", {}}.toJson();
        LocalHttpsServer server(serverTls, [&](const HttpRequest&) {
            HttpAnswer answer{200, {{"ETag", "\"e\""}}, feed};
            answer.framing = HttpAnswer::Framing(framing);
            return answer;
        });
        QVERIFY(server.listening);
        NetworkFeedTransport transport(clientTls);
        const auto result = fetch(transport, QNetworkRequest(server.url("/feed")));
        const FeedResponse* answer = response(result);
        QVERIFY(answer);
        QCOMPARE(answer->statusCode, std::optional(200));
        QCOMPARE(answer->body, feed);
        QCOMPARE(answer->header("etag"), std::optional(QByteArray("\"e\"")));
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
        const auto result = fetch(transport, QNetworkRequest(first.url("/start")));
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
        const auto result = fetch(transport, QNetworkRequest(first.url("/start")));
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
        const auto result = fetch(transport, QNetworkRequest(server.url("/loop")));
        QVERIFY(result && std::holds_alternative<FeedFailure>(*result));
        QCOMPARE(server.received.size(), NetworkFeedTransport::maximumRedirects + 1);
    }

    void refusesAnUntrustedServer() {
        LocalHttpsServer server(serverTls, [](const HttpRequest&) { return HttpAnswer{}; });
        QVERIFY(server.listening);
        NetworkFeedTransport transport; // the platform's trusted roots only
        const auto result = fetch(transport, QNetworkRequest(server.url("/feed")));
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
        NetworkCheck check(clientTls, server.url("/kestrana/kestrana.json").toString());
        for (int round = 0; round < 2; ++round) {
            QVERIFY(check.run());
            QCOMPARE(check.checker.state().message, QString());
            QVERIFY(check.checker.state().outcome == UpdateOutcome::upToDate());
            QCOMPARE(check.checker.lastCheck(), std::optional(check.now));
            check.now = check.now.addSecs(60);
        }
        QCOMPARE(server.received.size(), 2);
        QCOMPARE(server.received[0].headers.value("user-agent"), QByteArray("Brisolde/1"));
        QCOMPARE(server.received[1].headers.value("if-none-match"), QByteArray("\"v1\""));
        // Besides what Qt adds by itself, only the feed request's own headers go out.
        const QList<QByteArray> ownHeaders{"accept-encoding", "accept-language", "connection",
                                           "host"};
        for (const auto& [request, expected] :
             {std::pair(server.received[0], QList<QByteArray>{"user-agent"}),
              std::pair(server.received[1], QList<QByteArray>{"if-none-match", "user-agent"})}) {
            QList<QByteArray> sent = request.headers.keys();
            sent.removeIf([&](const QByteArray& name) { return ownHeaders.contains(name); });
            QCOMPARE(sent, expected);
        }
    }

    // What the user reads for each kind of answer, through the network transport.
    void showsWhatTheServerDid_data() {
        QTest::addColumn<HttpAnswer>("answer");
        QTest::addColumn<int>("exchangeLimitMs");
        QTest::addColumn<QString>("message");

        constexpr int limit = int(NetworkFeedTransport::defaultExchangeLimit.count());
        for (const int status : {400, 401, 403, 404, 407, 410, 418, 500, 503}) {
            QTest::addRow("status %d", status)
                << HttpAnswer{status, {{"WWW-Authenticate", "Basic realm=\"k\""}}, "no", 0, 0ms,
                              false}
                << limit << QStringLiteral("The server answered %1.").arg(status);
        }
        QTest::newRow("302 without Location")
            << HttpAnswer{302, {}, "moved"} << limit << "The server answered 302.";
        QTest::newRow("no answer") << HttpAnswer{200, {}, {}, 0, 0ms, true} << 300 << timedOut;
        // Longer than any limit the test tries.
        const QByteArray longFeed = UpdateFeed{1, "K", {}}.toJson() + QByteArray(4000, ' ');
        QTest::newRow("a feed that trickles in")
            << HttpAnswer{200, {}, longFeed, 0, 50ms, false} << 400 << timedOut;
    }

    // An exchange limit may run out before the request has even reached a busy machine's
    // server, which shows nothing of what the server did: the check then runs again with a
    // longer limit.
    void showsWhatTheServerDid() {
        QFETCH(HttpAnswer, answer);
        QFETCH(int, exchangeLimitMs);
        LocalHttpsServer server(serverTls, [&](const HttpRequest&) { return answer; });
        QVERIFY(server.listening);
        std::chrono::milliseconds limit(exchangeLimitMs);
        do {
            NetworkCheck check(clientTls, server.url("/kestrana/kestrana.json").toString(), limit);
            QVERIFY(check.run());
            QCOMPARE(check.checker.state().kind, UpdateChecker::State::Kind::failed);
            QTEST(check.checker.state().message, "message");
            limit *= 2;
        } while (server.received.isEmpty() && limit <= 10s);
        QVERIFY(!server.received.isEmpty());
    }

    void timesOutBetweenBytes_data() {
        QTest::addColumn<HttpAnswer>("answer");
        QTest::newRow("no answer") << HttpAnswer{200, {}, {}, 0, 0ms, true};
        QTest::newRow("a long gap in the body") << HttpAnswer{200, {}, "{}", 0, 5000ms, false};
    }

    void timesOutBetweenBytes() {
        QFETCH(HttpAnswer, answer);
        LocalHttpsServer server(serverTls, [&](const HttpRequest&) { return answer; });
        QVERIFY(server.listening);
        NetworkFeedTransport transport(clientTls);
        QNetworkRequest request(server.url("/feed"));
        request.setTransferTimeout(300);
        const auto result = fetch(transport, request);
        QVERIFY(result && std::holds_alternative<FeedFailure>(*result));
        QCOMPARE(std::get<FeedFailure>(*result).description, timedOut);
    }

    void refusesAnOversizedFeed_data() {
        QTest::addColumn<HttpAnswer>("answer");
        const HttpAnswer feed{200, {{"ETag", "\"big\""}}, UpdateFeed{1, "K", {}}.toJson()};
        HttpAnswer padded = feed;
        padded.padding = oversize;
        QTest::newRow("white space after the feed") << padded;
        HttpAnswer lines = feed;
        lines.headerPadding = oversize;
        lines.start = "X-Filler: 0123456789";
        lines.unit = "\r\nX-Filler: 0123456789";
        QTest::newRow("header lines without end") << lines;
        HttpAnswer header = lines;
        header.start = "X-Filler: ";
        header.unit = "0123456789";
        QTest::newRow("a header without end") << header;
    }

    // An answer far longer than any feed, in its body or in its head, is read only so far.
    void refusesAnOversizedFeed() {
        QFETCH(HttpAnswer, answer);
        LocalHttpsServer server(serverTls, [&](const HttpRequest&) { return answer; });
        QVERIFY(server.listening);
        NetworkCheck check(clientTls, server.url("/kestrana/kestrana.json").toString());
        check.settings.setValue(UpdateChecker::Key::etag, "\"old\"");
        check.settings.setValue(UpdateChecker::Key::feedData, UpdateFeed{1, "K", {}}.toJson());
        QVERIFY(check.run());
        QCOMPARE(check.checker.state().message,
                 QStringLiteral("The update information could not be read."));
        QVERIFY(!check.settings.contains(UpdateChecker::Key::feedData));
        QVERIFY(!check.settings.contains(UpdateChecker::Key::etag));
        QVERIFY(!check.checker.lastCheck());
        // Reading stopped soon after the limit, long before the end of the answer.
        QVERIFY2(server.paddingSent < oversize / 4, QByteArray::number(server.paddingSent));
    }

    void refusesAnAnswerBrokenInItsFraming_data() {
        QTest::addColumn<HttpAnswer>("answer");
        const QByteArray feed = UpdateFeed{1, "K", {}}.toJson();
        const QByteArray size = QByteArray::number(feed.size());
        const QByteArray hexSize = QByteArray::number(feed.size(), 16);
        const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        const auto raw = [](const QByteArray& bytes, bool cut = false) {
            HttpAnswer answer;
            answer.raw = bytes;
            answer.cutWithoutCloseNotify = cut;
            return answer;
        };
        QTest::newRow("a chunk's data runs on past its size")
            << raw(chunked + hexSize + "\r\n" + feed + "GARBAGE\r\n0\r\n\r\n");
        const QByteArray extension = ";x=" + QByteArray(1000, 'y');
        QTest::newRow("chunk extensions without end")
            << raw(chunked + hexSize + "\r\n" + feed + "\r\n" +
                   QByteArray("1" + extension + "\r\n \r\n").repeated(100) + "0\r\n\r\n");
        QTest::newRow("a chunk size that is not a number")
            << raw(chunked + "+" + hexSize + "\r\n" + feed + "\r\n0\r\n\r\n");
        QTest::newRow("two lengths that differ")
            << raw("HTTP/1.1 200 OK\r\nContent-Length: " + size + "\r\nContent-Length: " +
                   QByteArray::number(feed.size() + 5) + "\r\n\r\n" + feed + "     ");
        QTest::newRow("a length that is not a number")
            << raw("HTTP/1.1 200 OK\r\nContent-Length: +" + size + "\r\n\r\n" + feed);
        QTest::newRow("a body to the end cut beneath TLS")
            << raw("HTTP/1.1 200 OK\r\n\r\n" + feed, true);
        QTest::newRow("a status with a sign")
            << raw("HTTP/1.1 +20 OK\r\nContent-Length: " + size + "\r\n\r\n" + feed);
    }

    // Each of these reads as a feed to a lenient reader; none is a well-formed answer.
    void refusesAnAnswerBrokenInItsFraming() {
        QFETCH(HttpAnswer, answer);
        LocalHttpsServer server(serverTls, [&](const HttpRequest&) { return answer; });
        QVERIFY(server.listening);
        NetworkCheck check(clientTls, server.url("/kestrana/kestrana.json").toString());
        QVERIFY(check.run());
        QCOMPARE(check.checker.state().message,
                 QStringLiteral("The update information could not be read."));
        QVERIFY(!check.settings.contains(UpdateChecker::Key::feedData));
    }

    void keepsTheFeedHostAsWritten() {
        Release offered{"2", 12, "0", "2025-03-14", QUrl("https://localhost/k.tar.gz"), {}, {}};
        LocalHttpsServer server(serverTls, [&](const HttpRequest& request) {
            return request.path == "/start"
                       ? redirect(
                             QUrl(server.url("/feed").toString().replace("127.0.0.1", "LOCALHOST")))
                       : HttpAnswer{200, {}, UpdateFeed{1, "K", {offered}}.toJson()};
        });
        QVERIFY(server.listening);
        NetworkCheck check(clientTls,
                           server.url("/start").toString().replace("127.0.0.1", "LocalHost"));
        QVERIFY(check.run());
        QCOMPARE(check.checker.availableRelease(), std::optional(offered));
        QCOMPARE(UpdateSettingsSection::feedHostLabel(check.checker), QStringLiteral("LocalHost"));
        QCOMPARE(check.checker.configuration()->feedHost(), QStringLiteral("localhost"));
        QVERIFY(offersLink(check.checker, offered.url));
        QCOMPARE(server.received.size(), 2);
    }

    void reportsAConnectionThatFails() {
        quint16 port = 0;
        {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            port = closed.serverPort();
        }
        NetworkFeedTransport transport(clientTls);
        const auto result = fetch(
            transport, QNetworkRequest(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port))));
        QVERIFY(result && std::holds_alternative<FeedFailure>(*result));
    }

private:
    QTemporaryDir certificateDir;
    QSslConfiguration serverTls;
    QSslConfiguration clientTls;
};

QTEST_GUILESS_MAIN(FeedTransportTest)
#include "FeedTransportTest.moc"
