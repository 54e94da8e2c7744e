#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>

namespace kestrana {

namespace Export {
struct Header;
}

// One export of the current view, built by the window and written by the model.
struct ExportPayload {
    QString baseName; // the file name without extension; may be empty
    QString csv;
    QByteArray json;

    // Wraps a view's table and JSON rows: the CSV of the table, and the JSON envelope naming
    // the application, the moment of export, the header's library, source and selection and
    // the view, with the rows and any `extra` keys; the keys sorted at every level.
    static ExportPayload fromTable(const QString& view, const Export::Header& header,
                                   const QList<QStringList>& table, const QJsonArray& rows,
                                   const QJsonObject& extra,
                                   std::chrono::system_clock::time_point exported);
};

} // namespace kestrana
