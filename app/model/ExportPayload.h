#pragma once

#include <QByteArray>
#include <QString>

namespace kestrana {

// One export of the current view, built by the window and written by the model.
struct ExportPayload {
    QString baseName; // the file name without extension; may be empty
    QString csv;
    QByteArray json;
};

} // namespace kestrana
