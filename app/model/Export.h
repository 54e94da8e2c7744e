#pragma once

#include "ExportPayload.h"
#include "FamilySummary.h"
#include "LensRow.h"
#include "YearBreakdown.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

// The CSV and JSON exports of the window's three views. Numbers are plain decimal digits;
// family names and ranges are the fixed English ones; lens names, "All Cameras", the undated
// year's label and the stacking name are the localized ones the window shows.
namespace kestrana::Export {

// What a window's export names besides its rows.
struct Header {
    QString library;   // the library's name
    QString source;    // "photosDatabase" or "files"
    QString selection; // Selection::title of the sidebar selection

    friend bool operator==(const Header&, const Header&) = default;
};

// Rows of texts; the first row is the header.
using Table = QList<QStringList>;
// The moment an export is made, written into its JSON.
using Clock = std::function<std::chrono::system_clock::time_point()>;

// Comma-separated, one line feed after every row; cells holding a comma, a double quote or
// a line break are quoted, their double quotes doubled.
QString csvText(const Table& rows);
// A count's fraction of a total; an empty total counts as 1, so the share is then 0.
double shareOf(std::int64_t count, std::int64_t total);
// A fraction as a percentage with one decimal and a full stop: 0.375 -> "37.5".
QString percentCell(double fraction);

QJsonObject jsonObject(const LensRow& row);
QJsonObject jsonObject(const tarnvik::FamilySummary& summary, std::int64_t total);
QJsonObject jsonObject(const YearBreakdown::Row& row, const YearBreakdown& breakdown);

ExportPayload lensesExport(const std::vector<LensRow>& rows, const Header& context,
                           std::chrono::system_clock::time_point exported);
ExportPayload familiesExport(const std::vector<tarnvik::FamilySummary>& summaries,
                             const Header& context, std::chrono::system_clock::time_point exported);
ExportPayload yearsExport(const YearBreakdown& breakdown, const Header& context,
                          std::chrono::system_clock::time_point exported);

} // namespace kestrana::Export
