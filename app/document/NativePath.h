#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <filesystem>

// Paths as the file system holds them: bytes, not always UTF-8. A name that is not valid
// UTF-8 (an old Latin-1 "caf\xE9") must still reach the folder it names, so the bytes that
// are not UTF-8 travel through QString as the lone surrogates U+DC80 to U+DCFF, one per byte,
// and come back as themselves; QFile::encodeName and decodeName would turn them into U+FFFD.
namespace kestrana {

QString pathFromNative(QByteArrayView bytes);
QByteArray nativeBytes(const QString& path);

// A path as the settings keep it: as text when its name is UTF-8, otherwise as its bytes, which
// the settings file keeps as they are where it would write the escapes as U+FFFD.
QVariant storedPath(const QString& path);
// The path that storedPath() kept.
QString pathFromStored(const QVariant& stored);

// The path of a file URL that a file dialog or a launch gave. One that kept the bytes of a
// name percent-encodes them; one that decoded them as UTF-8 turned the bytes it could not decode
// into U+FFFD, and such a name is found again among its folder's entries when exactly one
// entry decodes to it.
QString pathFromUrl(const QUrl& url);

inline std::filesystem::path nativePath(const QString& path) {
    return std::filesystem::path(nativeBytes(path).toStdString());
}

// A document's path as the application keeps it: absolute and clean, without the trailing
// slash that shell completion leaves after a package folder.
inline QString documentPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace kestrana
