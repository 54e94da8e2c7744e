#include "views/ContentView.h"

#include "../counting/RecordBuilder.h"
#include "FamiliesView.h"
#include "LensTableModel.h"
#include "LensTableView.h"
#include "LibraryTestSupport.h"
#include "ViewTestSupport.h"
#include "YearsView.h"
#include "model/AppearanceSetting.h"
#include "model/LibraryModel.h"
#include "model/SettingsStore.h"
#include "model/ViewMode.h"
#include "model/WindowState.h"
#include "views/InspectorView.h"
#include "views/NoticeBanner.h"
#include "views/PlaceholderView.h"
#include "views/RedrawTrigger.h"
#include "views/SelectionTable.h"
#include "views/SidebarView.h"
#include "views/StatusBarView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace kestrana;
using namespace std::chrono;

Q_DECLARE_METATYPE(kestrana::ViewMode)
Q_DECLARE_METATYPE(kestrana::AppearanceSetting)

namespace {

const system_clock::time_point now = sys_days{2024y / June / 15} + 12h;

// 1,234 pictures of two cameras with five lenses between them.
std::vector<tarnvik::MediaRecord> twoCameras() {
    std::vector<tarnvik::MediaRecord> records;
    for (const auto& [count, make, model, lens] :
         {std::tuple{600, "Canon", "Canon EOS R5", "RF24-105mm F4 L IS USM"},
          {300, "Canon", "Canon EOS R5", "RF50mm F1.8 STM"},
          {100, "Canon", "Canon EOS R5", "RF100-500mm F4.5-7.1 L IS USM"},
          {200, "NIKON CORPORATION", "NIKON D850", "24-70mm f/2.8"},
          {34, "NIKON CORPORATION", "NIKON D850", "70-200mm f/2.8"}}) {
        const auto lensRecords = testing::copies(Rec("image/jpeg", make, model).lens(lens), count);
        records.insert(records.end(), lensRecords.begin(), lensRecords.end());
    }
    return records;
}

// A saved scan, without a library unless the test adds one.
ScanFile savedScan(std::vector<tarnvik::MediaRecord> records, const QString& source,
                   system_clock::duration age) {
    ScanFile file;
    file.scan = ScanFile::Scan{now - age, 12.5, source};
    file.records = std::move(records);
    return file;
}

// Names and counts as real libraries hold them: long camera and lens names, thousands of
// pictures over a decade, videos, a camera whose name holds a "/".
std::vector<tarnvik::MediaRecord> realNames() {
    std::vector<tarnvik::MediaRecord> records;
    for (const auto& [count, make, model, lens, f35] :
         {std::tuple{3412, "Canon", "Canon EOS 5D Mark IV", "EF24-70mm f/2.8L II USM", 35},
          {1280, "Canon", "Canon EOS 5D Mark IV", "EF100-400mm f/4.5-5.6L IS II USM", 300},
          {2210, "NIKON CORPORATION", "NIKON Z 6_2", "NIKKOR Z 24-120mm f/4 S", 70},
          {980, "samsung", "SM-G960F/DS", "", 26},
          {45210, "Apple", "iPhone 13 Pro", "iPhone 13 Pro back triple camera 5.7mm f/1.5", 26}}) {
        for (int i = 0; i < count; ++i) {
            const std::string year = std::to_string(2014 + i % 11);
            records.push_back(Rec(i % 50 ? "image/jpeg" : "video/quicktime", make, model)
                                  .lens(lens)
                                  .f35(f35)
                                  .date(year + ":0" + std::to_string(1 + i % 9) + ":12 10:00:00"));
        }
    }
    return records;
}

template <typename View> bool shows(const ContentView& view) {
    return dynamic_cast<View*>(view.mainWidget()) != nullptr;
}

QString placeholderTitle(const ContentView& view) {
    const auto* placeholder = qobject_cast<PlaceholderView*>(view.mainWidget());
    return placeholder ? placeholder->title() : QString();
}

QToolButton* toolButton(const QToolBar& toolBar, const QString& text) {
    for (QToolButton* button : toolBar.findChildren<QToolButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    qFatal("no tool button %s", qPrintable(text));
}

} // namespace

class ContentViewTest : public QObject {
    Q_OBJECT

    testing::SettingsFolder settingsDir;
    testing::ModelFixture fixture;

    std::unique_ptr<ContentView> makeView(ScanFile file = {}) {
        auto view = std::make_unique<ContentView>(fixture.makeModel(std::move(file)));
        view->setClock([] { return now; });
        return view;
    }

private slots:
    void initTestCase() { testing::prepareViewTests(settingsDir.path()); }

    void init() { SettingsStore::shared().clear(); }

    // At the window's default size every value of each view's table is readable: no column
    // behind a scroll bar, no text cut short, the numbers apart from the next column's text. The
    // lens table has the inspector closed (its columns' minimums do not fit beside both
    // columns), the others have it open.
    void tablesFitAtTheDefaultSize_data() {
        QTest::addColumn<ViewMode>("mode");
        QTest::addColumn<bool>("inspector");
        QTest::newRow("lenses") << ViewMode::lenses << false;
        QTest::newRow("families") << ViewMode::families << true;
        QTest::newRow("years") << ViewMode::years << true;
    }

    void tablesFitAtTheDefaultSize() {
        QFETCH(ViewMode, mode);
        QFETCH(bool, inspector);
        testing::ShownWindow window(testing::modelOf(realNames()));
        window.content()->state()->setShowInspector(inspector);
        window.content()->state()->setViewMode(mode);
        auto* table = window.content()->mainWidget()->findChild<SelectionTable*>();
        QVERIFY(table);
        QTRY_VERIFY(table->isVisible() && table->model()->rowCount() > 0);
        QApplication::processEvents();

        const QHeaderView* header = table->horizontalHeader();
        QVERIFY(header->length() <= table->viewport()->width());
        const int styleMargin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
        const QFontMetrics metrics = table->fontMetrics();
        for (int column = 0; column < header->count(); ++column) {
            const bool icon = table->model()->index(0, column).data(Qt::DecorationRole).isValid();
            const int room = header->sectionSize(column) -
                             2 * (SelectionTable::cellMargin + styleMargin) -
                             (icon ? table->iconSize().width() + 2 * styleMargin : 0);
            for (int row = 0; row < table->model()->rowCount(); ++row) {
                const QString text = table->model()->index(row, column).data().toString();
                QVERIFY2(metrics.horizontalAdvance(text) <= room, qPrintable(text));
            }
        }
    }

    // The context menu of each view's table copies the clicked row, and an empty place nothing.
    void contextMenuCopiesTheClickedRow_data() {
        QTest::addColumn<ViewMode>("mode");
        QTest::addColumn<QString>("copied");
        QTest::newRow("lenses") << ViewMode::lenses
                                << "Canon EOS R5\tRF24-105mm F4 L IS USM\t600\t0";
        QTest::newRow("families") << ViewMode::families << "Unknown\t1234";
        QTest::newRow("years") << ViewMode::years << "Unknown\t1234\t0";
    }

    void contextMenuCopiesTheClickedRow() {
        QFETCH(ViewMode, mode);
        QFETCH(QString, copied);
        testing::ShownWindow window(testing::modelOf(twoCameras()));
        window.content()->state()->setViewMode(mode);
        auto* table = window.content()->mainWidget()->findChild<SelectionTable*>();
        QTRY_VERIFY(table->isVisible() && table->model()->rowCount() > 0);
        const auto copyAt = [table](const QPoint& position) {
            std::unique_ptr<QMenu> menu(table->makeContextMenu(position));
            QCOMPARE(menu->actions().size(), 1);
            QCOMPARE(menu->actions().first()->text(), "Copy");
            menu->actions().first()->trigger();
        };
        copyAt(table->visualRect(table->model()->index(0, 0)).center());
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        copyAt(QPoint(4, table->viewport()->height() - 4));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    void newDocumentOffersToChooseALibrary() {
        const auto view = makeView();
        QCOMPARE(view->mainArea(), ContentView::MainArea::noLibrary);
        QCOMPARE(placeholderTitle(*view), "No Library");
        QCOMPARE(view->statusBar()->text(), "No library chosen");
        QVERIFY(!view->rescanAction()->isEnabled());
        QCOMPARE(view->windowSubtitle(), QString());
        QVERIFY(view->banner()->isHidden());

        // Return presses the placeholder's button, which runs the open panel.
        const auto* placeholder = qobject_cast<PlaceholderView*>(view->mainWidget());
        QCOMPARE(placeholder->actionButton()->text(), "Choose Library…");
        QVERIFY(placeholder->actionButton()->isDefault());
        view->show();
        QApplication::setActiveWindow(view.get());
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QTest::keyClick(view.get(), Qt::Key_Return);
        QCOMPARE(fixture.panels->openRequests.size(), std::size_t(1));
        fixture.panels->openRequests.clear();

        // Once records are shown, Return is no longer the placeholder's.
        const auto withRecords = makeView(savedScan(twoCameras(), "files", 1h));
        withRecords->show();
        QApplication::setActiveWindow(withRecords.get());
        QVERIFY(QTest::qWaitForWindowActive(withRecords.get()));
        QTest::keyClick(withRecords.get(), Qt::Key_Return);
        QVERIFY(fixture.panels->openRequests.empty());
    }

    // A saved scan whose library is gone stays readable, with a notice and no Rescan.
    void savedScanWithoutItsLibrary() {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("bookmark resolution failed"));
        ScanFile file = savedScan(twoCameras(), "files", 48h);
        file.library = ScanFile::Library{"Photos Library", "/nonexistent/Photos Library",
                                         QByteArray("not a bookmark")};
        const auto view = makeView(file);
        QVERIFY(shows<LensTableView>(*view));
        QVERIFY(!view->banner()->isHidden());
        QCOMPARE(view->banner()->text(), *view->state()->library()->savedScanNotice());
        QVERIFY(view->banner()->text().contains("Photos Library"));
        QVERIFY(!view->rescanAction()->isEnabled());
        QVERIFY(view->statusText().endsWith("  ·  from files 2 days ago"));
        QCOMPARE(view->windowSubtitle(), "Photos Library");
    }

    void statusTextOfAScan_data() {
        QTest::addColumn<std::vector<tarnvik::MediaRecord>>("records");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("status");
        QTest::newRow("files") << twoCameras() << "files"
                               << "1,234 pictures  ·  2 cameras  ·  5 lenses  ·  from files 3 "
                                  "hours ago";
        // Any source but the database counts as files.
        QTest::newRow("unknown source") << twoCameras() << "elsewhere"
                                        << "1,234 pictures  ·  2 cameras  ·  5 lenses  ·  from "
                                           "files 3 hours ago";
        std::vector<tarnvik::MediaRecord> live;
        for (const std::string id : {"A", "B", "C"}) {
            live.push_back(Rec("image/heic", "Apple", "iPhone 12").lens("Back").f35(26).id(id));
            live.push_back(Rec("video/quicktime", "Apple", "iPhone 12").lens("Back").id(id));
        }
        QTest::newRow("live photo clips")
            << live << "photosDatabase"
            << "3 pictures  ·  1 cameras  ·  1 lenses  ·  3 Live Photo clips skipped  ·  from "
               "Photos database 3 hours ago";
        QTest::newRow("nothing counted")
            << std::vector<tarnvik::MediaRecord>{} << "files"
            << "0 pictures  ·  0 cameras  ·  0 lenses  ·  from files 3 hours ago";
    }

    void statusTextOfAScan() {
        QFETCH(std::vector<tarnvik::MediaRecord>, records);
        QFETCH(QString, source);
        QFETCH(QString, status);
        const auto view = makeView(savedScan(records, source, 3h));
        QCOMPARE(view->statusBar()->text(), status);
    }

    // The first scan shows its phase, then its count of files; the views come back after it.
    void firstScanOfALibrary() {
        const QString folder = testing::makeFolder(fixture.path("first"), {"a.jpg", "b.jpg"});
        const auto view = makeView(testing::fileWithLibrary(folder));
        QCOMPARE(view->statusText(), "Not scanned yet");
        QVERIFY(view->rescanAction()->isEnabled());
        QVERIFY(shows<LensTableView>(*view));

        LibraryModel& model = *view->state()->library();
        QStringList texts;
        connect(&model, &LibraryModel::progressChanged, this,
                [&] { texts.append(view->statusBar()->text()); });
        model.rescan();
        QCOMPARE(view->mainArea(), ContentView::MainArea::scanning);
        QCOMPARE(placeholderTitle(*view), "Scanning…");
        QCOMPARE(qobject_cast<PlaceholderView*>(view->mainWidget())->description(),
                 "Listing files…");
        QVERIFY(!view->rescanAction()->isEnabled());
        QVERIFY(testing::waitForScan(model));
        QVERIFY2(texts.contains("Scanning… 0 of 2 files"), qPrintable(texts.join('\n')));
        QVERIFY(view->rescanAction()->isEnabled());
        QVERIFY(shows<LensTableView>(*view));
        QVERIFY(view->statusText().startsWith("0 pictures"));
    }

    // The steps of a scan's count that reach the window in one turn of the event loop are drawn
    // once, at the next; a redraw asked at once still comes at once.
    void countStepsOfOneTurnAreDrawnOnce() {
        WindowState state(fixture.makeModel());
        int redraws = 0;
        RedrawTrigger trigger(
            &state, [&] { ++redraws; }, nullptr);
        for (int step = 0; step < 5; ++step) {
            trigger.requestSoon();
        }
        QCOMPARE(redraws, 0);
        QTRY_COMPARE(redraws, 1);
        trigger.requestSoon();
        trigger.request();
        QCOMPARE(redraws, 2);
        QTRY_COMPARE(redraws, 3);
        QCoreApplication::processEvents();
        QCOMPARE(redraws, 3);
    }

    // Steps that keep coming, turn after turn of the event loop, are drawn once a frame, not at
    // every turn: the window's thread stays free while a scan counts.
    void countStepsOfSeveralTurnsAreDrawnOnce() {
        WindowState state(fixture.makeModel());
        int redraws = 0;
        RedrawTrigger trigger(
            &state, [&] { ++redraws; }, nullptr);
        for (int turn = 0; turn < 3; ++turn) {
            trigger.requestSoon();
            QCoreApplication::processEvents();
        }
        QCOMPARE(redraws, 0);
        QTRY_COMPARE(redraws, 1);
    }

    void rescanKeepsTheRecordsInView() {
        ScanFile file = testing::fileWithLibrary(testing::makeFolder(fixture.path("again")));
        file.scan = ScanFile::Scan{now - 1h, 1, "files"};
        file.records = twoCameras();
        const auto view = makeView(file);
        LibraryModel& model = *view->state()->library();
        model.rescan();
        QVERIFY(shows<LensTableView>(*view));
        QCOMPARE(view->statusBar()->text(), "Listing files…");
        QVERIFY(!view->rescanAction()->isEnabled());
        QVERIFY(testing::waitForScan(model));
        QVERIFY(view->rescanAction()->isEnabled());
    }

    // An error shows only while there is nothing else to show.
    void unreadableLibrary() {
        const QString folder = testing::makeFolder(fixture.path("unreadable"));
        const auto view = makeView(testing::fileWithLibrary(folder));
        view->state()->library()->exportPayload({"Lenses", "", {}}, true);
        QCOMPARE(view->mainArea(), ContentView::MainArea::unreadable);
        QCOMPARE(placeholderTitle(*view), "Cannot Read the Library");
        QCOMPARE(qobject_cast<PlaceholderView*>(view->mainWidget())->description(),
                 *view->state()->library()->errorMessage());

        const auto withRecords = makeView(savedScan(twoCameras(), "files", 1h));
        withRecords->state()->library()->exportPayload({"Lenses", "", {}}, true);
        QVERIFY(withRecords->state()->library()->errorMessage());
        QVERIFY(shows<LensTableView>(*withRecords));
    }

    // The picker, the window context and a restored window all switch the same view.
    void viewModeFromEverywhere() {
        const auto view = makeView(savedScan(twoCameras(), "files", 1h));
        QToolBar toolBar;
        view->populateToolBar(&toolBar);
        toolButton(toolBar, "Years")->click();
        QCOMPARE(view->state()->viewMode(), ViewMode::years);
        QVERIFY(shows<YearsView>(*view));

        view->state()->windowContext().viewMode.set(ViewMode::families);
        QVERIFY(shows<FamiliesView>(*view));
        QVERIFY(toolButton(toolBar, "Families")->isChecked());
        QVERIFY(!toolButton(toolBar, "Years")->isChecked());

        view->state()->restoreState({{"viewMode", "lenses"}});
        QVERIFY(shows<LensTableView>(*view));
        QVERIFY(toolButton(toolBar, "Lenses")->isChecked());
    }

    // The lens table is made anew after another view was shown, with its sort as at first.
    void lensTableSortStartsAgain() {
        const auto view = makeView(savedScan(twoCameras(), "files", 1h));
        const auto lensTable = [&] {
            auto* table = dynamic_cast<LensTableView*>(view->mainWidget());
            return table ? table->table()->horizontalHeader() : nullptr;
        };
        QVERIFY(lensTable());
        lensTable()->setSortIndicator(LensTableModel::camera, Qt::AscendingOrder);
        view->state()->windowContext().viewMode.set(ViewMode::families);
        view->state()->windowContext().viewMode.set(ViewMode::lenses);
        QCOMPARE(lensTable()->sortIndicatorSection(), int(LensTableModel::pictures));
        QCOMPARE(lensTable()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    void toolbarActions() {
        const auto view = makeView(savedScan(twoCameras(), "files", 1h));
        QToolBar toolBar;
        view->populateToolBar(&toolBar);
        QCOMPARE(view->rescanAction()->toolTip(), "Scan the library again (Ctrl+R)");
        QVERIFY(toolBar.actions().contains(view->rescanAction()));
        QVERIFY(view->inspector()->isHidden());
        toolButton(toolBar, "Inspector")->click();
        QVERIFY(view->state()->showInspector());
        QVERIFY(!view->inspector()->isHidden());
        view->state()->setShowInspector(false);
        QVERIFY(view->inspector()->isHidden());
        QVERIFY(!view->inspectorAction()->isChecked());
    }

    // In both appearances the toolbar shows its state: the chosen view stands apart from the
    // others in the picker, and Rescan is drawn fainter while it cannot be used, yet is seen.
    void toolbarShowsItsState_data() {
        QTest::addColumn<AppearanceSetting>("appearance");
        QTest::newRow("light") << AppearanceSetting::light;
        QTest::newRow("dark") << AppearanceSetting::dark;
    }

    void toolbarShowsItsState() {
        QFETCH(AppearanceSetting, appearance);
        apply(appearance);
        testing::ShownWindow window(testing::modelOf(twoCameras()));
        const QToolBar* toolBar = window.window().findChild<QToolBar*>();
        QVERIFY(toolButton(*toolBar, "Lenses")->isChecked());
        QVERIFY(testing::groundsApart(toolButton(*toolBar, "Lenses"),
                                      toolButton(*toolBar, "Years")) >= 30);
        toolButton(*toolBar, "Years")->click();
        QCOMPARE(window.content()->state()->viewMode(), ViewMode::years);
        QVERIFY(testing::groundsApart(toolButton(*toolBar, "Years"),
                                      toolButton(*toolBar, "Lenses")) >= 30);
        const double apart =
            testing::groundsContrast(toolButton(*toolBar, "Years"), toolButton(*toolBar, "Lenses"));
        QVERIFY2(apart >= 3, qPrintable(QString::number(apart)));

        QToolButton* rescan = toolButton(*toolBar, "Rescan");
        const QColor ground = toolBar->palette().color(QPalette::Window);
        QVERIFY(!rescan->isEnabled()); // no library to scan
        const int disabled = testing::strongestContrast(rescan->grab().toImage(), ground);
        window.content()->rescanAction()->setEnabled(true);
        const int enabled = testing::strongestContrast(rescan->grab().toImage(), ground);
        QVERIFY2(disabled >= 25 && enabled - disabled >= 40,
                 qPrintable(QStringLiteral("disabled %1, enabled %2").arg(disabled).arg(enabled)));
        apply(AppearanceSetting::light);
    }

    // The sidebar and the window share one selection; a new one drops the selected lens only.
    void sidebarSelection() {
        const auto view = makeView(savedScan(twoCameras(), "files", 1h));
        WindowState& state = *view->state();
        state.setSelectedLens(state.lensRows().front().id());
        state.setSelectedFamily(tarnvik::Family::normal);
        QTreeWidget* list = view->sidebar()->list();
        const QList<QTreeWidgetItem*> found = list->findItems("Nikon D850", Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        list->setCurrentItem(found.front());
        QCOMPARE(state.selectedCamera(), "Nikon D850");
        QCOMPARE(state.selectedLens(), std::nullopt);
        QCOMPARE(state.selectedFamily(), tarnvik::Family::normal);

        state.setSelectedCamera("__all_cameras__");
        QCOMPARE(view->sidebar()->selection(), "__all_cameras__");
        QCOMPARE(list->currentItem()->text(0), "All Cameras");
    }

    void inspectorFollowsTheSelection() {
        const auto view = makeView(savedScan(twoCameras(), "files", 1h));
        QVERIFY(view->inspector()->showsPlaceholder());
        view->state()->setSelectedLens(view->state()->lensRows().front().id());
        QCOMPARE(view->inspector()->content(), view->state()->inspectorContent());
        QVERIFY(!view->inspector()->showsPlaceholder());
    }

    // One line, cut at the end, at the strip's fixed height whatever the text.
    void statusBarStrip() {
        StatusBarView strip;
        strip.resize(200, 100);
        QCOMPARE(strip.height(), StatusBarView::stripHeight);
        strip.setText(QString("1,234 pictures  ·  ").repeated(10));
        QVERIFY(strip.shownText().endsWith(QChar(0x2026)));
        QVERIFY(strip.fontMetrics().horizontalAdvance(strip.shownText()) <= 200);
        QVERIFY(strip.minimumSizeHint().width() < 200);
    }

    void subtitleFollowsTheLibrary() {
        const QString folder = testing::makeFolder(fixture.path("Holidays"));
        const auto view = makeView();
        QSignalSpy changed(view.get(), &ContentView::windowSubtitleChanged);
        fixture.panels->openAnswer = folder;
        view->state()->library()->chooseLibrary();
        QVERIFY(testing::waitForScan(*view->state()->library()));
        QCOMPARE(view->windowSubtitle(), "Holidays");
        QCOMPARE(changed.size(), 1);
        fixture.panels->openAnswer.reset();
    }
};

QTEST_MAIN(ContentViewTest)
#include "ContentViewTest.moc"
