#include "ExportPayload.h"

#include "Export.h"
#include "Selection.h"
#include "document/InternetDate.h"

#include <QJsonDocument>

namespace kestrana {

namespace {

// The non-empty parts of library, selection (unless it is the whole library) and view.
QString baseNameOf(const QString& view, const Export::Header& header) {
    QStringList parts{header.library};
    if (header.selection != Selection::allCamerasTitle()) {
        parts.append(header.selection);
    }
    parts.append(view);
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

} // namespace

ExportPayload ExportPayload::fromTable(const QString& view, const Export::Header& header,
                                       const QList<QStringList>& table, const QJsonArray& rows,
                                       const QJsonObject& extra,
                                       std::chrono::system_clock::time_point exported) {
    QJsonObject envelope;
    envelope.insert(QStringLiteral("app"), QStringLiteral("Kestrana"));
    envelope.insert(QStringLiteral("exported"),
                    QString::fromStdString(InternetDate::format(exported)));
    envelope.insert(QStringLiteral("library"), header.library);
    envelope.insert(QStringLiteral("source"), header.source);
    envelope.insert(QStringLiteral("selection"), header.selection);
    envelope.insert(QStringLiteral("view"), view);
    envelope.insert(QStringLiteral("rows"), rows);
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        envelope.insert(it.key(), it.value());
    }
    return {baseNameOf(view, header), Export::csvText(table),
            QJsonDocument(envelope).toJson(QJsonDocument::Indented)};
}

} // namespace kestrana
