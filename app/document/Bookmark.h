#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A remembered library folder: its path and its file identity (device, inode), so that a
// folder replaced under the same path can be told apart from the one the user chose. The
// bytes are ours alone; they travel inside the scan document.
namespace kestrana::Bookmark {

struct Created {
    std::optional<QByteArray> data;
    QString error; // set when data is none
};

struct Resolved {
    std::optional<QString> path;
    // The folder at the path is not the one remembered (moved or replaced): the path is still
    // used, and the caller should remember it afresh.
    bool isStale = false;
    QString error; // set when path is none
};

Created create(const QString& folderPath);
Resolved resolve(const QByteArray& data);

// Why the folder at `path` cannot be used, for the error number a call on it failed with, in
// the user's language; the system's words only for a reason a user rarely meets.
QString folderError(int error, const QString& path);

} // namespace kestrana::Bookmark
