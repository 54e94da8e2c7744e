#include "Bookmark.h"

#include "NativePath.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrana::Bookmark {

namespace {

constexpr char magic[] = "KBM1";
constexpr qsizetype magicSize = 4;
constexpr qsizetype headerSize = magicSize + 2 * sizeof(quint64);

struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
};

// The texts that say why a remembered folder cannot be used.
const char* const notFoundText =
    QT_TRANSLATE_NOOP("Bookmark", "The folder “%1” could not be found.");
const char* const noPermissionText =
    QT_TRANSLATE_NOOP("Bookmark", "You do not have permission to open the folder “%1”.");
const char* const otherErrorText =
    QT_TRANSLATE_NOOP("Bookmark", "The folder “%1” could not be opened (%2).");
const char* const notAFolderText = QT_TRANSLATE_NOOP("Bookmark", "“%1” is not a folder.");
const char* const damagedText =
    QT_TRANSLATE_NOOP("Bookmark", "The saved reference to the library is damaged.");

QString tr(const char* text) {
    return QCoreApplication::translate("Bookmark", text);
}

QString displayName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

// The identity of a readable folder, or the text that says why it cannot be used.
std::optional<Identity> folderIdentity(const QString& path, QString& error) {
    const QByteArray native = nativeBytes(path);
    struct stat info {};
    if (path.isEmpty() || ::stat(native.constData(), &info) != 0) {
        error = folderError(path.isEmpty() ? ENOENT : errno, path);
        return std::nullopt;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = tr(notAFolderText).arg(displayName(path));
        return std::nullopt;
    }
    if (::access(native.constData(), R_OK | X_OK) != 0) {
        error = folderError(errno, path);
        return std::nullopt;
    }
    return Identity{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
}

QByteArray encode(const QString& path, Identity identity) {
    QByteArray data(headerSize, Qt::Uninitialized);
    std::memcpy(data.data(), magic, magicSize);
    qToLittleEndian(identity.device, data.data() + magicSize);
    qToLittleEndian(identity.inode, data.data() + magicSize + sizeof(quint64));
    return data + nativeBytes(path);
}

} // namespace

QString folderError(int error, const QString& path) {
    const QString name = displayName(path);
    switch (error) {
    case ENOENT:
        return tr(notFoundText).arg(name);
    case ENOTDIR: {
        // Either a folder on the way is not one, so the path leads nowhere, or the path itself
        // names something other than a folder.
        struct stat info {};
        const bool exists = ::stat(nativeBytes(path).constData(), &info) == 0;
        return exists ? tr(notAFolderText).arg(name) : tr(notFoundText).arg(name);
    }
    case EACCES:
    case EPERM:
        return tr(noPermissionText).arg(name);
    default:
        return tr(otherErrorText).arg(name, QString::fromLocal8Bit(std::strerror(error)));
    }
}

Created create(const QString& folderPath) {
    Created result;
    if (const auto identity = folderIdentity(folderPath, result.error)) {
        result.data = encode(folderPath, *identity);
    }
    return result;
}

Resolved resolve(const QByteArray& data) {
    Resolved result;
    if (data.size() <= headerSize || !data.startsWith(QByteArrayView(magic, magicSize))) {
        result.error = tr(damagedText);
        return result;
    }
    const Identity saved{
        qFromLittleEndian<quint64>(data.constData() + magicSize),
        qFromLittleEndian<quint64>(data.constData() + magicSize + sizeof(quint64))};
    const QString path = pathFromNative(QByteArrayView(data).sliced(headerSize));
    if (const auto current = folderIdentity(path, result.error)) {
        result.path = path;
        result.isStale = *current != saved;
    }
    return result;
}

} // namespace kestrana::Bookmark
