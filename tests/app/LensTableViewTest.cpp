/*
 * Qt Test suite for the lens table view over a synthetic library built once and shared by most
 * tests. Each test wraps the model in its own WindowState and LensTableView, so selection and
 * camera filters do not leak between tests. The suite checks several areas: header titles line up
 * with cell text in a grabbed image, cell texts and the starting sort, locale-aware stable
 * sorting, selection kept in step with the window state, clipboard and context-menu copy, redraws
 * after a settings change or rescan, fixed-width columns growing for longer text, and the
 * placeholder shown for an empty table.
 */
#include "views/LensTableView.h"

#include "../counting/RecordBuilder.h"
#include "LensTableModel.h"
#include "LibraryModel.h"
#include "LibraryTestSupport.h"
#include "LocalizedSortModel.h"
#include "PlaceholderView.h"
#include "SelectionTable.h"
#include "SettingsStore.h"
#include "ViewTestSupport.h"
#include "WindowState.h"
#include "views/ContentView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>

using namespace kestrana;
using testing::column;

namespace {

// MIME types and lens names shared by the library and by the expected cell and copy texts below.
const std::string jpeg = "image/jpeg", mov = "video/quicktime";
const std::string rf24 = "RF24-105mm F4 L IS USM", rf100 = "RF100-500mm F4.5-7.1 L IS USM";
const std::string z24 = "24-70mm f/2.8";

// A lens with over a thousand pictures; two lenses of five pictures, one of them with videos,
// on different cameras; a lens of two pictures.
std::vector<tarnvik::MediaRecord> library() {
    // Templates copied through Rec(r5) so each builder chain starts from the same camera without
    // changing the template.
    const Rec r5(jpeg, "Canon", "Canon EOS R5"), r5Movie(mov, "Canon", "Canon EOS R5");
    std::vector<tarnvik::MediaRecord> records;
    // 1200 copies, so this lens sorts first under the descending Pictures order and fills almost
    // all of the R5's share.
    testing::append(records, Rec(r5).lens(rf24).f35(24).date("2022:08:09 10:00:00"), 1200);
    // The RF100 lens gets three photos and two movies: Pictures shows 5 and Videos 2, while copy
    // gives 3 photos. Its first date is the movie's 2021-03-03 and its last is 2023-02-01; the
    // undated record does not affect either date.
    testing::append(records, Rec(r5).lens(rf100).f35(500).date("2023:01:01 00:00:00"));
    testing::append(records, Rec(r5).lens(rf100).f35(500).date("2023:02:01 00:00:00"));
    testing::append(records, Rec(r5).lens(rf100).f35(500));
    testing::append(records, Rec(r5Movie).lens(rf100).f35(500).date("2021:03:03 12:00:00"));
    testing::append(records, Rec(r5Movie).lens(rf100).f35(500).date("2021:03:04 12:00:00"));
    // Two records, so the R6 lens sorts after both five-record lenses and is the only lens of its
    // camera.
    testing::append(records, Rec(jpeg, "Canon", "Canon EOS R6").lens("RF50mm F1.8 STM").f35(50), 2);
    // Five records, tying with RF100 on Pictures, so the tests can check tie order; the table
    // shows this camera as "Nikon Z 6".
    testing::append(records, Rec(jpeg, "NIKON CORPORATION", "NIKON Z 6").lens(z24).f35(50), 5);
    return records;
}

// The leftmost and rightmost columns of a band of a table's image where text is drawn: pixels
// far darker than the light ground.
std::pair<int, int> inkBetween(const QImage& image, const QRect& band) {
    // Starting left at the band's right and right at its left lets any ink pixel widen the span; a
    // band with no ink returns the pair reversed.
    int left = band.right();
    int right = band.left();
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            // A lightness below 110 out of 255 counts as ink, so light grid lines and the
            // background are ignored.
            if (image.pixelColor(x, y).lightness() < 110) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

} // namespace

class LensTableViewTest : public QObject {
    Q_OBJECT

    testing::SettingsFolder settingsDir;
    // Shared by every test that only reads the library; tests that change the library build their
    // own.
    std::shared_ptr<LibraryModel> model;

private slots:
    void initTestCase() {
        // Runs once before any test, setting up the settings folder before the model is built.
        testing::prepareViewTests(settingsDir.path());
        model = testing::modelOf(library());
    }

    // Each column's title starts, or ends for the numbers, where its cells' texts do, and a
    // title flush right keeps a cell's margins from the next title.
    void titlesLineUpWithTheirCells() {
        // A full window is shown, so the header and cells are laid out and painted as in real use.
        testing::ShownWindow window(model);
        const auto* view = qobject_cast<LensTableView*>(window.content()->mainWidget());
        QVERIFY(view);
        SelectionTable* table = view->table();
        // Waits until the table is visible and filled, and processEvents flushes pending layout
        // and paint before the grab.
        QTRY_VERIFY(table->isVisible() && table->model()->rowCount() > 0);
        QApplication::processEvents();
        const QImage image = table->grab().toImage();
        const QHeaderView* header = table->horizontalHeader();
        std::vector<std::pair<int, int>> titles;
        for (int column = 0; column < header->count(); ++column) {
            // Header section positions are in header coordinates and must be mapped into the
            // table, because the grabbed image is the table's.
            const QPoint at =
                header->mapTo(table, QPoint(header->sectionViewportPosition(column), 0));
            const QRect section(at, QSize(header->sectionSize(column), header->height()));
            // Trimming the edges keeps section borders from being counted as title ink. A title is
            // recorded for every column, so titles stays indexed by column number.
            titles.push_back(inkBetween(image, section.adjusted(1, 2, -2, -2)));
            const QModelIndex cell = table->model()->index(0, column);
            // Empty cells, such as the blank Videos of row 0, have no ink to compare against.
            if (cell.data().toString().isEmpty()) {
                continue;
            }
            const QRect row(table->viewport()->mapTo(table, table->visualRect(cell).topLeft()),
                            table->visualRect(cell).size());
            const auto [left, right] = inkBetween(image, row.adjusted(1, 1, -2, -1));
            // Right-aligned numbers are compared by their right edges, other columns by their left
            // edges, within 2 pixels.
            const bool trailing = cell.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
            const int title = trailing ? titles.back().second : titles.back().first;
            const int text = trailing ? right : left;
            QVERIFY2(
                std::abs(title - text) <= 2,
                qPrintable(QStringLiteral("%1: title at %2, cells at %3")
                               .arg(header->model()->headerData(column, Qt::Horizontal).toString())
                               .arg(title)
                               .arg(text)));
        }
        // Share is right-aligned and First starts at its left, so the space between the two titles
        // must hold both cells' margins.
        const int gap = titles[LensTableModel::first].first - titles[LensTableModel::share].second;
        QVERIFY2(gap >= 2 * SelectionTable::cellMargin, qPrintable(QString::number(gap)));
    }

    void cellsAndInitialOrder() {
        WindowState state(model);
        LensTableView view(&state);
        const QAbstractItemModel* shown = view.table()->model();
        QCOMPARE(shown->columnCount(), 7);
        QStringList titles;
        for (int section = 0; section < shown->columnCount(); ++section) {
            titles.append(shown->headerData(section, Qt::Horizontal).toString());
        }
        QCOMPARE(titles,
                 (QStringList{"Camera", "Lens", "Pictures", "Videos", "Share", "First", "Last"}));
        QCOMPARE(view.table()->horizontalHeader()->sortIndicatorSection(),
                 int(LensTableModel::pictures));
        QCOMPARE(view.table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QVERIFY(view.placeholder()->isHidden());

        // Most pictures first; the two lenses of five pictures in the order they were built.
        std::vector<LensRow> built = state.lensRows();
        QStringList fives;
        for (const LensRow& row : built) {
            if (row.pictures() == 5) {
                fives.append(row.camera);
            }
        }
        QCOMPARE(fives.size(), 2);
        QCOMPARE(column(view.table(), LensTableModel::camera),
                 (QStringList{"Canon EOS R5", fives[0], fives[1], "Canon EOS R6"}));
        QCOMPARE(column(view.table(), LensTableModel::pictures),
                 (QStringList{"1,200", "5", "5", "2"}));

        // Row 0 holds the 1200-picture lens, so the RF100 row must come later.
        const int rf100Row = column(view.table(), LensTableModel::lens).indexOf(rf100.c_str());
        QVERIFY(rf100Row > 0);
        const auto cell = [&](int column) {
            return shown->index(rf100Row, column).data().toString();
        };
        QCOMPARE(cell(LensTableModel::pictures), "5");
        QCOMPARE(cell(LensTableModel::videos), "2");
        // The shares match a percentage within each camera: RF100 has 5 of the R5's 1205 records
        // (0.4%), RF24 has 1200 of 1205 (99.6%), and row 3, the R6's only lens, has 2 of 2
        // (100.0%).
        QCOMPARE(cell(LensTableModel::share), "0.4%");
        QCOMPARE(cell(LensTableModel::first), "2021-03-03");
        QCOMPARE(cell(LensTableModel::last), "2023-02-01");
        // A lens with no videos shows an empty cell rather than "0".
        QCOMPARE(shown->index(0, LensTableModel::videos).data().toString(), QString());
        QCOMPARE(shown->index(0, LensTableModel::share).data().toString(), "99.6%");
        QCOMPARE(shown->index(3, LensTableModel::share).data().toString(), "100.0%");
        QCOMPARE(shown->index(0, LensTableModel::pictures).data(Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
    }

    // Texts by the locale, ignoring case, digit runs by value; equal keys keep the source's
    // order whichever way the column sorts.
    void localizedSort() {
        QStandardItemModel source;
        // The text is also stored under sortRole, which is the key the sort model compares.
        for (const QString text : {"Lens 10", "lens 9", "Lens 2 b", "Lens 2 B", "alpha"}) {
            auto* item = new QStandardItem(text);
            item->setData(text, LocalizedSortModel::sortRole);
            source.appendRow(item);
        }
        LocalizedSortModel sorted;
        sorted.setSourceModel(&source);
        const auto order = [&] {
            QStringList texts;
            for (int row = 0; row < sorted.rowCount(); ++row) {
                texts.append(sorted.index(row, 0).data().toString());
            }
            return texts;
        };
        sorted.sort(0, Qt::AscendingOrder);
        // Ascending order: case is ignored, 2 < 9 < 10 by value, and the tied "Lens 2 b" and "Lens
        // 2 B" keep source order.
        QCOMPARE(order(), (QStringList{"alpha", "Lens 2 b", "Lens 2 B", "lens 9", "Lens 10"}));
        sorted.sort(0, Qt::DescendingOrder);
        // Descending order reverses the keys, but the tied pair still keeps source order (b before
        // B) instead of flipping.
        QCOMPARE(order(), (QStringList{"Lens 10", "lens 9", "Lens 2 b", "Lens 2 B", "alpha"}));
    }

    void userSortKeepsTiesInBuiltOrder() {
        WindowState state(model);
        LensTableView view(&state);
        // The starting order already lists the tied rows in built order, so rows 1 and 2 serve as
        // the reference.
        const QStringList built = column(view.table(), LensTableModel::camera);
        view.table()->sortByColumn(LensTableModel::pictures, Qt::AscendingOrder);
        QCOMPARE(column(view.table(), LensTableModel::pictures),
                 (QStringList{"2", "5", "5", "1,200"}));
        // Sorting ascending moves the tie to rows 1 and 2, and the two rows must keep the same
        // order.
        QCOMPARE(column(view.table(), LensTableModel::camera).mid(1, 2), built.mid(1, 2));
        view.table()->sortByColumn(LensTableModel::camera, Qt::AscendingOrder);
        // Camera order is locale-aware, so both "Canon" rows come before "Nikon Z 6".
        QCOMPARE(column(view.table(), LensTableModel::camera),
                 (QStringList{"Canon EOS R5", "Canon EOS R5", "Canon EOS R6", "Nikon Z 6"}));
    }

    void selectionFollowsTheWindow() {
        WindowState state(model);
        LensTableView view(&state);
        view.resize(900, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        testing::clickRow(view.table(), 1);
        const std::optional<LensRow> clicked = state.selectedLensRow();
        QVERIFY(clicked);
        QCOMPARE(clicked->camera, column(view.table(), LensTableModel::camera)[1]);

        // Set by the window: the table follows, also after re-sorting.
        const QString nikonRow = "Nikon Z 6\u001F" + QString::fromStdString(z24);
        state.setSelectedLens(nikonRow);
        // Nikon sorts first under descending Camera, so the selection has to follow the row to
        // index 0 after the re-sort.
        view.table()->sortByColumn(LensTableModel::camera, Qt::DescendingOrder);
        QCOMPARE(view.table()->selectedRow(), 0);

        // A selection no row has shows nothing and stays the window's.
        state.setSelectedLens("Leica M6\u001Fnone");
        QCOMPARE(view.table()->selectedRow(), -1);
        QCOMPARE(state.selectedLens(), "Leica M6\u001Fnone");

        // clickRow with -1 clears the window's selection, which becomes nullopt.
        testing::clickRow(view.table(), -1);
        QCOMPARE(state.selectedLens(), std::nullopt);
    }

    void copyOfTheSelection() {
        WindowState state(model);
        LensTableView view(&state);
        QGuiApplication::clipboard()->setText("before");
        // With nothing selected, and later with a selection that matches no row, copy leaves the
        // clipboard unchanged.
        view.copySelection();
        QCOMPARE(clipboardText(), "before");
        state.setSelectedLens("Leica M6\u001Fnone");
        view.copySelection();
        QCOMPARE(clipboardText(), "before");

        state.setSelectedLens("Canon EOS R5\u001F" + QString::fromStdString(rf100));
        view.table()->setFocus();
        // Copy is sent as a key sequence to the focused table, so this tests the keyboard path
        // rather than a direct call.
        QTest::keySequence(view.table(), QKeySequence::Copy);
        // The photos alone in the third field, not the pictures.
        QCOMPARE(clipboardText(), "Canon EOS R5\t" + QString::fromStdString(rf100) + "\t3\t2");
    }

    void contextMenuCopy() {
        WindowState state(model);
        LensTableView view(&state);
        view.resize(900, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto copyAt = [&](const QPoint& position) {
            // The caller owns the returned menu, and unique_ptr deletes it after the action fires.
            std::unique_ptr<QMenu> menu(view.table()->makeContextMenu(position));
            QCOMPARE(menu->actions().size(), 1);
            QCOMPARE(menu->actions().first()->text(), "Copy");
            menu->actions().first()->trigger();
        };
        const QModelIndex top = view.table()->model()->index(0, 0);
        copyAt(view.table()->visualRect(top).center());
        // The copy line has tab-separated camera, lens, photos and videos, and gives "0" where the
        // table cell is blank.
        QCOMPARE(clipboardText(), "Canon EOS R5\t" + QString::fromStdString(rf24) + "\t1200\t0");
        // A point near the bottom of the 400-pixel viewport is below the four rows, so copying
        // there puts empty text on the clipboard.
        copyAt(QPoint(4, view.table()->viewport()->height() - 4));
        QCOMPARE(clipboardText(), QString());

        // Several rows come in the order they were built, whatever the sort.
        const std::vector<LensRow>& rows = view.model()->rows();
        // The ids are given out of order and include one unknown id; the output follows rows()
        // order, skips "gone", and joins lines with newlines.
        const QString text = view.model()->copyText({rows[2].id(), rows[0].id(), "gone"});
        QCOMPARE(text, rows[0].copyLine() + "\n" + rows[2].copyLine());
    }

    // A new scan and a changed counting option show once counted.
    void redrawsOnModelAndSettings() {
        // A separate model is used because replaceFile below would otherwise change the library
        // the other tests share.
        std::shared_ptr<LibraryModel> own = testing::modelOf(library());
        WindowState state(own);
        LensTableView view(&state);
        // Filtering to the R5 leaves only its two lenses.
        state.setSelectedCamera("Canon EOS R5");
        const int rf100Row =
            view.model()->rowOf("Canon EOS R5\u001F" + QString::fromStdString(rf100));
        const QModelIndex videos = view.model()->index(rf100Row, LensTableModel::videos);
        QCOMPARE(videos.data().toString(), "2");
        SettingsStore::shared().setValue("includeVideos", false);
        // QTRY waits because the recount after a settings change may finish after setValue
        // returns.
        QTRY_COMPARE(view.model()->index(rf100Row, LensTableModel::videos).data().toString(), "");
        // The setting is restored because SettingsStore is shared and later tests expect videos to
        // be counted.
        SettingsStore::shared().setValue("includeVideos", true);

        ScanFile rescanned = own->file();
        std::vector<tarnvik::MediaRecord> records(rescanned.records.begin(),
                                                  rescanned.records.end());
        // Only the first 1200 records are kept, which are the RF24 copies added first, so the R5
        // is left with a single lens.
        records.resize(1200);
        rescanned.records = std::move(records);
        own->replaceFile(rescanned, "Rescan");
        QTRY_COMPARE(column(view.table(), LensTableModel::pictures), QStringList{"1,200"});
    }

    // A column of fixed width never gets less than its text needs, also once new rows bring
    // longer texts into a table already shown, and its width changes after.
    void fixedColumnMakesRoomForNewRows() {
        QStandardItemModel shortTexts(1, 2);
        shortTexts.setItem(0, 0, new QStandardItem("Camera"));
        shortTexts.setItem(0, 1, new QStandardItem("1"));
        QStandardItemModel longTexts(1, 2);
        longTexts.setItem(0, 0, new QStandardItem("Camera"));
        longTexts.setItem(0, 1, new QStandardItem("1,234,567,890,123"));
        QSortFilterProxyModel rows;
        rows.setSourceModel(&shortTexts);
        SelectionTable table;
        table.setModel(&rows);
        table.setColumnWidths({{40, 100, true}, {10, 10}});
        table.resize(400, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const int needed = table.fontMetrics().horizontalAdvance("1,234,567,890,123");
        QVERIFY(table.horizontalHeader()->sectionSize(1) < needed);
        // Swapping the proxy's source model replaces the rows the way a redraw would bring them.
        rows.setSourceModel(&longTexts); // new rows, as a redraw brings them
        // The resize triggers a new width pass, and the column must still be no narrower than its
        // text.
        table.resize(420, 200);
        QTRY_VERIFY(table.horizontalHeader()->sectionSize(1) >= needed);
    }

    void noRowsShowThePlaceholder() {
        WindowState state(model);
        LensTableView view(&state);
        // No records come from this camera, so the table empties and the placeholder appears with
        // its title and description.
        state.setSelectedCamera("Leica M6");
        QCOMPARE(view.table()->model()->rowCount(), 0);
        QVERIFY(!view.placeholder()->isHidden());
        QCOMPARE(view.placeholder()->title(), "No Lenses");
        QCOMPARE(view.placeholder()->description(), "Nothing matches the current filters.");
        // Nikon has one lens, so the table shows one row again and the placeholder hides.
        state.setSelectedCamera("Nikon Z 6");
        QCOMPARE(view.table()->model()->rowCount(), 1);
        QVERIFY(view.placeholder()->isHidden());
    }
};

// QTEST_MAIN supplies main, which creates the application object and runs each private slot in
// turn.
QTEST_MAIN(LensTableViewTest)
#include "LensTableViewTest.moc"
