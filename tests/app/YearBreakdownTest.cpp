#include "model/YearBreakdown.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrana;
using tarnvik::Family;
using tarnvik::YearCell;
using StackBy = YearBreakdown::StackBy;
using Level = YearBreakdown::Level;
using Counts = std::map<QString, std::int64_t>;

namespace {

YearCell cell(std::optional<std::int64_t> year, std::string camera, std::int64_t photos,
              std::int64_t videos = 0, std::string make = "Canon", Family family = Family::wide,
              std::string lensName = "RF24-105mm") {
    return {year, std::move(camera), std::move(make), lensName, lensName, family, photos, videos};
}

// Nine cameras of one make, totals 90 down to 10 in 2020, and the two smallest again in 2021.
std::vector<YearCell> nineCameras() {
    std::vector<YearCell> cells;
    for (int i = 1; i <= 9; ++i) {
        cells.push_back(cell(2020, "camera " + std::to_string(i), (10 - i) * 10));
    }
    cells.push_back(cell(2021, "camera 8", 3));
    cells.push_back(cell(2021, "camera 9", 4, 1));
    return cells;
}

// Nine vendors of 99 down to 91 pictures; the second has no make.
std::vector<YearCell> vendorsWithoutMake() {
    std::vector<YearCell> cells;
    for (int i = 1; i <= 9; ++i) {
        cells.push_back(cell(2020, "c" + std::to_string(i), 100 - i, 0,
                             i == 2 ? "" : "vendor " + std::to_string(i)));
    }
    return cells;
}

// What holds for every breakdown: rows count only named series, add up to their totals and
// to the cells' total; series are distinct.
void checkInvariants(const YearBreakdown& breakdown) {
    std::int64_t sum = 0;
    for (const YearBreakdown::Row& row : breakdown.rows) {
        std::int64_t rowSum = 0;
        for (const auto& [name, count] : row.bySeries) {
            QVERIFY2(breakdown.series.contains(name), qPrintable(name));
            rowSum += count;
        }
        QCOMPARE(rowSum, row.photos + row.videos);
        sum += rowSum;
    }
    QCOMPARE(sum, YearBreakdown::totalCount(breakdown.cells));
    QCOMPARE(QSet<QString>(breakdown.series.begin(), breakdown.series.end()).size(),
             breakdown.series.size());
}

} // namespace

class YearBreakdownTest : public QObject {
    Q_OBJECT

private slots:
    void series_data() {
        QTest::addColumn<std::vector<YearCell>>("cells");
        QTest::addColumn<int>("stackBy");
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("series");

        const auto cameras = int(StackBy::cameras);
        QTest::newRow("no cells") << std::vector<YearCell>{} << cameras << int(Level::vendors)
                                  << QStringList{};
        QTest::newRow("equal totals in text order, upper case first")
            << std::vector<YearCell>{cell(2020, "a", 2, 0, "apple"), cell(2020, "n", 2, 0, "Nikon"),
                                     cell(2020, "c", 1, 1, "Canon"), cell(2021, "z", 5, 0, "Zeiss")}
            << cameras << int(Level::vendors) << QStringList{"Zeiss", "Canon", "Nikon", "apple"};
        std::vector<YearCell> eight = nineCameras();
        eight.erase(eight.begin() + 8, eight.end());
        QTest::newRow("eight keys, none folded")
            << eight << cameras << int(Level::cameras)
            << QStringList{"camera 1", "camera 2", "camera 3", "camera 4",
                           "camera 5", "camera 6", "camera 7", "camera 8"};
        QTest::newRow("nine keys, two folded")
            << nineCameras() << cameras << int(Level::cameras)
            << QStringList{"camera 1", "camera 2", "camera 3", "camera 4",
                           "camera 5", "camera 6", "camera 7", "Other"};
        QTest::newRow("no make ranked among the seven takes the folded vendors")
            << vendorsWithoutMake() << cameras << int(Level::vendors)
            << QStringList{"vendor 1", "Other",    "vendor 3", "vendor 4",
                           "vendor 5", "vendor 6", "vendor 7"};
        QTest::newRow("lenses of one name form one series")
            << std::vector<YearCell>{{2020, "R5", "Canon", "id-1", "50mm", Family::normal, 1, 0},
                                     {2020, "R5", "Canon", "id-2", "50mm", Family::normal, 2, 0},
                                     {2021, "R5", "Canon", "id-3", "Caf\u00e9", Family::wide, 1, 0},
                                     {2021, "R5", "Canon", "id-4", "Cafe\u0301", Family::wide, 1,
                                      0}}
            << cameras << int(Level::lenses) << QStringList{"50mm", "Caf\u00e9"};
        QTest::newRow("families in family order, never folded")
            << std::vector<YearCell>{cell(2020, "R5", 9, 0, "Canon", Family::tele),
                                     cell(2021, "R5", 1, 0, "Canon", Family::ultraWide)}
            << int(StackBy::families) << int(Level::lenses) << QStringList{"Ultra Wide", "Tele"};
    }

    void series() {
        QFETCH(std::vector<YearCell>, cells);
        QFETCH(int, stackBy);
        QFETCH(int, level);
        QFETCH(QStringList, series);
        const YearBreakdown breakdown(cells, StackBy(stackBy), Level(level));
        QCOMPARE(breakdown.series, series);
        QCOMPARE(breakdown.cells, cells);
        checkInvariants(breakdown);
    }

    void foldedSeriesAddUpPerYear() {
        const YearBreakdown breakdown(nineCameras(), StackBy::cameras, Level::cameras);
        QCOMPARE(breakdown.rows.size(), 2u);
        QCOMPARE(breakdown.rows[0].year, std::optional<std::int64_t>(2021));
        QCOMPARE(breakdown.rows[0].bySeries, (Counts{{"Other", 8}}));
        QCOMPARE(breakdown.rows[1].bySeries.at("Other"), 20 + 10);
        QCOMPARE(breakdown.rows[1].bySeries.at("camera 1"), 90);

        const YearBreakdown byVendor(vendorsWithoutMake(), StackBy::cameras, Level::vendors);
        QCOMPARE(byVendor.rows[0].bySeries.at("Other"), 98 + 92 + 91);
    }

    void rowsAndYearsDomain() {
        const YearBreakdown breakdown({cell(2019, "R5", 1), cell(std::nullopt, "R5", 2, 1),
                                       cell(2023, "R6", 4), cell(2019, "R6", 0),
                                       cell(std::nullopt, "R6", 3)},
                                      StackBy::cameras, Level::cameras);
        QCOMPARE(breakdown.yearsDomain, (QStringList{"2019", "2020", "2021", "2022", "2023"}));
        QCOMPARE(breakdown.rows.size(), 3u);
        const YearBreakdown::Row& undated = breakdown.rows[0];
        QCOMPARE(undated.year, std::nullopt);
        QCOMPARE(undated.id(), -1);
        QCOMPARE(undated.photos, 5);
        QCOMPARE(undated.videos, 1);
        QCOMPARE(undated.bySeries, (Counts{{"R5", 3}, {"R6", 3}}));
        QCOMPARE(breakdown.rows[1].id(), 2023);
        // A cell of nothing still makes its year's row and its series entry.
        QCOMPARE(breakdown.rows[2].bySeries, (Counts{{"R5", 1}, {"R6", 0}}));
        checkInvariants(breakdown);
    }

    void onlyUndatedCells() {
        const YearBreakdown breakdown({cell(std::nullopt, "R5", 1)}, StackBy::families,
                                      Level::vendors);
        QCOMPARE(breakdown.rows.size(), 1u);
        QCOMPARE(YearBreakdown::yearLabel(breakdown.rows[0].year), QString("Unknown"));
        QCOMPARE(YearBreakdown::yearLabel(2024), QString("2024"));
        QVERIFY(breakdown.yearsDomain.isEmpty());
    }

    void mostUsed() {
        YearBreakdown::Row row;
        QCOMPARE(row.mostUsed(), std::nullopt);
        row.bySeries = {{"Canon", 3}, {"Nikon", 5}, {"Sony", 5}, {"Apple", 1}};
        QCOMPARE(row.mostUsed(), (std::pair<QString, std::int64_t>("Nikon", 5)));
    }

    void titlesAndStoredStacking_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing") << QVariant() << int(StackBy::cameras);
        QTest::newRow("families") << QVariant("families") << int(StackBy::families);
        QTest::newRow("Families") << QVariant("Families") << int(StackBy::cameras);
    }
    void titlesAndStoredStacking() {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        QTemporaryDir dir;
        QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
        if (stored.isValid()) {
            settings.setValue("yearsStackBy", stored);
        }
        QCOMPARE(int(readChoice<StackBy>(settings)), expected);
        QCOMPARE(title(Level::vendors), QString("Vendors"));
        QCOMPARE(title(Level::lenses), QString("Lenses"));
    }
};

QTEST_GUILESS_MAIN(YearBreakdownTest)
#include "YearBreakdownTest.moc"
