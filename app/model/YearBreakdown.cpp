#include "YearBreakdown.h"

#include "DisplayNames.h"
#include "TextRules.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <unordered_map>

namespace kestrana {

using tarnvik::YearCell;

namespace {

QString composed(const QString& text) {
    return text.normalized(QString::NormalizationForm_C);
}

// Names the series of a cell; the localized names are looked up once per breakdown.
class SeriesKeys {
public:
    SeriesKeys(YearBreakdown::StackBy stackBy, YearBreakdown::Level level)
        : stackBy_(stackBy), level_(level), other_(composed(YearBreakdown::otherSeries())) {
        for (tarnvik::Family family : tarnvik::allFamilies) {
            families_[std::size_t(family)] = composed(familyName(family));
        }
    }

    const QString& other() const { return other_; }
    const QString& family(tarnvik::Family family) const { return families_[std::size_t(family)]; }

    QString operator()(const YearCell& cell) const {
        if (stackBy_ == YearBreakdown::StackBy::families) {
            return family(cell.family);
        }
        switch (level_) {
        case YearBreakdown::Level::vendors:
            return cell.make.empty() ? other_ : composed(QString::fromStdString(cell.make));
        case YearBreakdown::Level::cameras:
            return composed(QString::fromStdString(cell.camera));
        case YearBreakdown::Level::lenses:
            return composed(displayLensName(QString::fromStdString(cell.lensName)));
        }
        return {};
    }

private:
    YearBreakdown::StackBy stackBy_;
    YearBreakdown::Level level_;
    QString other_;
    std::array<QString, tarnvik::allFamilies.size()> families_;
};

QStringList familySeries(const std::vector<YearCell>& cells, const SeriesKeys& names) {
    std::array<bool, tarnvik::allFamilies.size()> present{};
    for (const YearCell& cell : cells) {
        present[std::size_t(cell.family)] = true;
    }
    QStringList series;
    for (tarnvik::Family family : tarnvik::allFamilies) {
        if (present[std::size_t(family)]) {
            series.append(names.family(family));
        }
    }
    return series;
}

// The keys by total, largest first; at most eight, the smallest ones folded into "Other".
QStringList cameraSeries(const std::vector<YearCell>& cells, const QStringList& keys,
                         const QString& other) {
    struct Total {
        QString key;
        QByteArray utf8;
        std::int64_t count = 0;
    };
    std::vector<Total> totals;
    QHash<QString, std::size_t> index;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const QString& key = keys[qsizetype(i)];
        auto found = index.constFind(key);
        if (found == index.cend()) {
            found = index.insert(key, totals.size());
            totals.push_back({key, key.toUtf8(), 0});
        }
        totals[*found].count += cells[i].total();
    }
    // Keys are composed, so their UTF-8 byte order is the order of their scalar values.
    std::sort(totals.begin(), totals.end(), [](const Total& a, const Total& b) {
        if (a.count != b.count) {
            return a.count > b.count;
        }
        return tarnvik::text::byteCompare({a.utf8.constData(), std::size_t(a.utf8.size())},
                                          {b.utf8.constData(), std::size_t(b.utf8.size())}) < 0;
    });
    constexpr std::size_t maxSeries = 8;
    const bool folds = totals.size() > maxSeries;
    const std::size_t kept = folds ? maxSeries - 1 : totals.size();
    QStringList series;
    for (std::size_t i = 0; i < kept; ++i) {
        series.append(totals[i].key);
    }
    // An "Other" already among the kept keys takes the folded ones too.
    if (folds && !series.contains(other)) {
        series.append(other);
    }
    return series;
}

QStringList yearsFrom(std::int64_t first, std::int64_t last) {
    QStringList years;
    for (std::int64_t year = first;; ++year) {
        years.append(QString::number(year));
        if (year == last) {
            return years;
        }
    }
}

QStringList domain(const std::vector<YearCell>& cells) {
    std::optional<std::int64_t> first;
    std::optional<std::int64_t> last;
    for (const YearCell& cell : cells) {
        if (cell.year) {
            first = std::min(first.value_or(*cell.year), *cell.year);
            last = std::max(last.value_or(*cell.year), *cell.year);
        }
    }
    return first ? yearsFrom(*first, *last) : QStringList();
}

std::vector<YearBreakdown::Row> rowsOf(const std::vector<YearCell>& cells, const QStringList& keys,
                                       const QStringList& series, const QString& other) {
    const QSet<QString> named(series.cbegin(), series.cend());
    std::vector<YearBreakdown::Row> rows;
    std::unordered_map<std::optional<std::int64_t>, std::size_t> rowOfYear; // undated share one
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const YearCell& cell = cells[i];
        const auto [found, isNew] = rowOfYear.try_emplace(cell.year, rows.size());
        if (isNew) {
            rows.push_back({cell.year, 0, 0, {}});
        }
        YearBreakdown::Row& row = rows[found->second];
        row.photos += cell.photos;
        row.videos += cell.videos;
        const QString& key = keys[qsizetype(i)];
        row.bySeries[named.contains(key) ? key : other] += cell.total();
    }
    std::sort(rows.begin(), rows.end(),
              [](const YearBreakdown::Row& a, const YearBreakdown::Row& b) {
                  if (!a.year || !b.year) {
                      return !a.year && b.year;
                  }
                  return *a.year > *b.year;
              });
    return rows;
}

} // namespace

YearBreakdown::YearBreakdown(std::vector<YearCell> cellList, StackBy stackMode, Level stackLevel)
    : cells(std::move(cellList)), stackBy(stackMode), level(stackLevel) {
    const SeriesKeys names(stackBy, level);
    QStringList keys;
    keys.reserve(qsizetype(cells.size()));
    for (const YearCell& cell : cells) {
        keys.append(names(cell));
    }
    series = stackBy == StackBy::families ? familySeries(cells, names)
                                          : cameraSeries(cells, keys, names.other());
    rows = rowsOf(cells, keys, series, names.other());
    yearsDomain = domain(cells);
}

std::optional<std::pair<QString, std::int64_t>> YearBreakdown::Row::mostUsed() const {
    std::optional<std::pair<QString, std::int64_t>> best;
    for (const auto& [name, count] : bySeries) {
        if (!best || count > best->second) {
            best = {name, count};
        }
    }
    return best;
}

QString YearBreakdown::yearLabel(std::optional<std::int64_t> year) {
    if (year) {
        return QString::number(*year);
    }
    //: Year row without a date
    return QCoreApplication::translate("YearBreakdown", "Unknown");
}

std::int64_t YearBreakdown::totalCount(const std::vector<YearCell>& cells) {
    std::int64_t total = 0;
    for (const YearCell& cell : cells) {
        total += cell.total();
    }
    return total;
}

QString YearBreakdown::otherSeries() {
    //: Folded series in the years chart
    return QCoreApplication::translate("YearBreakdown", "Other");
}

QString title(YearBreakdown::Level level) {
    switch (level) {
    case YearBreakdown::Level::vendors:
        //: Years chart stacking
        return QCoreApplication::translate("YearBreakdown", "Vendors");
    case YearBreakdown::Level::cameras:
        //: Years chart stacking
        return QCoreApplication::translate("YearBreakdown", "Cameras");
    case YearBreakdown::Level::lenses:
        //: Years chart stacking
        return QCoreApplication::translate("YearBreakdown", "Lenses");
    }
    return {};
}

} // namespace kestrana
