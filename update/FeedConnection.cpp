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

// Digits only: Qt's number parsing also takes signs, spaces and "0x".
bool isNumber(const QByteArray& text, int base) {
    const QByteArray digits = QByteArray("0123456789abcdefABCDEF").first(base == 16 ? 22 : 10);
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [&](char c) { return digits.contains(c); });
}

// "HTTP/1.1 200 OK" gives 200; a status line whose status is not three digits gives none.
std::optional<int> statusOf(const QByteArray& line) {
    const QByteArray status = line.split(' ').value(1);
    if (status.size() != 3 || !isNumber(status, 10)) {
        return std::nullopt;
    }
    return status.toInt();
}

// The body's length, absent without a Content-Length; -1 when the lengths given are not
// numbers or differ, which leaves the body without a known end.
std::optional<qint64> declaredLength(const QList<QPair<QByteArray, QByteArray>>& headers) {
    std::optional<qint64> length;
    for (const auto& [name, value] : headers) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0) {
            continue;
        }
        bool fits = false;
        const qint64 given = value.toLongLong(&fits);
        if (!isNumber(value, 10) || !fits || (length && *length != given)) {
            return -1;
        }
        length = given;
    }
    return length;
}

// Qt tells a TLS closing alert from a bare end of the connection beneath only by its text.
QString tlsClosed() {
    return QCoreApplication::translate("QSslSocket", "The TLS/SSL connection has been closed");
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
            closeNotified_ = closeNotified_ || socket_.errorString() == tlsClosed();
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

// An answer read to its end by the server hanging up is whole when TLS said it ended there:
// a connection cut beneath it (by anyone on the way) may have cut the body short too.
void FeedConnection::ended() {
    receive();
    if (done_) {
        return;
    }
    if (part_ == Part::bodyToEnd) {
        closeNotified_ ? answer() : refuse();
    } else {
        finish(FeedFailure{socket_.errorString()});
    }
}

// Interim answers (1xx) are passed over; their heads count towards the limit.
bool FeedConnection::readHead() {
    const qsizetype end = endOfHead(received_);
    if (headBytes_ + (end < 0 ? received_.size() : end) > maximumHeaderSize) {
        refuse();
        return false;
    }
    if (end < 0) {
        return false;
    }
    headBytes_ += end;
    const QList<QByteArray> lines = received_.first(end).split('\n');
    received_.remove(0, end);
    const QByteArray statusLine = withoutCR(lines.first());
    const std::optional<int> status = statusOf(statusLine);
    if (!status) {
        statusLine.startsWith("HTTP/1.") ? refuse() : finish(FeedResponse{});
        return false;
    }
    response_ = FeedResponse{status, {}, {}};
    for (const QByteArray& line : lines.mid(1)) {
        addHeaderLine(response_.headers, withoutCR(line));
    }
    if (*status / 100 == 1) {
        return true;
    }
    const std::optional<qint64> length = declaredLength(response_.headers);
    left_ = length.value_or(0);
    if (*status == 204 || *status == 304) {
        answer();
    } else if (length == -1) {
        refuse();
        return false;
    } else if (response_.header("Transfer-Encoding").value_or("").toLower().contains("chunked")) {
        part_ = Part::chunkSize;
    } else if (length) {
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

// All a size line holds beyond the size itself, extensions above all, counts towards the
// header limit: else a server could send any amount of it around a body of a few bytes.
bool FeedConnection::readChunkSize() {
    const qsizetype end = received_.indexOf('\n');
    if ((end < 0 ? received_.size() : end) > maximumLineSize) {
        refuse();
        return false;
    }
    if (end < 0) {
        return false;
    }
    const QByteArray line = withoutCR(received_.first(end));
    received_.remove(0, end + 1);
    const QByteArray size = line.split(';').first().trimmed();
    bool fits = false;
    left_ = size.toLongLong(&fits, 16);
    headBytes_ += end + 1 - QByteArray::number(left_, 16).size();
    if (!isNumber(size, 16) || !fits || headBytes_ > maximumHeaderSize) {
        refuse();
        return false;
    }
    part_ = left_ == 0 ? Part::trailers : Part::chunkData;
    return true;
}

// The blank line after a chunk's data, or a line of the trailers, which end with a blank one.
// Both count towards the header limit. Anything before the blank line after a chunk means its
// data ran on past its size.
bool FeedConnection::readLine(Part next) {
    const qsizetype end = received_.indexOf('\n');
    headBytes_ += end < 0 ? 0 : end + 1;
    if ((end < 0 && received_.size() > maximumLineSize) || headBytes_ > maximumHeaderSize) {
        refuse();
        return false;
    }
    if (end < 0) {
        return false;
    }
    const bool blank = withoutCR(received_.first(end)).isEmpty();
    received_.remove(0, end + 1);
    if (part_ == Part::chunkEnd && !blank) {
        refuse();
        return false;
    }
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

void FeedConnection::refuse() {
    finish(FeedResponse{response_.statusCode, response_.headers, {}, true});
}

void FeedConnection::finish(const FeedResult& result) {
    if (done_) {
        return;
    }
    abort();
    emit finished(result);
}

} // namespace brisolde
