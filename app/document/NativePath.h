#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

namespace kestrana {

// A path as the file system takes it, in the local 8-bit encoding Qt uses for file names.
inline std::filesystem::path nativePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace kestrana
