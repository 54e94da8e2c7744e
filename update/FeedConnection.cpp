#include "FeedConnection.h"

#include <QCoreApplication>
#include <algorithm>

namespace brisolde {

namespace {

// What the socket holds before it stops reading the network.
constexpr qint64 readBufferSize = 64 * 1024;
// A chunk's size line: a hexadecimal number, perhaps with an extension.
constexpr qsizetype maximumLineSize = 1024;

// Where the header block in `bytes` ends, after its blank line; -1 while it goes on. Lines
// end with LF, with or without a CR before it.
qsizetype endOfHead(const QByteArray& bytes) {
    const qsizetype crlf = bytes.indexOf("\n\r\n");
    const qsizetype lf = bytes.indexOf("\n\n");
    if (crlf < 0 || lf < 0) {
        return crlf < 0 ? (lf < 0 ? -1 : lf + 2) : crlf + 3;
    }
    return std::min(crlf + 3, lf + 2);
}

QByteArray withoutCR(QByteArray line) {
    return line.endsWith('\r') ? line.chopped(1) : line;
}

// "HTTP/1.1 200 OK" gives 200.
std::optional<int> statusOf(const QByteArray& line) {
    const QList<QByteArray> parts = line.split(' ');
    bool isNumber = false;
    const int status = parts.value(1).toInt(&isNumber);
    if (!line.startsWith("HTTP/1.") || !isNumber || parts.value(1).size() != 3) {
        return std::nullopt;
    }
    return status;
}

// A line that starts with white space goes on with the header before it.
void addHeaderLine(QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& line) {
    if ((line.startsWith(' ') || line.startsWith('\t')) && !headers.isEmpty()) {
        headers.last().second += ' ' + line.trimmed();
        return;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0) {
        headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
}

// The request's target and Host header, as the URL spells them.
QByteArray requestHead(const QNetworkRequest& request) {
    const QUrl url = request.url();
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) {
        target = "/";
    }
    if (url.hasQuery()) {
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) {
        host = '[' + host + ']';
    }
    if (url.port() != -1 && url.port() != 443) {
        host += ':' + QByteArray::number(url.port());
    }
    QByteArray head = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const QByteArray& name : request.rawHeaderList()) {
        head += name + ": " + request.rawHeader(name) + "\r\n";
    }
    return head + "Connection: close\r\n\r\n";
}

} // namespace

FeedConnection::FeedConnection(const QNetworkRequest& request,
                               const std::optional<QSslConfiguration>& tls, QObject* parent)
    : QObject(parent), request_(request) {
    if (tls) {
        socket_.setSslConfiguration(*tls);
    }
    socket_.setReadBufferSize(readBufferSize);
    quiet_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, [this] { finish(FeedFailure{timedOut()}); });
    connect(&socket_, &QSslSocket::encrypted, this, &FeedConnection::sendRequest);
    connect(&socket_, &QSslSocket::readyRead, this, &FeedConnection::receive);
    connect(&socket_, &QSslSocket::disconnected, this, &FeedConnection::ended);
    connect(&socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError) {
            ended();
        } else {
            finish(FeedFailure{socket_.errorString()});
        }
    });
    connect(&socket_, &QSslSocket::encryptedBytesWritten, this, &FeedConnection::restartQuiet);
    connect(&socket_, &QSslSocket::readyRead, this, &FeedConnection::restartQuiet);
    connect(&socket_, &QSslSocket::connected, this, &FeedConnection::restartQuiet);
}

// The transfer time-out counts from the last sign of life.
void FeedConnection::restartQuiet() {
    if (request_.transferTimeout() > 0 && !done_) {
        quiet_.start(request_.transferTimeout());
    }
}

QString FeedConnection::timedOut() {
    return QCoreApplication::translate("brisolde::NetworkFeedTransport", "The request timed out.");
}

// Every address is fetched over TLS: the feed's is https, and so is every redirect followed.
void FeedConnection::start() {
    restartQuiet();
    const QUrl url = request_.url();
    socket_.connectToHostEncrypted(url.host(), quint16(url.port(443)));
}

void FeedConnection::abort() {
    done_ = true;
    quiet_.stop();
    socket_.abort();
}

void FeedConnection::sendRequest() {
    socket_.write(requestHead(request_));
}

void FeedConnection::receive() {
    if (done_) {
        return;
    }
    received_ += socket_.readAll();
    while (!done_) {
        bool wentOn = false;
        switch (part_) {
        case Part::head:
            wentOn = readHead();
            break;
        case Part::sizedBody:
        case Part::chunkData:
            wentOn = readBody();
            break;
        case Part::chunkSize:
            wentOn = readChunkSize();
            break;
        case Part::chunkEnd:
            wentOn = readLine(Part::chunkSize);
            break;
        case Part::trailers:
            wentOn = readLine(Part::trailers);
            break;
        case Part::bodyToEnd:
            takeBody(received_.size());
            break;
        }
        if (!wentOn) {
            return;
        }
    }
}

// An answer read to its end by the server hanging up is whole; any other is cut short.
void FeedConnection::ended() {
    receive();
    if (done_) {
        return;
    }
    if (part_ == Part::bodyToEnd) {
        finish(response_);
    } else {
        finish(FeedFailure{socket_.errorString()});
    }
}

// Interim answers (1xx) are passed over; their heads count towards the limit.
bool FeedConnection::readHead() {
    const qsizetype end = endOfHead(received_);
    if (headBytes_ + (end < 0 ? received_.size() : end) > maximumHeaderSize) {
        finish(FeedResponse{std::nullopt, {}, {}, true});
        return false;
    }
    if (end < 0) {
        return false;
    }
    headBytes_ += end;
    const QList<QByteArray> lines = received_.first(end).split('\n');
    received_.remove(0, end);
    const std::optional<int> status = statusOf(withoutCR(lines.first()));
    if (!status) {
        finish(FeedResponse{});
        return false;
    }
    response_ = FeedResponse{status, {}, {}};
    for (const QByteArray& line : lines.mid(1)) {
        addHeaderLine(response_.headers, withoutCR(line));
    }
    if (*status / 100 == 1) {
        return true;
    }
    const auto length = response_.header("Content-Length");
    bool isNumber = false;
    left_ = length ? length->toLongLong(&isNumber) : 0;
    if (*status == 204 || *status == 304) {
        answer();
    } else if (response_.header("Transfer-Encoding").value_or("").toLower().contains("chunked")) {
        part_ = Part::chunkSize;
    } else if (isNumber && left_ >= 0) {
        part_ = Part::sizedBody;
    } else {
        part_ = Part::bodyToEnd;
    }
    return true;
}

bool FeedConnection::readBody() {
    const qsizetype size = qsizetype(std::min<qint64>(left_, received_.size()));
    takeBody(size);
    left_ -= size;
    if (left_ > 0 || done_) {
        return false;
    }
    if (part_ == Part::sizedBody) {
        answer();
    } else {
        part_ = Part::chunkEnd;
    }
    return true;
}

bool FeedConnection::readChunkSize() {
    const qsizetype end = received_.indexOf('\n');
    if (end < 0) {
        if (received_.size() > maximumLineSize) {
            finish(FeedResponse{response_.statusCode, response_.headers, {}, true});
        }
        return false;
    }
    const QByteArray line = withoutCR(received_.first(end));
    received_.remove(0, end + 1);
    bool isNumber = false;
    left_ = line.split(';').first().trimmed().toLongLong(&isNumber, 16);
    if (!isNumber || left_ < 0) {
        finish(FeedResponse{response_.statusCode, response_.headers, {}, true});
        return false;
    }
    part_ = left_ == 0 ? Part::trailers : Part::chunkData;
    return true;
}

// A line after a chunk, or of the trailers, which end with a blank one. Trailers count
// towards the header limit.
bool FeedConnection::readLine(Part next) {
    const qsizetype end = received_.indexOf('\n');
    if (part_ == Part::trailers) {
        headBytes_ += end < 0 ? 0 : end + 1;
    }
    if ((end < 0 && received_.size() > maximumLineSize) || headBytes_ > maximumHeaderSize) {
        finish(FeedResponse{response_.statusCode, response_.headers, {}, true});
        return false;
    }
    if (end < 0) {
        return false;
    }
    const bool blank = withoutCR(received_.first(end)).isEmpty();
    received_.remove(0, end + 1);
    if (part_ == Part::trailers && blank) {
        answer();
    } else {
        part_ = next;
    }
    return true;
}

// Keeps one byte beyond the feed limit at most: enough to refuse the body.
void FeedConnection::takeBody(qsizetype size) {
    const qsizetype room = FeedTransport::maximumFeedSize + 1 - response_.body.size();
    response_.body += received_.first(std::min(size, room));
    received_.remove(0, size);
    if (response_.body.size() > FeedTransport::maximumFeedSize) {
        answer();
    }
}

void FeedConnection::answer() {
    finish(response_);
}

void FeedConnection::finish(const FeedResult& result) {
    if (done_) {
        return;
    }
    abort();
    emit finished(result);
}

} // namespace brisolde
