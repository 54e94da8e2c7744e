#include "model/WindowState.h"

#include "../counting/RecordBuilder.h"
#include "LibraryTestSupport.h"
#include "model/FocusedWindow.h"
#include "model/LibraryModel.h"
#include "model/SettingsStore.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace kestrana;
using namespace std::chrono;
using tarnvik::Family;

namespace {

const std::string heic = "image/heic", jpeg = "image/jpeg", mov = "video/quicktime";
const std::string nikon = "NIKON CORPORATION", d850 = "NIKON D850", l1 = "24-70mm f/2.8";
const std::string rf24 = "RF24-105mm F4 L IS USM", rf100 = "RF100-500mm F4.5-7.1 L IS USM";
const std::string wide = "iPhone 12 Pro back triple camera 4.2mm f/1.6";
const std::string tele = "iPhone 12 Pro back triple camera 6mm f/2";
const std::string front = "iPhone 12 Pro front TrueDepth camera 2.71mm f/2.2";
const std::string front8 = "iPhone 8 front camera 2.87mm f/2.2";

// Several vendors, two Canon bodies, phones with a front camera, undated pictures, a video and
// a picture without a camera.
std::vector<tarnvik::MediaRecord> library() {
    return {
        Rec(jpeg, nikon, d850).lens(l1).f35(24).date("2019:06:01 10:00:00"),
        Rec(jpeg, nikon, d850).lens(l1).f35(24).date("2019:07:01 10:00:00"),
        Rec(jpeg, nikon, d850).lens(l1).f35(70).date("2020:01:02 08:00:00"),
        Rec(jpeg, nikon, d850).lens(l1).f35(50),
        Rec(mov, nikon, d850).lens(l1).f35(24).date("2021:03:03 12:00:00"),
        Rec(jpeg, "Canon", "Canon EOS R5").lens(rf24).f35(105).date("2022:08:09 10:00:00"),
        Rec(jpeg, "Canon", "Canon EOS R5").lens(rf24).f35(24).date("2022:08:10 10:00:00"),
        Rec(jpeg, "Canon", "Canon EOS R5").lens(rf100).f35(500).date("2023:01:01 00:00:00"),
        Rec(jpeg, "Canon", "Canon EOS R6").lens(rf24).f35(35).date("2023:05:05 10:00:00"),
        Rec(heic, "Apple", "iPhone 12 Pro").lens(wide).f35(26).date("2021:05:06 10:11:12"),
        Rec(heic, "Apple", "iPhone 12 Pro").lens(wide).f35(26).date("2021:06:06 10:11:12"),
        Rec(heic, "Apple", "iPhone 12 Pro").lens(tele).f35(52).date("2022:07:01 10:00:00"),
        Rec(heic, "Apple", "iPhone 12 Pro").lens(front).f35(23).date("2021:08:08 08:08:08"),
        Rec(jpeg, "Apple", "iPhone 8").lens(front8).f35(32).date("2018:05:05 05:05:05"),
        Rec(jpeg, "samsung", "SM-G991B").focal(2.2).f35(26).date("2021:09:09 09:09:09"),
        Rec(jpeg, "samsung", "SM-G991B").focal(2.2).f35(26),
        Rec("image/png", "", ""),
    };
}

ScanFile libraryFile() {
    ScanFile file;
    file.library = ScanFile::Library{"Photos Library", "/nonexistent/Photos Library.photoslibrary",
                                     QByteArray("not a bookmark")};
    file.records = library();
    return file;
}

const system_clock::time_point exported = sys_days{2024y / May / 1} + 9h + 30min;

QStringList names(const std::vector<tarnvik::CameraSummary>& cameras) {
    QStringList list;
    for (const tarnvik::CameraSummary& camera : cameras) {
        list.append(QString::fromStdString(camera.name));
    }
    return list;
}

std::int64_t total(const std::vector<tarnvik::CameraSummary>& cameras) {
    std::int64_t sum = 0;
    for (const tarnvik::CameraSummary& camera : cameras) {
        sum += camera.total();
    }
    return sum;
}

// The test library's bookmark resolves to nothing, which the model logs.
void ignoreMissingLibrary() {
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("bookmark resolution failed"));
}

template <typename Content> const Content& as(const InspectorContent& content) {
    const Content* value = std::get_if<Content>(&content.value);
    if (!value) {
        qFatal("the inspector shows something else");
    }
    return *value;
}

} // namespace

class WindowStateTest : public QObject {
    Q_OBJECT

    testing::SettingsFolder settingsDir;
    testing::ModelFixture fixture;
    std::shared_ptr<LibraryModel> model;

private slots:
    void initTestCase() {
        testing::useSettingsIn(settingsDir.path());
        ignoreMissingLibrary();
        model = fixture.makeModel(libraryFile());
    }

    void init() { SettingsStore::shared().clear(); }

    // Every selection resolves to cameras whose lenses, families and year cells add up alike.
    void selections_data() {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QStringList>("cameras");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("title");
        const auto all = QStringList{"Nikon D850",       "iPhone 12 Pro", "Canon EOS R5",
                                     "Samsung SM-G991B", "Canon EOS R6",  "iPhone 8"};
        QTest::newRow("all cameras")
            << "__all_cameras__" << all << int(YearBreakdown::Level::vendors) << "All Cameras";
        QTest::newRow("one vendor, two bodies")
            << "vendor:Canon" << QStringList{"Canon EOS R5", "Canon EOS R6"}
            << int(YearBreakdown::Level::cameras) << "Canon";
        QTest::newRow("a phone vendor")
            << "vendor:Apple" << QStringList{"iPhone 12 Pro", "iPhone 8"}
            << int(YearBreakdown::Level::cameras) << "Apple";
        QTest::newRow("one camera") << "Nikon D850" << QStringList{"Nikon D850"}
                                    << int(YearBreakdown::Level::lenses) << "Nikon D850";
        QTest::newRow("stale camera")
            << "Leica M6" << QStringList{} << int(YearBreakdown::Level::lenses) << "Leica M6";
        QTest::newRow("stale vendor")
            << "vendor:Leica" << QStringList{} << int(YearBreakdown::Level::cameras) << "Leica";
        QTest::newRow("raw make is no vendor")
            << "vendor:NIKON CORPORATION" << QStringList{} << int(YearBreakdown::Level::cameras)
            << "NIKON CORPORATION";
    }
    void selections() {
        QFETCH(QString, selection);
        QFETCH(QStringList, cameras);
        QFETCH(int, level);
        QFETCH(QString, title);
        WindowState state(model);
        state.setSelectedCamera(selection);

        const std::vector<tarnvik::CameraSummary> selected = state.selectedCameras();
        QCOMPARE(names(selected), cameras);
        QCOMPARE(int(state.stackLevel()), level);
        QCOMPARE(state.exportHeader().selection, title);

        const std::vector<LensRow> rows = state.lensRows();
        std::size_t lenses = 0;
        for (const tarnvik::CameraSummary& camera : selected) {
            double shares = 0;
            for (const tarnvik::LensSummary& lens : camera.lenses) {
                const LensRow& row = rows.at(lenses++);
                QCOMPARE(row.camera, QString::fromStdString(camera.name));
                QCOMPARE(row.lens, lens);
                shares += row.share;
            }
            QCOMPARE(shares, 1.0);
        }
        QCOMPARE(rows.size(), lenses);

        std::int64_t families = 0;
        for (const tarnvik::FamilySummary& summary : state.familySummaries()) {
            QVERIFY(summary.count > 0);
            families += summary.count;
        }
        QCOMPARE(families, total(selected));
        const std::vector<tarnvik::YearCell> cells = state.yearCells();
        QCOMPARE(YearBreakdown::totalCount(cells), total(selected));
        for (const tarnvik::YearCell& cell : cells) {
            QVERIFY(cameras.contains(QString::fromStdString(cell.camera)));
        }
    }

    void lensRowsOfOneCamera() {
        WindowState state(model);
        state.setSelectedCamera("iPhone 12 Pro");
        const std::vector<LensRow> rows = state.lensRows();
        QCOMPARE(rows.size(), 3u);
        const QString name = QString::fromStdString(rows[0].lens.name);
        QCOMPARE(rows[0].lensDisplayName(), name);
        QCOMPARE(rows[0].share, 0.5);
        QCOMPARE(rows[0].id(), QString("iPhone 12 Pro\u001F") + "apple|back|4|1.6");
        QCOMPARE(rows[0].first(), QString("2021-05-06"));
        QCOMPARE(rows[0].copyLine(), "iPhone 12 Pro\t" + name + "\t2\t0");
        QCOMPARE(rows[1].share, 0.25);
    }

    void hiddenFrontCamerasLeaveTheSelectionEmpty() {
        WindowState state(model);
        state.setSelectedCamera("iPhone 8");
        state.setViewMode(ViewMode::families);
        state.setSelectedFamily(Family::selfie);
        QCOMPARE(names(state.selectedCameras()), QStringList{"iPhone 8"});
        SettingsStore::shared().setValue("includeFront", false);
        testing::countedAggregation(*model, WindowState::options());
        QVERIFY(state.selectedCameras().empty());
        QVERIFY(state.lensRows().empty());
        QVERIFY(state.yearCells().empty());
        QCOMPARE(as<InspectorContent::Family>(state.inspectorContent()).total, 0);
        QCOMPARE(model->cachedOptions()->includeFront, false);
    }

    void newSelectionClearsOnlyTheLens() {
        WindowState state(model);
        state.setSelectedLens("Nikon D850\u001F" + QString::fromStdString(l1));
        state.setSelectedFamily(Family::wide);
        state.setSelectedYear(2021);
        QSignalSpy lensCleared(&state, &WindowState::selectedLensChanged);
        state.setSelectedCamera("__all_cameras__"); // unchanged: keeps the lens
        QCOMPARE(lensCleared.size(), 0);
        state.setSelectedCamera("Nikon D850");
        QCOMPARE(state.selectedLens(), std::nullopt);
        QCOMPARE(lensCleared.size(), 1);
        QCOMPARE(state.selectedFamily(), Family::wide);
        QCOMPARE(state.selectedYear(), 2021);
    }

    void inspectorOfLenses() {
        WindowState state(model);
        QVERIFY(state.inspectorContent().isNone());
        const QString d850Lens = "Nikon D850\u001F" + QString::fromStdString(l1);
        state.setSelectedLens(d850Lens);
        const LensRow row = as<InspectorContent::Lens>(state.inspectorContent()).row;
        QCOMPARE(row.id(), d850Lens);
        QCOMPARE(row.pictures(), 5);
        QCOMPARE(row.copyLine(), QString("Nikon D850\t24-70mm f/2.8\t4\t1"));
        // A lens of a camera that is no longer selected describes nothing.
        state.setSelectedCamera("vendor:Canon");
        state.setSelectedLens(d850Lens);
        QCOMPARE(state.selectedLensRow(), std::nullopt);
        QVERIFY(state.inspectorContent().isNone());
        state.setViewMode(ViewMode::years);
        QVERIFY(state.inspectorContent().isNone());
    }

    void inspectorOfFamilies() {
        WindowState state(model);
        state.setViewMode(ViewMode::families);
        QVERIFY(state.inspectorContent().isNone());
        state.setSelectedFamily(Family::wide);
        const auto wideContent = as<InspectorContent::Family>(state.inspectorContent());
        QCOMPARE(wideContent.total, 16);
        QCOMPARE(wideContent.cameras, (std::vector<CameraCount>{{"Nikon D850", 3},
                                                                {"iPhone 12 Pro", 2},
                                                                {"Samsung SM-G991B", 2},
                                                                {"Canon EOS R5", 1},
                                                                {"Canon EOS R6", 1}}));
        state.setSelectedCamera("Nikon D850");
        state.setSelectedFamily(Family::superTele);
        const auto none = as<InspectorContent::Family>(state.inspectorContent());
        QVERIFY(none.cameras.empty());
        QCOMPARE(none.total, 5);
    }

    void inspectorOfYears() {
        WindowState state(model);
        state.setViewMode(ViewMode::years);
        state.setSelectedYear(-1);
        const auto undated = as<InspectorContent::Year>(state.inspectorContent());
        QCOMPARE(undated.year, std::nullopt);
        QCOMPARE(undated.cameras,
                 (std::vector<CameraCount>{{"Nikon D850", 1}, {"Samsung SM-G991B", 1}}));
        QCOMPARE(undated.families,
                 (std::vector<tarnvik::FamilySummary>{{Family::wide, 1}, {Family::normal, 1}}));
        QCOMPARE(undated.total, 16);
        state.setSelectedYear(2021);
        const auto year = as<InspectorContent::Year>(state.inspectorContent());
        QCOMPARE(year.year, 2021);
        QCOMPARE(year.cameras.front(), (CameraCount{"iPhone 12 Pro", 3}));
        QCOMPARE(year.total, 16);
    }

    void exportContextHoldsWhatTheWindowShowed() {
        WindowState state(model);
        state.setClock([] { return exported; });
        state.setSelectedCamera("vendor:Canon");
        const ExportContext lenses = state.exportContext();
        QCOMPARE(lenses.title, QString("Lenses"));
        state.setSelectedCamera("Nikon D850");
        const ExportPayload payload = lenses.make();
        QCOMPARE(payload.baseName, QString("Photos Library Canon lenses"));
        QVERIFY(payload.csv.contains("\nCanon,Canon EOS R6,RF24-105mm F4 L IS USM,1,0,100.0,"));
        QCOMPARE(payload.csv.count('\n'), 4);
        const QJsonObject json = QJsonDocument::fromJson(payload.json).object();
        QCOMPARE(json["source"].toString(), QString("files"));
        QCOMPARE(json["exported"].toString(), QString("2024-05-01T09:30:00Z"));
        QCOMPARE(lenses.make().json, payload.json);

        state.setViewMode(ViewMode::families);
        QCOMPARE(state.exportContext().title, QString("Families"));
        QCOMPARE(state.exportContext().make().csv,
                 QString("family,range_35mm,pictures,share_percent\n"
                         "Wide,21 to 35 mm,3,60.0\n"
                         "Normal,36 to 69 mm,1,20.0\n"
                         "Tele,70 to 199 mm,1,20.0\n"));
    }

    void yearsExportReadsTheStoredStacking() {
        WindowState state(model);
        state.setViewMode(ViewMode::years);
        QCOMPARE(state.exportContext().title, QString("Years"));
        const auto stackedBy = [&] {
            return QJsonDocument::fromJson(state.exportContext().make().json)["stackedBy"]
                .toString();
        };
        QCOMPARE(stackedBy(), QString("vendors"));
        SettingsStore::shared().setValue("yearsStackBy", "families");
        QCOMPARE(stackedBy(), QString("families"));
        SettingsStore::shared().setValue("yearsStackBy", "Families");
        state.setSelectedCamera("Nikon D850");
        QCOMPARE(stackedBy(), QString("lenses"));
        QCOMPARE(state.exportContext().make().csv,
                 QString("year,pictures,videos,share_percent,24-70mm f/2.8\n"
                         "Unknown,1,0,20.0,1\n"
                         "2021,1,1,20.0,1\n"
                         "2020,1,0,20.0,1\n"
                         "2019,2,0,40.0,2\n"));
    }

    void scanSourceOfTheHeader() {
        ScanFile file = libraryFile();
        file.scan = ScanFile::Scan{system_clock::now(), 1.5, "photosDatabase"};
        ignoreMissingLibrary();
        WindowState scanned(fixture.makeModel(file));
        QCOMPARE(scanned.exportHeader(),
                 (Export::Header{"Photos Library", "photosDatabase", "All Cameras"}));
        WindowState empty(fixture.makeModel());
        QCOMPARE(empty.exportHeader(), (Export::Header{"", "files", "All Cameras"}));
        QVERIFY(empty.selectedCameras().empty());
        QCOMPARE(empty.stackLevel(), YearBreakdown::Level::vendors);
        for (ViewMode mode : {ViewMode::lenses, ViewMode::families, ViewMode::years}) {
            empty.setViewMode(mode);
            QVERIFY(empty.inspectorContent().isNone());
        }
    }

    void stateIsSavedWithTheWindow() {
        QVariantMap settings;
        WindowState state(model);
        state.restoreState(settings);
        QCOMPARE(state.selectedCamera(), QString("__all_cameras__"));
        QCOMPARE(state.viewMode(), ViewMode::lenses);
        QCOMPARE(state.showInspector(), false);

        state.setSelectedCamera("vendor:Canon");
        state.setViewMode(ViewMode::years);
        state.setShowInspector(true);
        state.saveState(settings);
        QCOMPARE(settings.value("viewMode").toString(), QString("years"));
        WindowState restored(model);
        restored.restoreState(settings);
        QCOMPARE(restored.selectedCamera(), QString("vendor:Canon"));
        QCOMPARE(restored.viewMode(), ViewMode::years);
        QCOMPARE(restored.showInspector(), true);

        settings.insert("viewMode", "Years");
        restored.restoreState(settings);
        QCOMPARE(restored.viewMode(), ViewMode::lenses);
    }

    void windowContextReachesItsWindow() {
        auto state = std::make_unique<WindowState>(model);
        const WindowContext context = state->windowContext();
        QCOMPARE(context.model, model);
        context.viewMode.set(ViewMode::families);
        context.showInspector.set(true);
        QCOMPARE(state->viewMode(), ViewMode::families);
        QCOMPARE(context.viewMode.get(), ViewMode::families);
        QVERIFY(context.showInspector.get());
        state.reset();
        context.viewMode.set(ViewMode::years); // a closed window: nothing happens
        QCOMPARE(context.viewMode.get(), ViewMode::lenses);
        QVERIFY(!context.showInspector.get());
    }

    void focusedWindowFollowsTheFocus() {
        FocusedWindow focused;
        QVERIFY(!focused.window() && !focused.exportContext());
        WindowState first(model);
        auto second = std::make_unique<WindowState>(fixture.makeModel());
        QWindow firstWindow, secondWindow, helpWindow;
        focused.add(&first, &firstWindow);
        focused.add(second.get(), &secondWindow);
        QSignalSpy changes(&focused, &FocusedWindow::activeChanged);

        const auto activate = [](QWindow& window) {
            window.show();
            window.requestActivate();
            return QTest::qWaitForWindowActive(&window);
        };
        QVERIFY(activate(firstWindow));
        QCOMPARE(focused.active(), &first);
        QCOMPARE(focused.window()->model, model);
        first.setViewMode(ViewMode::years);
        QCOMPARE(focused.exportContext()->title, QString("Years"));

        QVERIFY(activate(secondWindow));
        QCOMPARE(focused.active(), second.get());
        focused.window()->viewMode.set(ViewMode::families); // the front window only
        QCOMPARE(second->viewMode(), ViewMode::families);
        QCOMPARE(first.viewMode(), ViewMode::years);

        QVERIFY(activate(helpWindow));
        QCOMPARE(focused.active(), nullptr);
        QVERIFY(!focused.window() && !focused.exportContext());

        QWindow dialog;
        dialog.setTransientParent(&secondWindow);
        QVERIFY(activate(dialog));
        QCOMPARE(focused.active(), second.get());
        second.reset(); // its window closed
        QCOMPARE(focused.active(), nullptr);
        QCOMPARE(changes.size(), 5);

        focused.setActive(&first);
        QCOMPARE(focused.active(), &first);
        focused.remove(&first);
        QCOMPARE(focused.active(), nullptr);
        focused.setActive(&first); // not registered any more
        QCOMPARE(focused.active(), nullptr);
    }
};

QTEST_MAIN(WindowStateTest)
#include "WindowStateTest.moc"
