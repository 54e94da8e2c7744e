#include "Export.h"

#include <QJsonArray>
#include <QJsonValue>
#include <algorithm>
#include <array>
#include <charconv>

namespace kestrana::Export {

using tarnvik::Family;
using tarnvik::FamilySummary;

namespace {

bool needsQuotes(const QString& cell) {
    // A carriage return is quoted too: readers take a bare one for the end of a row.
    return std::any_of(cell.cbegin(), cell.cend(), [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r');
    });
}

QString csvCell(const QString& cell) {
    if (!needsQuotes(cell)) {
        return cell;
    }
    QString quoted = cell;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// qint64 and std::int64_t are distinct types here, and QJsonValue takes only the first.
QJsonValue integer(std::int64_t value) {
    return QJsonValue(qint64(value));
}

QString integerCell(std::int64_t value) {
    return QString::number(qint64(value));
}

QString familyKey(Family family) {
    return QString::fromUtf8(tarnvik::rawValue(family));
}

QString englishName(Family family) {
    return QString::fromUtf8(tarnvik::displayName(family));
}

QString englishRange(Family family) {
    return QString::fromUtf8(tarnvik::rangeDescription(family));
}

std::int64_t countOf(const tarnvik::FamilyCounts& counts, Family family) {
    const auto found = counts.find(family);
    return found == counts.end() ? 0 : found->second;
}

std::int64_t countOf(const YearBreakdown::Row& row, const QString& series) {
    const auto found = row.bySeries.find(series);
    return found == row.bySeries.end() ? 0 : found->second;
}

QStringList lensCells(const LensRow& row) {
    QStringList cells{row.make,
                      row.camera,
                      row.lensDisplayName(),
                      integerCell(row.lens.photos),
                      integerCell(row.lens.videos),
                      percentCell(row.share),
                      row.first(),
                      row.last()};
    for (Family family : tarnvik::allFamilies) {
        cells.append(integerCell(countOf(row.lens.familyCounts, family)));
    }
    return cells;
}

QStringList lensHeader() {
    QStringList header{QStringLiteral("vendor"), QStringLiteral("camera"),
                       QStringLiteral("lens"),   QStringLiteral("pictures"),
                       QStringLiteral("videos"), QStringLiteral("share_percent"),
                       QStringLiteral("first"),  QStringLiteral("last")};
    for (Family family : tarnvik::allFamilies) {
        header.append(familyKey(family));
    }
    return header;
}

std::int64_t totalOf(const std::vector<FamilySummary>& summaries) {
    std::int64_t total = 0;
    for (const FamilySummary& summary : summaries) {
        total += summary.count;
    }
    return total;
}

QString stackedBy(const YearBreakdown& breakdown) {
    return breakdown.stackBy == YearBreakdown::StackBy::families ? QStringLiteral("families")
                                                                 : title(breakdown.level).toLower();
}

QJsonObject yearObject(const YearBreakdown::Row& row, const QStringList& seriesNames,
                       std::int64_t total) {
    QJsonObject series;
    for (const QString& name : seriesNames) {
        series.insert(name, integer(countOf(row, name)));
    }
    return {{QStringLiteral("year"), row.year ? integer(*row.year) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("pictures"), integer(row.pictures())},
            {QStringLiteral("videos"), integer(row.videos)},
            {QStringLiteral("share"), shareOf(row.pictures(), total)},
            {QStringLiteral("series"), series}};
}

} // namespace

QString csvText(const Table& rows) {
    QString text;
    for (const QStringList& row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QString& cell : row) {
            cells.append(csvCell(cell));
        }
        text += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}

double shareOf(std::int64_t count, std::int64_t total) {
    return double(count) / double(std::max<std::int64_t>(total, 1));
}

QString percentCell(double fraction) {
    // std::to_chars ignores the C locale, which Qt sets from the environment.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), fraction * 100,
                                      std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QJsonObject jsonObject(const LensRow& row) {
    QJsonObject families;
    for (Family family : tarnvik::allFamilies) {
        families.insert(familyKey(family), integer(countOf(row.lens.familyCounts, family)));
    }
    QJsonObject rawStrings;
    for (const auto& [text, count] : row.lens.rawStrings) {
        rawStrings.insert(QString::fromStdString(text), integer(count));
    }
    return {{QStringLiteral("vendor"), row.make},
            {QStringLiteral("camera"), row.camera},
            {QStringLiteral("lens"), row.lensDisplayName()},
            {QStringLiteral("pictures"), integer(row.lens.photos)},
            {QStringLiteral("videos"), integer(row.lens.videos)},
            {QStringLiteral("share"), row.share},
            {QStringLiteral("first"), row.first()},
            {QStringLiteral("last"), row.last()},
            {QStringLiteral("families"), families},
            {QStringLiteral("rawStrings"), rawStrings}};
}

QJsonObject jsonObject(const FamilySummary& summary, std::int64_t total) {
    return {{QStringLiteral("family"), familyKey(summary.family)},
            {QStringLiteral("name"), englishName(summary.family)},
            {QStringLiteral("range"), englishRange(summary.family)},
            {QStringLiteral("pictures"), integer(summary.count)},
            {QStringLiteral("share"), shareOf(summary.count, total)}};
}

QJsonObject jsonObject(const YearBreakdown::Row& row, const YearBreakdown& breakdown) {
    return yearObject(row, breakdown.series, YearBreakdown::totalCount(breakdown.cells));
}

ExportPayload lensesExport(const std::vector<LensRow>& rows, const Header& context,
                           std::chrono::system_clock::time_point exported) {
    Table table{lensHeader()};
    QJsonArray objects;
    for (const LensRow& row : rows) {
        table.append(lensCells(row));
        objects.append(jsonObject(row));
    }
    return ExportPayload::fromTable(QStringLiteral("lenses"), context, table, objects, {},
                                    exported);
}

ExportPayload familiesExport(const std::vector<FamilySummary>& summaries, const Header& context,
                             std::chrono::system_clock::time_point exported) {
    const std::int64_t total = totalOf(summaries);
    Table table{{QStringLiteral("family"), QStringLiteral("range_35mm"), QStringLiteral("pictures"),
                 QStringLiteral("share_percent")}};
    QJsonArray objects;
    for (const FamilySummary& summary : summaries) {
        table.append({englishName(summary.family), englishRange(summary.family),
                      integerCell(summary.count), percentCell(shareOf(summary.count, total))});
        objects.append(jsonObject(summary, total));
    }
    return ExportPayload::fromTable(QStringLiteral("families"), context, table, objects, {},
                                    exported);
}

ExportPayload yearsExport(const YearBreakdown& breakdown, const Header& context,
                          std::chrono::system_clock::time_point exported) {
    const std::int64_t total = YearBreakdown::totalCount(breakdown.cells);
    Table table{QStringList{QStringLiteral("year"), QStringLiteral("pictures"),
                            QStringLiteral("videos"), QStringLiteral("share_percent")} +
                breakdown.series};
    QJsonArray objects;
    for (const YearBreakdown::Row& row : breakdown.rows) {
        QStringList cells{YearBreakdown::yearLabel(row.year), integerCell(row.pictures()),
                          integerCell(row.videos), percentCell(shareOf(row.pictures(), total))};
        for (const QString& name : breakdown.series) {
            cells.append(integerCell(countOf(row, name)));
        }
        table.append(cells);
        objects.append(yearObject(row, breakdown.series, total));
    }
    return ExportPayload::fromTable(QStringLiteral("years"), context, table, objects,
                                    {{QStringLiteral("stackedBy"), stackedBy(breakdown)}},
                                    exported);
}

} // namespace kestrana::Export
