#include "views/SidebarView.h"

#include "ViewTestSupport.h"
#include "model/SettingsStore.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace kestrana;

namespace {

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
    return aggregation({camera("Canon EOS R5", "Canon", 10), camera("Nikon D850", "Nikon", 15),
                        camera("Canon EOS R6", "Canon", 4), camera("Pinhole", "", 2)});
}

// Each row as "text badge -> selection", children indented by two spaces.
QStringList rows(const SidebarView& sidebar) {
    QStringList lines;
    for (QTreeWidgetItemIterator it(sidebar.list()); *it; ++it) {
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
    const auto found = sidebar.list()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

} // namespace

class SidebarViewTest : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir;

private slots:
    void initTestCase() { testing::prepareViewTests(settingsDir.path()); }

    void init() { QSettings().clear(); }

    void flatList() {
        SidebarView sidebar;
        sidebar.setAggregation(threeVendors());
        QCOMPARE(rows(sidebar),
                 QStringList({"All Cameras 31 -> __all_cameras__", "Cameras",
                              "Canon EOS R5 10 -> Canon EOS R5", "Nikon D850 15 -> Nikon D850",
                              "Canon EOS R6 4 -> Canon EOS R6", "Pinhole 2 -> Pinhole"}));
        QVERIFY(!(item(sidebar, "Cameras")->flags() & Qt::ItemIsSelectable));
        QCOMPARE(sidebar.list()->currentItem()->text(0), "All Cameras");
    }

    // Larger vendors first, cameras in aggregation order, the make-less ones under "Other".
    void groupedList() {
        setGrouping(true);
        SidebarView sidebar;
        sidebar.setAggregation(threeVendors());
        QCOMPARE(
            rows(sidebar),
            QStringList({"All Cameras 31 -> __all_cameras__", "Cameras", "Nikon 15 -> vendor:Nikon",
                         "  Nikon D850 15 -> Nikon D850", "Canon 14 -> vendor:Canon",
                         "  Canon EOS R5 10 -> Canon EOS R5", "  Canon EOS R6 4 -> Canon EOS R6",
                         "Other 2 -> vendor:Other", "  Pinhole 2 -> Pinhole"}));

        // A camera inside a group selects the camera itself.
        QSignalSpy chosen(&sidebar, &SidebarView::selectionChanged);
        sidebar.list()->setCurrentItem(item(sidebar, "Canon EOS R6"));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.front().front().toString(), "Canon EOS R6");
        sidebar.list()->setCurrentItem(item(sidebar, "Other"));
        QCOMPARE(sidebar.selection(), "vendor:Other");
    }

    void equalVendorTotalsByName() {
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
        QTest::newRow("camera gone") << true << "Canon EOS R6"
                                     << "__all_cameras__";
        QTest::newRow("vendor, grouped") << true << "vendor:Canon"
                                         << "vendor:Canon";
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
        sidebar.setAggregation(
            aggregation({camera("Canon EOS R5", "Canon", 11), camera("Nikon D850", "Nikon", 15),
                         camera("Pinhole", "", 2)}));
        QCOMPARE(sidebar.selection(), repaired);
        QCOMPARE(changed.size(), selection == repaired ? 0 : 1);
    }

    // Only a change of the cameras or of the grouping repairs, and at once.
    void repairRunsOnChangesOnly() {
        SidebarView sidebar;
        sidebar.setSelection("vendor:Canon");
        sidebar.setAggregation(threeVendors());
        QCOMPARE(sidebar.selection(), "vendor:Canon"); // the first aggregation only fills

        tarnvik::Aggregation sameCameras = threeVendors();
        sameCameras.years.push_back(
            {2024, "Nikon D850", "Nikon", "lens", "lens", tarnvik::Family::normal, 1, 0});
        sidebar.setAggregation(sameCameras);
        QCOMPARE(sidebar.selection(), "vendor:Canon");

        setGrouping(true);
        QCOMPARE(sidebar.selection(), "vendor:Canon");
        setGrouping(false);
        QCOMPARE(sidebar.selection(), "__all_cameras__");
    }

    void emptyAggregation() {
        SidebarView sidebar;
        sidebar.setAggregation(threeVendors());
        sidebar.setSelection("Pinhole");
        sidebar.setAggregation({});
        QCOMPARE(rows(sidebar), QStringList({"All Cameras 0 -> __all_cameras__", "Cameras"}));
        QCOMPARE(sidebar.selection(), "__all_cameras__");
    }

    void collapsedGroupsSurviveRegrouping() {
        setGrouping(true);
        SidebarView sidebar;
        sidebar.setAggregation(threeVendors());
        QVERIFY(item(sidebar, "Canon")->isExpanded());
        item(sidebar, "Canon")->setExpanded(false);
        QCOMPARE(sidebar.collapsedVendors(), QSet<QString>{"Canon"});
        setGrouping(false);
        setGrouping(true);
        QVERIFY(!item(sidebar, "Canon")->isExpanded());
        QVERIFY(item(sidebar, "Nikon")->isExpanded());
        item(sidebar, "Canon")->setExpanded(true);
        QVERIFY(sidebar.collapsedVendors().isEmpty());
    }
};

QTEST_MAIN(SidebarViewTest)
#include "SidebarViewTest.moc"
