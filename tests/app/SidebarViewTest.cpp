/*
 * Exercises SidebarView by feeding it Aggregation values built from one-lens CameraSummary helpers
 * and reading the tree back as flat text through rows(), with the badge and selection roles shown.
 * Grouping is switched through the shared SettingsStore key, which the sidebar follows without
 * being called, and init clears the store so every test starts flat. The later tests open a full
 * window through testing::ShownWindow and check clicks, arrow keys and the sidebar's width against
 * WindowState and the splitter.
 */
#include "views/SidebarView.h"

#include "../counting/RecordBuilder.h"
#include "LibraryTestSupport.h"
#include "ViewTestSupport.h"
#include "model/SettingsStore.h"
#include "model/WindowState.h"
#include "views/ContentView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace kestrana;

namespace {

// The single lens carries all the pictures, so the badge a row shows is `pictures`, e.g. 10 for
// camera("Canon EOS R5", "Canon", 10).
tarnvik::CameraSummary camera(const std::string& name, const std::string& make,
                              std::int64_t pictures) {
    tarnvik::CameraSummary summary(name, make);
    tarnvik::LensSummary lens("lens", "lens");
    lens.photos = pictures;
    summary.lenses.push_back(lens);
    return summary;
}

tarnvik::Aggregation aggregation(std::vector<tarnvik::CameraSummary> cameras) {
    tarnvik::Aggregation result;
    result.cameras = std::move(cameras);
    return result;
}

// Nikon 15 in one body, Canon 10 + 4 in two, a camera without a make.
tarnvik::Aggregation threeVendors() {
    // The totals 10 + 15 + 4 + 2 give the All Cameras badge 31; R5 comes before the Nikon and R6
    // after it, so the grouped list can show vendors reordered by total while cameras keep this
    // order.
    return aggregation({camera("Canon EOS R5", "Canon", 10), camera("Nikon D850", "Nikon", 15),
                        camera("Canon EOS R6", "Canon", 4), camera("Pinhole", "", 2)});
}

// Each row as "text badge -> selection", children indented by two spaces.
QStringList rows(const SidebarView& sidebar) {
    QStringList lines;
    // The iterator visits every item depth-first, parents before children and collapsed groups
    // too, so the lines follow the tree's order whatever is expanded.
    for (QTreeWidgetItemIterator it(sidebar.list()); *it; ++it) {
        // Groups nest only one level, so a single two-space indent marks every child.
        const QString indent = (*it)->parent() ? "  " : "";
        const QVariant badge = (*it)->data(0, SidebarView::badgeRole);
        const QString selection = (*it)->data(0, SidebarView::selectionRole).toString();
        lines.append(indent + (*it)->text(0) + (badge.isValid() ? " " + badge.toString() : "") +
                     (selection.isEmpty() ? "" : " -> " + selection));
    }
    return lines;
}

void setGrouping(bool grouped) {
    SettingsStore::shared().setValue("groupCamerasByVendor", grouped);
}

QTreeWidgetItem* item(const SidebarView& sidebar, const QString& text) {
    // MatchRecursive also finds cameras inside vendor groups; callers dereference the result, so
    // `text` must name an existing row.
    const auto found = sidebar.list()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// Two Canon bodies and a Nikon, as a scan finds them.
std::shared_ptr<LibraryModel> canonAndNikon() {
    std::vector<tarnvik::MediaRecord> records;
    testing::append(records, Rec("image/jpeg", "Canon", "Canon EOS R5"), 10);
    testing::append(records, Rec("image/jpeg", "Canon", "Canon EOS R6"), 4);
    // The scan's make still groups as "Nikon", as the key test selects "vendor:Nikon"; the long
    // model name feeds the tooltip check.
    testing::append(records, Rec("image/jpeg", "NIKON CORPORATION", "NIKON Z 8 with a long name"),
                    15);
    return testing::modelOf(std::move(records));
}

void click(QTreeWidget* list, QTreeWidgetItem* row, int x = -1) {
    const QRect area = list->visualItemRect(row);
    // With the default x the click lands mid-row; a smaller x can reach the branch arrow left of
    // the row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(x < 0 ? area.center().x() : x, area.center().y()));
}

// A drag of the mouse by `distance` from the middle of a widget, the button held throughout.
void drag(QWidget* widget, int distance) {
    const QPoint from = widget->rect().center();
    const QPoint to = from + QPoint(distance, 0);
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // The move is built by hand with Qt::LeftButton among the held buttons, so the widget sees a
    // drag rather than a hover.
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

} // namespace

class SidebarViewTest : public QObject {
    Q_OBJECT

    testing::SettingsFolder settingsDir;

private slots:
    void initTestCase() { testing::prepareViewTests(settingsDir.path()); }

    // Grouping and anything a previous test stored are gone, so each test starts from the flat
    // list.
    void init() { SettingsStore::shared().clear(); }

    void flatList() {
        SidebarView sidebar;
        sidebar.setAggregation(threeVendors());
        QCOMPARE(rows(sidebar),
                 QStringList({"All Cameras 31 -> __all_cameras__", "Cameras",
                              "Canon EOS R5 10 -> Canon EOS R5", "Nikon D850 15 -> Nikon D850",
                              "Canon EOS R6 4 -> Canon EOS R6", "Pinhole 2 -> Pinhole"}));
        // The header has no badge and no selection, and cannot be selected.
        QVERIFY(!(item(sidebar, "Cameras")->flags() & Qt::ItemIsSelectable));
        QCOMPARE(sidebar.list()->currentItem()->text(0), "All Cameras");
    }

    // Selected, the icon is drawn in the selection's text colour, not lost on its ground; each
    // colour has its drawing, which every sidebar in that colour shares.
    void selectedIconTakesTheSelectionColour() {
        qint64 firstWhite = 0;
        // White comes twice: the second white icon must reuse the first's cache key, while yellow
        // must get another; firstWhite stays 0 until the first white is seen.
        for (const QColor& colour : {QColor(Qt::white), QColor(Qt::yellow), QColor(Qt::white)}) {
            SidebarView sidebar;
            QPalette palette = sidebar.palette();
            palette.setColor(QPalette::HighlightedText, colour);
            sidebar.setPalette(palette);
            sidebar.setAggregation(threeVendors());
            const QIcon icon = item(sidebar, "All Cameras")->icon(0);
            const QImage selected = icon.pixmap(16, QIcon::Selected).toImage();
            bool drawn = false;
            for (int y = 0; y < selected.height(); ++y) {
                for (int x = 0; x < selected.width(); ++x) {
                    // Any single pixel exactly in the highlighted-text colour is enough.
                    drawn = drawn || selected.pixel(x, y) == colour.rgba();
                }
            }
            QVERIFY(drawn);
            if (colour == Qt::white) {
                QVERIFY(firstWhite == 0 || icon.cacheKey() == firstWhite);
                firstWhite = icon.cacheKey();
            } else {
                QVERIFY(icon.cacheKey() != firstWhite);
            }
        }
    }

    // Larger vendors first, cameras in aggregation order, the make-less ones under "Other".
    void groupedList() {
        setGrouping(true);
        SidebarView sidebar;
        sidebar.setAggregation(threeVendors());
        // Totals are Nikon 15, Canon 10 + 4 = 14, Other 2, so vendors go in descending total while
        // Canon keeps R5 before R6.
        QCOMPARE(
            rows(sidebar),
            QStringList({"All Cameras 31 -> __all_cameras__", "Cameras", "Nikon 15 -> vendor:Nikon",
                         "  Nikon D850 15 -> Nikon D850", "Canon 14 -> vendor:Canon",
                         "  Canon EOS R5 10 -> Canon EOS R5", "  Canon EOS R6 4 -> Canon EOS R6",
                         "Other 2 -> vendor:Other", "  Pinhole 2 -> Pinhole"}));

        // A camera inside a group selects the camera itself.
        QSignalSpy chosen(&sidebar, &SidebarView::selectionChanged);
        sidebar.list()->setCurrentItem(item(sidebar, "Canon EOS R6"));
        // One signal, naming the camera and not its vendor.
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.front().front().toString(), "Canon EOS R6");
        sidebar.list()->setCurrentItem(item(sidebar, "Other"));
        QCOMPARE(sidebar.selection(), "vendor:Other");
    }

    void equalVendorTotalsByName() {
        // All three vendors total 15 (Canon 10 + 5), so only the name decides; "canon" stays a
        // vendor apart from "Canon".
        const auto groups =
            SidebarView::vendors(aggregation({camera("Z", "Nikon", 15), camera("R5", "Canon", 10),
                                              camera("R6", "Canon", 5), camera("a", "canon", 15)})
                                     .cameras);
        QStringList names;
        for (const SidebarView::Vendor& vendor : groups) {
            names.append(vendor.name);
        }
        // Plain text order: upper case before lower case.
        QCOMPARE(names, QStringList({"Canon", "Nikon", "canon"}));
    }

    void repair_data() {
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("repaired");
        QTest::newRow("all cameras") << false << "__all_cameras__"
                                     << "__all_cameras__";
        QTest::newRow("camera, flat") << false << "Nikon D850"
                                      << "Nikon D850";
        QTest::newRow("camera, grouped") << true << "Nikon D850"
                                         << "Nikon D850";
        // The second aggregation drops Canon EOS R6, so its selection falls back to all cameras.
        QTest::newRow("camera gone") << true << "Canon EOS R6"
                                     << "__all_cameras__";
        QTest::newRow("vendor, grouped") << true << "vendor:Canon"
                                         << "vendor:Canon";
        // The flat list has no vendor rows, so a vendor selection cannot survive there.
        QTest::newRow("vendor, flat") << false << "vendor:Canon"
                                      << "__all_cameras__";
        QTest::newRow("vendor gone") << true << "vendor:Pentax"
                                     << "__all_cameras__";
        QTest::newRow("other") << true << "vendor:Other"
                               << "vendor:Other";
    }

    // A change of the cameras keeps a selection that still names a row.
    void repair() {
        QFETCH(bool, grouped);
        QFETCH(QString, selection);
        QFETCH(QString, repaired);
        setGrouping(grouped);
        SidebarView sidebar;
        sidebar.setAggregation(threeVendors());
        sidebar.setSelection(selection);
        QSignalSpy changed(&sidebar, &SidebarView::selectionChanged);
        // R5's count changes to 11 and R6 goes, so the cameras differ and a repair runs.
        sidebar.setAggregation(
            aggregation({camera("Canon EOS R5", "Canon", 11), camera("Nikon D850", "Nikon", 15),
                         camera("Pinhole", "", 2)}));
        QCOMPARE(sidebar.selection(), repaired);
        // The spy starts after setSelection, so it counts only the repair: one signal when the
        // selection changed, none when it held.
        QCOMPARE(changed.size(), selection == repaired ? 0 : 1);
    }

    // Only a change of the cameras or of the grouping repairs, and at once.
    void repairRunsOnChangesOnly() {
        SidebarView sidebar;
        // The selection is set before any rows exist; "vendor:Canon" survives the first fill
        // although the flat list has no vendor rows.
        sidebar.setSelection("vendor:Canon");
        sidebar.setAggregation(threeVendors());
        QCOMPARE(sidebar.selection(), "vendor:Canon"); // the first aggregation only fills

        tarnvik::Aggregation sameCameras = threeVendors();
        // A new year entry changes the aggregation but not its cameras, so no repair happens.
        sameCameras.years.push_back(
            {2024, "Nikon D850", "Nikon", "lens", "lens", tarnvik::Family::normal, 1, 0});
        sidebar.setAggregation(sameCameras);
        QCOMPARE(sidebar.selection(), "vendor:Canon");

        setGrouping(true);
        // Grouping on creates a Canon row, so the selection holds; grouping off removes it and the
        // selection returns to all cameras.
        QCOMPARE(sidebar.selection(), "vendor:Canon");
        setGrouping(false);
        QCOMPARE(sidebar.selection(), "__all_cameras__");
    }

    void emptyAggregation() {
        SidebarView sidebar;
        sidebar.setAggregation(threeVendors());
        sidebar.setSelection("Pinhole");
        // An empty aggregation leaves only All Cameras with 0 and the header, and the vanished
        // Pinhole selection falls back.
        sidebar.setAggregation({});
        QCOMPARE(rows(sidebar), QStringList({"All Cameras 0 -> __all_cameras__", "Cameras"}));
        QCOMPARE(sidebar.selection(), "__all_cameras__");
    }

    // In a shown window: a camera of a collapsed group stays selected inside its closed group,
    // whoever selects it and across a regrouping; the arrow keys pass over the "Cameras"
    // header; every row names itself in full in its tooltip.
    void collapsedGroupStaysCollapsedInAShownWindow() {
        setGrouping(true);
        testing::ShownWindow window(canonAndNikon());
        WindowState* state = window.content()->state();
        SidebarView* sidebar = window.content()->sidebar();
        QTreeWidget* list = sidebar->list();
        click(list, item(*sidebar, "Canon EOS R5"));
        QCOMPARE(state->selectedCamera(), "Canon EOS R5");
        QTreeWidgetItem* canon = item(*sidebar, "Canon");
        // Half an indentation left of the row is the branch arrow, so the click collapses Canon
        // without changing the selected camera.
        click(list, canon, list->visualItemRect(canon).left() - list->indentation() / 2);
        QVERIFY(!canon->isExpanded());
        QCOMPARE(state->selectedCamera(), "Canon EOS R5");

        // Selecting through WindowState, not the list, must not reopen the group either.
        state->setSelectedCamera("Canon EOS R6");
        QVERIFY(!canon->isExpanded());
        setGrouping(false);
        QCOMPARE(state->selectedCamera(), "Canon EOS R6");
        setGrouping(true);
        QVERIFY(!item(*sidebar, "Canon")->isExpanded());
        // The rebuilt grouped list keeps Canon in the collapsed set across the regrouping.
        QCOMPARE(sidebar->collapsedVendors(), QSet<QString>{"Canon"});
        QCOMPARE(state->selectedCamera(), "Canon EOS R6");

        click(list, item(*sidebar, "All Cameras"));
        // From All Cameras, Down skips the unselectable header and lands on Nikon, the first
        // vendor with 15 against Canon's 14; Up goes straight back.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(state->selectedCamera(), "vendor:Nikon");
        QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem*>{item(*sidebar, "Nikon")});
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(state->selectedCamera(), "__all_cameras__");

        for (QTreeWidgetItemIterator it(list); *it; ++it) {
            // Only rows with a badge are checked, which leaves out the header.
            if ((*it)->data(0, SidebarView::badgeRole).isValid()) {
                QCOMPARE((*it)->toolTip(0), (*it)->text(0));
            }
        }
    }

    // The user widens the sidebar; the next window opens with that width.
    void widthIsRemembered() {
        int dragged = 0;
        {
            testing::ShownWindow window(canonAndNikon());
            SidebarView* sidebar = window.content()->sidebar();
            QCOMPARE(sidebar->width(), SidebarView::idealColumnWidth);
            auto* splitter = qobject_cast<QSplitter*>(sidebar->parentWidget());
            QVERIFY(splitter);
            drag(splitter->handle(1), 80);
            dragged = sidebar->width();
            // An 80-pixel drag must widen the sidebar by more than 70, leaving room for a few
            // pixels lost by the splitter.
            QVERIFY(dragged > SidebarView::idealColumnWidth + 70);
        }
        testing::ShownWindow again(canonAndNikon());
        // The second window takes the width the drag left in the first.
        QCOMPARE(again.content()->sidebar()->width(), dragged);
    }

    void collapsedGroupsSurviveRegrouping() {
        setGrouping(true);
        SidebarView sidebar;
        sidebar.setAggregation(threeVendors());
        // Groups start expanded; collapsing one shows in collapsedVendors at once.
        QVERIFY(item(sidebar, "Canon")->isExpanded());
        item(sidebar, "Canon")->setExpanded(false);
        QCOMPARE(sidebar.collapsedVendors(), QSet<QString>{"Canon"});
        setGrouping(false);
        setGrouping(true);
        // After a regrouping, Canon is rebuilt collapsed and Nikon expanded, as they were.
        QVERIFY(!item(sidebar, "Canon")->isExpanded());
        QVERIFY(item(sidebar, "Nikon")->isExpanded());
        item(sidebar, "Canon")->setExpanded(true);
        // Expanding the group removes it from the collapsed set.
        QVERIFY(sidebar.collapsedVendors().isEmpty());
    }
};

// QTEST_MAIN creates the QApplication that the widgets in these tests need.
QTEST_MAIN(SidebarViewTest)
#include "SidebarViewTest.moc"
