#include "model/Export.h"

#include "ExportGoldens.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTranslator>

using namespace kestrana;
using namespace std::chrono;
using tarnvik::Family;
using tarnvik::LensSummary;

namespace {

const system_clock::time_point exported = sys_days{2024y / May / 1} + 9h + 30min;
const Export::Header allCameras{"Photos Library", "files", "All Cameras"};

LensRow lensRow(QString camera, QString make, std::string name, std::int64_t photos,
                std::int64_t videos, double share, tarnvik::RawStringCounts raw,
                tarnvik::FamilyCounts families, std::string first = "", std::string last = "") {
    LensSummary lens("id of " + name, name);
    lens.photos = photos;
    lens.videos = videos;
    lens.rawStrings = std::move(raw);
    lens.familyCounts = std::move(families);
    lens.firstDate = std::move(first);
    lens.lastDate = std::move(last);
    return {std::move(camera), std::move(make), std::move(lens), share};
}

std::vector<tarnvik::YearCell> yearCells() {
    return {{2021, "EOS R5", "Canon", "rf", "RF24-105mm", Family::wide, 3, 1},
            {2022, "EOS R5", "Canon", "rf", "RF24-105mm", Family::tele, 2, 0},
            {std::nullopt, "iPhone 12 Pro", "Apple", "w", "Wide 26 mm", Family::wide, 1, 0},
            {2022, "iPhone 12 Pro", "Apple", "w", "Wide 26 mm", Family::wide, 4, 0}};
}

// Translates the few texts that the exports localize, to French.
class FrenchTranslator final : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        static const QHash<QString, QString> texts{
            {"Selection/All Cameras", "Tous les appareils"},
            {"YearBreakdown/Vendors", "Fabricants"},
            {"YearBreakdown/Unknown", "Inconnue"},
            {"DisplayNames/Wide", "Grand-angle"},
        };
        return texts.value(QLatin1StringView(context) + '/' + QLatin1StringView(source));
    }
};

} // namespace

class ExportTest : public QObject {
    Q_OBJECT

private slots:
    void csvCells_data() {
        QTest::addColumn<Export::Table>("table");
        QTest::addColumn<QString>("csv");
        QTest::newRow("bare cells") << Export::Table{{"a", "", "b c"}} << "a,,b c\n";
        QTest::newRow("comma") << Export::Table{{"Canon, Inc.", "x"}} << "\"Canon, Inc.\",x\n";
        QTest::newRow("quote doubled")
            << Export::Table{{"12\" lens"}, {"\"q\""}} << "\"12\"\" lens\"\n\"\"\"q\"\"\"\n";
        QTest::newRow("line feed") << Export::Table{{"a\nb"}} << "\"a\nb\"\n";
        QTest::newRow("carriage return and line feed")
            << Export::Table{{"a\r\nb"}} << "\"a\r\nb\"\n";
        QTest::newRow("bare carriage return") << Export::Table{{"a\rb"}} << "\"a\rb\"\n";
        QTest::newRow("header only") << Export::Table{{"year", "pictures"}} << "year,pictures\n";
        QTest::newRow("no rows") << Export::Table{} << "";
    }
    void csvCells() {
        QFETCH(Export::Table, table);
        QFETCH(QString, csv);
        QCOMPARE(Export::csvText(table), csv);
    }

    void percentCells() {
        const std::pair<double, QString> cases[] = {
            {0.375, "37.5"},   {0.25, "25.0"},    {0, "0.0"},      {1, "100.0"},
            {1.0 / 3, "33.3"}, {2.0 / 3, "66.7"}, {0.0625, "6.2"}, // an exact tie goes to the even
                                                                   // digit, as printf
        };
        for (const auto& [fraction, cell] : cases) {
            QCOMPARE(Export::percentCell(fraction), cell);
        }
    }

    void lensesExportGolden() {
        const std::vector<LensRow> rows{
            lensRow("Canon EOS R5", "Canon", "RF24-105mm F4 L IS USM", 10, 2, 0.25,
                    {{"RF24-105mm F4 L IS USM", 11}, {"RF24-105mm F4L", 1}},
                    {{Family::wide, 7}, {Family::tele, 5}}, "2022:08:09 10:00:00",
                    "2023:01:02 03:04:05"),
            lensRow("iPhone 12 Pro", "Apple", "Wide 26 mm f/1.6 (4.2 mm)", 3, 0, 0.375,
                    {{"iPhone 12 Pro back triple camera 4.2mm f/1.6", 3}}, {{Family::wide, 3}}),
            lensRow("Sigma \"fp\", L", "Sigma", "No lens data", 1, 0, 1, {{"No lens data", 1}},
                    {{Family::unknown, 1}}, "2020:01:0"),
        };
        const ExportPayload payload = Export::lensesExport(rows, allCameras, exported);
        QCOMPARE(payload.baseName, QString("Photos Library lenses"));
        QCOMPARE(payload.csv,
                 QString("vendor,camera,lens,pictures,videos,share_percent,first,last,"
                         "ultraWide,wide,normal,tele,superTele,selfie,unknown\n"
                         "Canon,Canon EOS R5,RF24-105mm F4 L IS USM,10,2,25.0,2022-08-09,"
                         "2023-01-02,0,7,0,5,0,0,0\n"
                         "Apple,iPhone 12 Pro,Wide 26 mm f/1.6 (4.2 mm),3,0,37.5,,,0,3,0,0,0,0,0\n"
                         "Sigma,\"Sigma \"\"fp\"\", L\",No lens data,1,0,100.0,,,0,0,0,0,0,0,1\n"));
        QCOMPARE(payload.json, QByteArray(lensesJson));
    }

    void familiesExportGolden() {
        const ExportPayload payload = Export::familiesExport(
            {{Family::wide, 30}, {Family::tele, 10}}, {"", "photosDatabase", "Canon"}, exported);
        QCOMPARE(payload.baseName, QString("Canon families"));
        QCOMPARE(payload.csv, QString("family,range_35mm,pictures,share_percent\n"
                                      "Wide,21 to 35 mm,30,75.0\n"
                                      "Tele,70 to 199 mm,10,25.0\n"));
        QCOMPARE(payload.json, QByteArray(familiesJson));
    }

    void yearsExportGolden() {
        const YearBreakdown breakdown(yearCells(), YearBreakdown::StackBy::cameras,
                                      YearBreakdown::Level::vendors);
        const ExportPayload payload = Export::yearsExport(breakdown, allCameras, exported);
        QCOMPARE(payload.baseName, QString("Photos Library years"));
        QCOMPARE(payload.csv, QString("year,pictures,videos,share_percent,Canon,Apple\n"
                                      "Unknown,1,0,9.1,0,1\n"
                                      "2022,6,0,54.5,2,4\n"
                                      "2021,4,1,36.4,4,0\n"));
        QCOMPARE(payload.json, QByteArray(yearsJson));
    }

    void stackedByNamesTheStacking_data() {
        QTest::addColumn<int>("stackBy");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("stackedBy");
        using S = YearBreakdown::StackBy;
        using L = YearBreakdown::Level;
        QTest::newRow("vendors") << int(S::cameras) << int(L::vendors) << "vendors";
        QTest::newRow("cameras") << int(S::cameras) << int(L::cameras) << "cameras";
        QTest::newRow("lenses") << int(S::cameras) << int(L::lenses) << "lenses";
        QTest::newRow("families at any level") << int(S::families) << int(L::vendors) << "families";
    }
    void stackedByNamesTheStacking() {
        QFETCH(int, stackBy);
        QFETCH(int, level);
        QFETCH(QString, stackedBy);
        const YearBreakdown breakdown(yearCells(), YearBreakdown::StackBy(stackBy),
                                      YearBreakdown::Level(level));
        const QJsonObject json =
            QJsonDocument::fromJson(Export::yearsExport(breakdown, allCameras, exported).json)
                .object();
        QCOMPARE(json["stackedBy"].toString(), stackedBy);
        // One series key per CSV series column.
        QCOMPARE(json["rows"][0]["series"].toObject().keys().size(), breakdown.series.size());
    }

    void neverScannedDocument() {
        const ExportPayload payload =
            Export::lensesExport({}, {"", "files", "All Cameras"}, exported);
        QCOMPARE(payload.baseName, QString("lenses"));
        QCOMPARE(payload.csv.count('\n'), 1);
        const QJsonObject json = QJsonDocument::fromJson(payload.json).object();
        QCOMPARE(json["rows"].toArray().size(), 0);
        QCOMPARE(json["source"].toString(), QString("files"));
    }

    void localizedTextsFollowTheLanguage() {
        FrenchTranslator french;
        QCoreApplication::installTranslator(&french);
        const Export::Header header{"Photos", "files", "Tous les appareils"};
        const ExportPayload years =
            Export::yearsExport(YearBreakdown(yearCells(), YearBreakdown::StackBy::cameras,
                                              YearBreakdown::Level::vendors),
                                header, exported);
        const ExportPayload lenses = Export::lensesExport(
            {lensRow("iPhone", "Apple", "Wide 26 mm", 1, 0, 1, {}, {{Family::wide, 1}})}, header,
            exported);
        const ExportPayload families =
            Export::familiesExport({{Family::wide, 1}}, header, exported);
        QCoreApplication::removeTranslator(&french);

        QCOMPARE(years.baseName, QString("Photos years"));
        QVERIFY(years.csv.contains("\nInconnue,1,0,9.1,0,1\n"));
        QCOMPARE(QJsonDocument::fromJson(years.json)["stackedBy"].toString(),
                 QString("fabricants"));
        QVERIFY(lenses.csv.contains(",Grand-angle 26 mm,"));
        // Family names and ranges stay English.
        QVERIFY(families.csv.endsWith("\nWide,21 to 35 mm,1,100.0\n"));
        QCOMPARE(QJsonDocument::fromJson(families.json)["rows"][0]["name"].toString(),
                 QString("Wide"));
    }
};

QTEST_GUILESS_MAIN(ExportTest)
#include "ExportTest.moc"
