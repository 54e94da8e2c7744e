#include "NativePath.h"

#include <algorithm>
#include <cstdint>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <unicode/utf8.h>

namespace kestrana {

namespace {

constexpr char16_t escapeBase = 0xDC00;

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the byte there starts none.
qsizetype sequenceLength(QByteArrayView bytes, qsizetype at) {
    const auto length = static_cast<std::int32_t>(bytes.size());
    auto next = static_cast<std::int32_t>(at);
    UChar32 c;
    U8_NEXT(bytes.data(), next, length, c);
    return c < 0 ? 0 : next - at;
}

bool isEscape(char16_t unit) {
    return unit >= escapeBase + 0x80 && unit <= escapeBase + 0xFF;
}

bool exists(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

// The one entry of `folder` whose name, decoded as UTF-8, reads as `shown` does.
std::optional<QByteArray> entryShownAs(const QByteArray& folder, const QByteArray& shown) {
    DIR* listing = ::opendir(folder.isEmpty() ? "/" : folder.constData());
    if (!listing) {
        return std::nullopt;
    }
    const QString wanted = QString::fromUtf8(shown);
    std::optional<QByteArray> found;
    int matches = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (QString::fromUtf8(name) == wanted) {
            found = name;
            ++matches;
        }
    }
    ::closedir(listing);
    return matches == 1 ? found : std::nullopt;
}

} // namespace

QString pathFromNative(QByteArrayView bytes) {
    QString path;
    path.reserve(bytes.size());
    qsizetype runStart = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = sequenceLength(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        path += QString::fromUtf8(bytes.sliced(runStart, at - runStart));
        path += QChar(char16_t(escapeBase + static_cast<unsigned char>(bytes[at])));
        runStart = ++at;
    }
    return path + QString::fromUtf8(bytes.sliced(runStart));
}

QByteArray nativeBytes(const QString& path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype runStart = 0;
    for (qsizetype at = 0; at < path.size(); ++at) {
        if (isEscape(path[at].unicode())) {
            bytes += QStringView(path).sliced(runStart, at - runStart).toUtf8();
            bytes += char(path[at].unicode() - escapeBase);
            runStart = at + 1;
        }
    }
    return bytes + QStringView(path).sliced(runStart).toUtf8();
}

QVariant storedPath(const QString& path) {
    const bool utf8 = std::none_of(path.cbegin(), path.cend(),
                                   [](QChar unit) { return isEscape(unit.unicode()); });
    return utf8 ? QVariant(path) : QVariant(nativeBytes(path));
}

QString pathFromStored(const QVariant& stored) {
    return stored.typeId() == QMetaType::QByteArray ? pathFromNative(stored.toByteArray())
                                                    : stored.toString();
}

QString pathFromUrl(const QUrl& url) {
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (bytes.isEmpty() || exists(bytes)) {
        return pathFromNative(bytes);
    }
    const QByteArray replacement("\xEF\xBF\xBD");
    QByteArray found;
    for (const QByteArray& component : bytes.split('/')) {
        if (component.isEmpty()) {
            continue;
        }
        const QByteArray next = found + '/' + component;
        if (component.contains(replacement) && !exists(next)) {
            if (const auto entry = entryShownAs(found, component)) {
                found += '/' + *entry;
                continue;
            }
        }
        found = next;
    }
    return pathFromNative(found);
}

} // namespace kestrana
