// Journeys through the assembled application, as a user makes them: shown windows at their
// real size, the real menu items and keys, the dialogs answered through the panels, and the
// sample photos of the fixtures.
#include "AppInfo.h"
#include "LibraryTestSupport.h"
#include "ShellTestSupport.h"
#include "ViewTestSupport.h"
#include "document/NativePath.h"
#include "document/ScanDocument.h"
#include "document/ScanPackage.h"
#include "model/AppearanceSetting.h"
#include "model/LibraryModel.h"
#include "model/SettingsStore.h"
#include "shell/ChartsSettingsTab.h"
#include "shell/DocumentController.h"
#include "shell/DocumentWindow.h"
#include "shell/GeneralSettingsTab.h"
#include "shell/HelpController.h"
#include "shell/HelpSection.h"
#include "shell/HelpWindow.h"
#include "shell/KestranaApp.h"
#include "shell/LibraryCommands.h"
#include "shell/SettingsView.h"
#include "shell/SettingsWindowController.h"
#include "shell/Translations.h"
#include "views/ContentView.h"
#include "views/FamiliesChart.h"
#include "views/FamiliesView.h"
#include "views/LensTableView.h"
#include "views/NoticeBanner.h"
#include "views/SelectionTable.h"
#include "views/SidebarView.h"
#include "views/StatusBarView.h"
#include "views/YearsView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPieSeries>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>
#include <QTranslator>
#include <QTreeWidget>

using namespace kestrana;
using namespace kestrana::testing;

namespace {

// Nine files, five of them pictures with a camera: a Canon, a Fujifilm, two Nikons and a
// Pentax, each with one lens.
const QString photosFolder = QStringLiteral("media/ianare-exif-samples");
// The start of the status text after the sample folder is scanned. The trailing separator is kept
// so that startsWith checks all three counts, while the scan's source and age that follow may
// vary.
const QString photosCounts = QStringLiteral("5 pictures  ·  5 cameras  ·  5 lenses  ·  ");
// Rows the lens table shows for that folder: one per lens, five cameras with one lens each.
constexpr int photosLenses = 5;
// Rows as sidebarRows builds them, each text plus a space plus its badge. The header row has an
// empty badge, so "Cameras " ends in a lone space.
const QStringList photosSidebar{"All Cameras 5",
                                "Cameras ",
                                "Canon EOS 40D 1",
                                "Fujifilm FinePix E500 1",
                                "Nikon D300 1",
                                "Nikon D70 1",
                                "PENTAX Corporation PENTAX K10D 1"};

// Sixteen assets, two of them in the trash and one hidden: thirteen pictures, nine of them
// from its files.
const QString photosLibrary =
    QStringLiteral("photos-libraries/osxphotos/Test-14.0.0.photoslibrary");

// Removes every '&' from its own copy of the text, so a title written "&File" compares equal to
// "File". The caller's string is left as it was.
QString withoutMnemonics(QString text) {
    return text.remove(u'&');
}

// Depth-first search over a list of actions and every submenu below them, by text without
// mnemonics. The first match in menu order wins, and the result is null when nothing matches.
QAction* findItem(const QList<QAction*>& actions, const QString& item) {
    for (QAction* action : actions) {
        if (withoutMnemonics(action->text()) == item) {
            return action;
        }
        // Descending into submenus is what lets entries of Open Recent be found by their file
        // name.
        if (action->menu()) {
            if (QAction* found = findItem(action->menu()->actions(), item)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The item `item` of the menu `menu` of a window's menu bar, in its submenus too.
QAction* menuItem(const QMainWindow* window, const QString& menu, const QString& item) {
    // Only the first top-level menu with this title is searched. If the item is not there, null is
    // returned without looking at later menus of the same name.
    for (QAction* entry : window->menuBar()->actions()) {
        if (withoutMnemonics(entry->text()) == menu && entry->menu()) {
            return findItem(entry->menu()->actions(), item);
        }
    }
    return nullptr;
}

// The texts of the sidebar's rows, each with its count, top to bottom.
QStringList sidebarRows(const DocumentWindow* window) {
    // QTreeWidgetItemIterator visits every item, children as well as top-level rows, in display
    // order, whatever is expanded.
    QStringList rows;
    QTreeWidget* list = window->content()->sidebar()->list();
    for (QTreeWidgetItemIterator it(list); *it; ++it) {
        // The badge is read from SidebarView::badgeRole as a string. A row without one adds
        // nothing after the space.
        rows << (*it)->text(0) + QLatin1Char(' ') +
                    (*it)->data(0, SidebarView::badgeRole).toString();
    }
    return rows;
}

// Lists the entries directly under the named menu, separators as "-". A submenu appears by its own
// title, not expanded. If several menus share the title, their entries are concatenated in
// menu-bar order.
QStringList menuItems(const QMainWindow* window, const QString& menu) {
    QStringList items;
    for (QAction* entry : window->menuBar()->actions()) {
        if (withoutMnemonics(entry->text()) == menu && entry->menu()) {
            for (const QAction* item : entry->menu()->actions()) {
                items << (item->isSeparator() ? QStringLiteral("-")
                                              : withoutMnemonics(item->text()));
            }
        }
    }
    return items;
}

// The whole text of the window's status bar, counts followed by the scan's source and age.
QString statusText(const DocumentWindow* window) {
    return window->content()->statusBar()->text();
}

// The table of whichever view is the window's main widget: lens table, families or years. For any
// other widget, such as the placeholder of a window without a library, the result is null.
QAbstractItemView* shownTable(const DocumentWindow* window) {
    QWidget* shown = window->content()->mainWidget();
    if (auto* lenses = qobject_cast<LensTableView*>(shown)) {
        return lenses->table();
    }
    if (auto* families = qobject_cast<FamiliesView*>(shown)) {
        return families->table();
    }
    if (auto* years = qobject_cast<YearsView*>(shown)) {
        return years->table();
    }
    return nullptr;
}

// The counts of the status text, without the source and age of the scan.
QString shownCounts(const DocumentWindow* window) {
    // Field 0 is everything before the first "  ·  from ", or the whole text when it is absent.
    // For example, "2 pictures  ·  2 cameras  ·  2 lenses  ·  from files …" gives "2 pictures  ·
    // 2 cameras  ·  2 lenses".
    return statusText(window).section(QStringLiteral("  ·  from "), 0, 0);
}

// -1 tells "no table on screen" apart from an empty table (0), which is what Undo Rescan leaves.
int tableRows(const DocumentWindow* window) {
    const QAbstractItemView* table = shownTable(window);
    return table ? table->model()->rowCount() : -1;
}

// The sum of the column titled `title` of the table on screen.
qint64 columnTotal(const DocumentWindow* window, const QString& title) {
    // The column is found by its header text. Its cells are summed after parsing their display
    // strings with the default locale, so grouped numbers such as "1,234" still add up.
    const QAbstractItemModel* model = shownTable(window)->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == title) {
            qint64 total = 0;
            for (int r = 0; r < model->rowCount(); ++r) {
                // QLocale::toLongLong returns 0 for a cell it cannot parse, so a blank cell adds
                // nothing.
                total += QLocale().toLongLong(model->index(r, c).data().toString());
            }
            return total;
        }
    }
    // -1 when no column has this title.
    return -1;
}

// The cells of the table on screen, row by row, columns joined by tabs.
QStringList tableLines(const DocumentWindow* window, const QList<int>& columns) {
    // Columns are chosen by index and read with the display role, the same text the user sees.
    const QAbstractItemModel* model = shownTable(window)->model();
    QStringList lines;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c : columns) {
            cells << model->index(r, c).data().toString();
        }
        // Joined by tabs so the lines compare directly with CSV rows whose commas were turned into
        // tabs.
        lines << cells.join(u'\t');
    }
    return lines;
}

// An empty array when the file cannot be opened. A missing export therefore reads as nothing and
// fails the comparisons that follow.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Path of a sample JPEG in the jpg folder of the sample photos, under the corpus root.
QString samplePhoto(const QString& corpus, const QString& name) {
    return corpus + QLatin1Char('/') + photosFolder + QStringLiteral("/jpg/") + name;
}

// Copies two of the sample photos into a new folder.
QString copyPhotos(const QString& corpus, const QString& folder) {
    // Two pictures from two cameras, each with one lens. The later tests expect exactly "2
    // pictures  ·  2 cameras  ·  2 lenses" from this folder.
    makeFolder(folder);
    for (const QString& name : {QStringLiteral("Canon_40D.jpg"), QStringLiteral("Nikon_D70.jpg")}) {
        QFile::copy(samplePhoto(corpus, name), folder + QLatin1Char('/') + name);
    }
    return folder;
}

} // namespace

// Journeys that each start from a fresh fixture and controller made by init. cleanup closes every
// window and drops both, so no test sees another's windows. The settings folder lives as long as
// the test object and is shared by every test.
class JourneysTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before any window exists, so the shell and view settings point at the temporary
    // folder from the start.
    void initTestCase() {
        prepareShellTests(settingsFolder_.path());
        prepareViewTests(settingsFolder_.path());
        // As the application does: in English, the singular of the counted texts.
        installTranslations(*qApp);
    }

    // Runs before each test. The fixture must exist first, because startApplication hands its
    // panels to the new controller.
    void init() {
        fixture_ = std::make_unique<ShellFixture>();
        startApplication();
    }

    void cleanup() {
        // Set before closing, so that a window with unsaved edits closes instead of staying open
        // on a cancelled question.
        fixture_->panels->unsavedAnswer = UnsavedChoice::discard;
        for (DocumentWindow* window : controller_->windows()) {
            window->close();
        }
        // The other top-level windows too: help, settings and any message box a test left open.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            window->close();
        }
        // LibraryCommands was built on *controller_, so it is dropped before the controller it
        // refers to.
        commands_.reset();
        controller_.reset();
        // Deferred deletions run now, so the next test starts with no window of this one still
        // pending.
        flushDeletions();
    }

    // The first scan of a new window shows its own counts, not those of the empty document it
    // replaced; undo and redo swap the whole content back and forth.
    void theFirstScanShowsTheChosenFolder_data() {
        // The same journey, once through the menu and once through the placeholder's button
        // pressed by Return.
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("File > Choose Library…") << true;
        QTest::newRow("the placeholder's button, by Return") << false;
    }
    void theFirstScanShowsTheChosenFolder() {
        QFETCH(bool, fromMenu);
        // corpusFolder gives an empty string when the corpus directory is not set, and the test is
        // then skipped.
        const QString folder = corpusFolder(photosFolder);
        if (folder.isEmpty()) {
            QSKIP("the sample files are not here (KESTRANA_CORPUS_DIR)");
        }
        DocumentWindow* window = newWindow();
        // The status of a new window before any library is chosen.
        QCOMPARE(statusText(window), QStringLiteral("No library chosen"));

        // The stubbed file panel answers the next folder question with this folder, so no real
        // dialog appears.
        fixture_->panels->files->openAnswer = folder;
        if (fromMenu) {
            trigger(window, "File", "Choose Library…");
        } else {
            press(window, Qt::Key_Return);
        }
        // waitForScan gives false after its timeout. The check then fails here rather than later
        // on partial counts.
        QVERIFY(waitForScan(window));
        QVERIFY2(statusText(window).startsWith(photosCounts), qPrintable(statusText(window)));
        QVERIFY(statusText(window).contains(QStringLiteral("from files")));
        QCOMPARE(tableRows(window), photosLenses);
        const QStringList cameras = sidebarRows(window);
        QCOMPARE(cameras, photosSidebar);

        // Choosing the library and scanning it are two undo steps. Undoing the scan leaves the
        // chosen library unscanned, with an empty table (0 rows, not -1).
        trigger(window, "Edit", "Undo Rescan");
        QCOMPARE(statusText(window), QStringLiteral("Not scanned yet"));
        QCOMPARE(tableRows(window), 0);
        trigger(window, "Edit", "Redo Rescan");
        QVERIFY2(statusText(window).startsWith(photosCounts), qPrintable(statusText(window)));
        QCOMPARE(tableRows(window), photosLenses);
        QCOMPARE(sidebarRows(window), photosSidebar);
        trigger(window, "Edit", "Undo Rescan");
        // The second undo takes back the choice itself, so the window is back to no library.
        trigger(window, "Edit", "Undo Choose Library");
        QCOMPARE(statusText(window), QStringLiteral("No library chosen"));
    }

    // A Photos library is counted from its database; one whose database cannot be used is
    // counted from its files, and the window says why.
    void aPhotosLibraryIsCountedFromItsDatabaseOrItsFiles() {
        // A library package with a database. The expected total below is 16 assets minus 2 in the
        // trash minus 1 hidden, which is 13.
        const QString library = corpusFolder(photosLibrary);
        if (library.isEmpty()) {
            QSKIP("the sample files are not here (KESTRANA_CORPUS_DIR)");
        }
        DocumentWindow* window = newWindow();
        fixture_->panels->files->openAnswer = library;
        trigger(window, "File", "Choose Library…");
        QVERIFY(waitForScan(window));
        QVERIFY2(statusText(window).contains(QStringLiteral("from Photos database")),
                 qPrintable(statusText(window)));
        // Pictures and videos together, since the database may count some of the 13 as videos.
        QCOMPARE(columnTotal(window, QStringLiteral("Pictures")) +
                     columnTotal(window, QStringLiteral("Videos")),
                 13);
        // isVisibleTo(window) tells whether the banner would show within the window, whatever the
        // window itself is doing on screen.
        QVERIFY(!window->content()->banner()->isVisibleTo(window));

        // The same originals beside a database that is not one.
        const QString broken = fixture_->path(QStringLiteral("Broken.photoslibrary"));
        // A package made by hand: a database folder whose file is not a database, beside the real
        // originals. The fallback to files then has pictures to count.
        QVERIFY(QDir().mkpath(broken + QStringLiteral("/database")));
        // QFile::link makes a symbolic link to the original folder instead of copying it.
        QVERIFY(QFile::link(library + QStringLiteral("/originals"),
                            broken + QStringLiteral("/originals")));
        // The database file holds plain text, so opening it as a database fails.
        QFile database(broken + QStringLiteral("/database/Photos.sqlite"));
        QVERIFY(database.open(QIODevice::WriteOnly));
        database.write("not a database");
        database.close();
        fixture_->panels->files->openAnswer = broken;
        trigger(window, "File", "Choose Library…");
        QVERIFY(waitForScan(window));
        QVERIFY2(statusText(window).contains(QStringLiteral("from files")),
                 qPrintable(statusText(window)));
        // Only that something was counted from the files; the file scan's total is not the
        // database's.
        QVERIFY(columnTotal(window, QStringLiteral("Pictures")) > 0);
        // The banner gives the reason for the fallback, starting with the fixed prefix checked
        // below.
        QVERIFY(window->content()->banner()->isVisibleTo(window));
        QVERIFY2(window->content()->banner()->text().startsWith(
                     QStringLiteral("The Photos database could not be used (")),
                 qPrintable(window->content()->banner()->text()));
    }

    // The lens table, the families and the years, and every chart form, count the same.
    void everyViewAndChartCountsTheSame() {
        const QString folder = corpusFolder(photosFolder);
        if (folder.isEmpty()) {
            QSKIP("the sample files are not here (KESTRANA_CORPUS_DIR)");
        }
        DocumentWindow* window = scannedWindow(folder);
        // The five pictures of the sample folder, one per camera.
        const qint64 total = 5;
        QCOMPARE(columnTotal(window, QStringLiteral("Pictures")) +
                     columnTotal(window, QStringLiteral("Videos")),
                 total);

        // Ctrl+2 shows the families view; below, Ctrl+3 shows the years and Ctrl+1 the lenses
        // again.
        press(window, Qt::Key_2, Qt::ControlModifier);
        QVERIFY(qobject_cast<FamiliesView*>(window->content()->mainWidget()));
        // Each chart style chosen from the View menu. The table beside the chart keeps the same
        // total.
        for (const char* style : {"Bar Chart", "Pie Chart", "Donut Chart"}) {
            trigger(window, "View", style);
            QCOMPARE(columnTotal(window, QStringLiteral("Pictures")), total);
            const auto* families = qobject_cast<FamiliesView*>(window->content()->mainWidget());
            const QList<QAbstractSeries*> series = families->chart()->chart()->series();
            QVERIFY(!series.isEmpty());
            // A pie series is expected for the pie and donut styles, and anything else for the bar
            // chart.
            QCOMPARE(series.first()->type() == QAbstractSeries::SeriesTypePie,
                     qstrcmp(style, "Bar Chart") != 0);
        }
        press(window, Qt::Key_3, Qt::ControlModifier);
        QVERIFY(qobject_cast<YearsView*>(window->content()->mainWidget()));
        // The years table splits the counts by year, but its sum is still the five pictures.
        QCOMPARE(columnTotal(window, QStringLiteral("Pictures")) +
                     columnTotal(window, QStringLiteral("Videos")),
                 total);
        press(window, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(tableRows(window), photosLenses);
        // After every view change, the lens view still shows the counts of the first scan.
        QVERIFY2(statusText(window).startsWith(photosCounts), qPrintable(statusText(window)));
    }

    // Saved, closed and opened again from the menu, from the command line and at the next
    // launch: the same counts, and at launch the same view. Revert goes back to the save.
    void aSavedScanComesBackAsItWas() {
        const QString folder = corpusFolder(photosFolder);
        if (folder.isEmpty()) {
            QSKIP("the sample files are not here (KESTRANA_CORPUS_DIR)");
        }
        DocumentWindow* window = scannedWindow(folder);
        // The years view is chosen before saving.
        press(window, Qt::Key_3, Qt::ControlModifier);
        const QString package = fixture_->path(QStringLiteral("Trip.kestrana"));
        // The answer has no extension. The package appears as Trip.kestrana, and proposedNames
        // records the name the save panel offered, Untitled.kestrana for a new document.
        fixture_->panels->saveAnswer = fixture_->path(QStringLiteral("Trip"));
        press(window, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(fixture_->panels->proposedNames, QStringList{QStringLiteral("Untitled.kestrana")});
        // Polled, so a save that completes after the key press still passes.
        QTRY_VERIFY(!window->isWindowModified());
        QVERIFY(window->windowTitle().startsWith(QStringLiteral("Trip")));
        // Counts without source and age, to compare after revert, reopen and relaunch.
        const QString counts = shownCounts(window);

        // Revert drops a rescan.
        press(window, Qt::Key_R, Qt::ControlModifier);
        QVERIFY(waitForScan(window));
        QVERIFY(window->isWindowModified());
        trigger(window, "File", "Revert");
        // The active window is fetched again, so the checks that follow apply to whichever window
        // now shows the document.
        window = controller_->activeWindow();
        QTRY_VERIFY(!window->isWindowModified());
        QCOMPARE(shownCounts(window), counts);
        // Revert leaves no undo history. With nothing to undo, the item's title is plain "Undo".
        QVERIFY(!menuItem(window, "Edit", "Undo")->isEnabled());

        // Closed, then opened from Open Recent.
        press(window, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(controller_->windows().empty());
        DocumentWindow* other = newWindow();
        // The Open Recent entry is titled by the file name. menuItem reaches it through findItem's
        // descent into the submenu.
        trigger(other, "File", "Trip.kestrana");
        window = controller_->activeWindow();
        // The recent document opens in a window of its own, not in the empty one.
        QVERIFY(window != other);
        QCOMPARE(window->path(), package);
        QCOMPARE(shownCounts(window), counts);
        window->close();
        other->close();

        // From the command line.
        controller_->openLaunchDocuments(KestranaApp::documentArguments({"kestrana", package}));
        window = controller_->activeWindow();
        QVERIFY(window);
        QCOMPARE(shownCounts(window), counts);
        // Years view again, so that the launch after Quit is expected to bring it back.
        press(window, Qt::Key_3, Qt::ControlModifier);

        // Quit, and launch again: the window comes back in the years view.
        trigger(window, "File", "Quit");
        QTRY_VERIFY(controller_->windows().empty());
        // Pending deletions run before a new controller replaces the old one, as in a fresh start.
        flushDeletions();
        startApplication();
        // Launch with no arguments: the window of the previous session comes back.
        controller_->launch({});
        window = controller_->activeWindow();
        QVERIFY(window);
        QCOMPARE(window->path(), package);
        QVERIFY(qobject_cast<YearsView*>(window->content()->mainWidget()));
        QCOMPARE(shownCounts(window), counts);
    }

    // Closing a window with unsaved changes asks, naming the document; Cancel keeps it open.
    void closingAnEditedWindowAsksFirst() {
        // writePackage writes a package of scanOf(3), three pictures, and openDocument opens it in
        // a window.
        DocumentWindow* window = controller_->openDocument(
            writePackage(fixture_->path(QStringLiteral("Trip.kestrana")), scanOf(3)));
        // An empty folder scans to nothing, and replacing the records marks the window edited.
        const QString folder = makeFolder(fixture_->path(QStringLiteral("Empty")));
        fixture_->panels->files->openAnswer = folder;
        trigger(window, "File", "Choose Library…");
        QVERIFY(waitForScan(window));
        // Cancel makes the first Ctrl+W ask and then keep the window.
        fixture_->panels->unsavedAnswer = UnsavedChoice::cancel;
        press(window, Qt::Key_W, Qt::ControlModifier);
        // askedToSave records the document's name as asked, without the extension.
        QCOMPARE(fixture_->panels->askedToSave, QStringList{QStringLiteral("Trip")});
        QVERIFY(window->isVisible());
        fixture_->panels->unsavedAnswer = UnsavedChoice::discard;
        press(window, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(controller_->windows().empty());
    }

    // A package named with a trailing slash, as shell completion writes it, is the package.
    void aPackagePathEndingInASlashIsThePackage() {
        const QString package =
            writePackage(fixture_->path(QStringLiteral("Trip.kestrana")), scanOf(3));
        const QString current = QDir::currentPath();
        // The current directory is changed only around documentArguments, where the relative name
        // is resolved, and restored right after.
        QDir::setCurrent(fixture_->files.path());
        const QStringList arguments =
            KestranaApp::documentArguments({"kestrana", QStringLiteral("Trip.kestrana/")});
        QDir::setCurrent(current);
        controller_->launch(arguments);
        DocumentWindow* window = controller_->activeWindow();
        QVERIFY(window);
        QCOMPARE(window->path(), package);
        // "[*]" is where Qt shows the modified mark. The title is the name without extension or
        // slash.
        QCOMPARE(window->windowTitle(), QStringLiteral("Trip[*]"));
        QVERIFY(menuItems(window, "File").contains(QStringLiteral("Open Recent")));
        // The Open Recent entry's tool tip is the full path of the package.
        QCOMPARE(findItem(menuItem(window, "File", "Open Recent")->menu()->actions(),
                          QStringLiteral("Trip.kestrana"))
                     ->toolTip(),
                 package);
        // Saving writes in place, without asking where.
        fixture_->panels->files->openAnswer = makeFolder(fixture_->path(QStringLiteral("Empty")));
        trigger(window, "File", "Choose Library…");
        QVERIFY(waitForScan(window));
        press(window, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!window->isWindowModified());
        // A document with a path is saved where it is, so the save panel proposed no name.
        QVERIFY(fixture_->panels->proposedNames.isEmpty());
    }

    // Saving a document over one that another window shows is refused, and says why.
    void saveAsOverADocumentOpenElsewhereIsRefused() {
        const QString trip =
            writePackage(fixture_->path(QStringLiteral("Trip.kestrana")), scanOf(3));
        DocumentWindow* tripWindow = controller_->openDocument(trip);
        DocumentWindow* window = newWindow();
        // Save As aimed at the package another window shows.
        fixture_->panels->saveAnswer = trip;
        trigger(window, "File", "Save As…");
        // errors collects the text of each error alert the panels were asked to show.
        QCOMPARE(fixture_->panels->errors,
                 QStringList{QStringLiteral("The document “Trip” is open in another window.\n"
                                            "Close it there first, or save this document under "
                                            "another name.")});
        // Both documents keep their paths, and the other window still shows its three pictures.
        QVERIFY(window->path().isEmpty());
        QCOMPARE(tripWindow->path(), trip);
        QCOMPARE(columnTotal(tripWindow, QStringLiteral("Pictures")), 3);
    }

    // The exports write what the window shows; one that fails is shown on the window.
    void exportsWriteWhatTheWindowShows() {
        const QString folder = corpusFolder(photosFolder);
        if (folder.isEmpty()) {
            QSKIP("the sample files are not here (KESTRANA_CORPUS_DIR)");
        }
        DocumentWindow* window = scannedWindow(folder);
        const QString csvPath = fixture_->path(QStringLiteral("lenses.csv"));
        // files->saveAnswer answers export panels; panels->saveAnswer is for saving documents.
        fixture_->panels->files->saveAnswer = csvPath;
        // Ctrl+Shift+E exports the lens table as CSV.
        press(window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        // saveRequests records each export question. The name proposed by the last one ends in
        // .csv.
        QVERIFY(fixture_->panels->files->saveRequests.back().proposedName.endsWith(
            QStringLiteral(".csv")));
        QStringList csv = QString::fromUtf8(readBytes(csvPath)).split(u'\n');
        // Only the first five header fields are checked.
        QCOMPARE(csv.takeFirst().section(u',', 0, 4),
                 QStringLiteral("vendor,camera,lens,pictures,videos"));
        // Drops the empty string that the final newline leaves after split.
        csv.removeAll(QString());
        QStringList written;
        for (const QString& line : csv) {
            // Fields 1 to 3 with tabs for commas, in the shape of tableLines. For example,
            // "v,c,l,1,0" becomes "c\tl\t1".
            written << line.section(u',', 1, 3).replace(u',', u'\t');
        }
        QStringList shown = tableLines(window, {0, 1, 2});
        // Sorted on both sides, so the order of rows in the file does not matter.
        written.sort();
        shown.sort();
        QCOMPARE(written, shown);

        const QString jsonPath = fixture_->path(QStringLiteral("lenses.json"));
        fixture_->panels->files->saveAnswer = jsonPath;
        trigger(window, "File", "Export Lenses as JSON…");
        const QJsonObject json = QJsonDocument::fromJson(readBytes(jsonPath)).object();
        // The JSON names the sidebar selection it was exported from.
        QCOMPARE(json.value(QStringLiteral("selection")).toString(), QStringLiteral("All Cameras"));
        QCOMPARE(json.value(QStringLiteral("rows")).toArray().size(), photosLenses);
        qint64 pictures = 0;
        // The JSON rows' pictures must add up to the table's Pictures column.
        for (const QJsonValue row : json.value(QStringLiteral("rows")).toArray()) {
            pictures += row.toObject().value(QStringLiteral("pictures")).toInteger();
        }
        QCOMPARE(pictures, columnTotal(window, QStringLiteral("Pictures")));

        // A folder that is not there: the export fails, and the window says so.
        fixture_->panels->files->saveAnswer = fixture_->path(QStringLiteral("missing/lenses.csv"));
        press(window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        // Polled until the failure's alert has been recorded.
        QTRY_COMPARE(fixture_->panels->errors.size(), 1);
        QVERIFY2(fixture_->panels->errors.first().startsWith(QStringLiteral("Export failed: ")),
                 qPrintable(fixture_->panels->errors.first()));
        // The failed export leaves the window's counts as they were.
        QVERIFY2(statusText(window).startsWith(photosCounts), qPrintable(statusText(window)));
    }

    // A library that cannot be remembered is shown on the window, and the records stay.
    void aLibraryThatCannotBeRememberedIsShown() {
        DocumentWindow* window = controller_->openDocument(
            writePackage(fixture_->path(QStringLiteral("Trip.kestrana")), scanOf(3)));
        // A folder that does not exist.
        fixture_->panels->files->openAnswer = fixture_->path(QStringLiteral("Nowhere"));
        trigger(window, "File", "Choose Library…");
        QTRY_COMPARE(fixture_->panels->errors.size(), 1);
        QVERIFY2(fixture_->panels->errors.first().startsWith(
                     QStringLiteral("Could not remember the library: ")),
                 qPrintable(fixture_->panels->errors.first()));
        // The three pictures of the document stay, and the window is not marked edited.
        QCOMPARE(columnTotal(window, QStringLiteral("Pictures")), 3);
        QVERIFY(!window->isWindowModified());
    }

    // A library folder that has gone is not a library without pictures: the rescan reports it
    // and keeps the records, with no undo step. An empty folder still scans to nothing.
    void aRescanOfAGoneLibraryKeepsTheRecords() {
        // The corpus root itself, since this test copies two pictures from it.
        const QString corpus = corpusDir();
        if (corpus.isEmpty()) {
            QSKIP("the sample files are not here (KESTRANA_CORPUS_DIR)");
        }
        const QString folder = copyPhotos(corpus, fixture_->path(QStringLiteral("Photos")));
        DocumentWindow* window = scannedWindow(folder);
        const QString counts = shownCounts(window);
        QCOMPARE(counts, QStringLiteral("2 pictures  ·  2 cameras  ·  2 lenses"));

        // The library folder is removed before the rescan.
        QVERIFY(QDir(folder).removeRecursively());
        press(window, Qt::Key_R, Qt::ControlModifier);
        QVERIFY(waitForScan(window));
        // The error names the folder and ends in a newline.
        QTRY_COMPARE(fixture_->panels->errors,
                     QStringList{QStringLiteral("The library could not be opened: "
                                                "The folder “Photos” could not be found.\n")});
        QCOMPARE(shownCounts(window), counts);
        // The failed rescan added no undo step, so this undoes the first scan. Redo then brings
        // its records back.
        trigger(window, "Edit", "Undo Rescan");
        QCOMPARE(statusText(window), QStringLiteral("Not scanned yet"));
        trigger(window, "Edit", "Redo Rescan");

        // The folder is back, empty. Its rescan gives zero counts and adds no error: the count of
        // errors stays 1.
        makeFolder(folder);
        press(window, Qt::Key_R, Qt::ControlModifier);
        QVERIFY(waitForScan(window));
        QCOMPARE(shownCounts(window), QStringLiteral("0 pictures  ·  0 cameras  ·  0 lenses"));
        QCOMPARE(fixture_->panels->errors.size(), 1);
    }

    // A document whose library was away when it opened: its own folder, back and chosen again,
    // is read afresh, and one Undo goes back to the saved records.
    void aLibraryBackFromAwayIsScannedWhenChosenAgain() {
        const QString corpus = corpusDir();
        if (corpus.isEmpty()) {
            QSKIP("the sample files are not here (KESTRANA_CORPUS_DIR)");
        }
        const QString folder = copyPhotos(corpus, fixture_->path(QStringLiteral("Photos")));
        DocumentWindow* window = scannedWindow(folder);
        const QString saved = shownCounts(window);
        fixture_->panels->saveAnswer = fixture_->path(QStringLiteral("Trip"));
        press(window, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!window->isWindowModified());
        // The saved package's path, to open again once the library has moved.
        const QString package = window->path();
        press(window, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(controller_->windows().empty());

        const QString away = fixture_->path(QStringLiteral("Photos away"));
        // The library is renamed away before the document opens.
        QVERIFY(QDir().rename(folder, away));
        window = controller_->openDocument(package);
        QVERIFY(window);
        QCOMPARE(shownCounts(window), saved);
        // With the library away, the banner shows and Rescan is disabled, while the saved records
        // are still shown.
        QVERIFY(window->content()->banner()->isVisibleTo(window));
        QVERIFY(!window->content()->rescanAction()->isEnabled());

        // Back, with one picture more.
        QVERIFY(QFile::copy(samplePhoto(corpus, QStringLiteral("Pentax_K10D.jpg")),
                            away + QStringLiteral("/Pentax_K10D.jpg")));
        QVERIFY(QDir().rename(away, folder));
        fixture_->panels->files->openAnswer = folder;
        trigger(window, "File", "Choose Library…");
        // Choosing the same folder again scans it afresh.
        QVERIFY(waitForScan(window));
        // The two copied pictures plus the one added.
        QCOMPARE(shownCounts(window), QStringLiteral("3 pictures  ·  3 cameras  ·  3 lenses"));
        QVERIFY(!window->content()->banner()->isVisibleTo(window));
        QVERIFY(window->isWindowModified());

        // One undo goes back to the saved records. Nothing is left to undo, and Rescan is enabled
        // since the folder is there.
        trigger(window, "Edit", "Undo Rescan");
        QCOMPARE(shownCounts(window), saved);
        QVERIFY(!menuItem(window, "Edit", "Undo")->isEnabled());
        QVERIFY(window->content()->rescanAction()->isEnabled());
    }

    // A rescan that finds the library as it was shows the same; one that finds a picture
    // changed in place (the same name, another camera) shows the change, and Undo and Redo
    // go back and forth between the cameras before and after.
    void aRescanShowsAPictureThatChangedInPlace() {
        const QString corpus = corpusDir();
        if (corpus.isEmpty()) {
            QSKIP("the sample files are not here (KESTRANA_CORPUS_DIR)");
        }
        const QString folder = copyPhotos(corpus, fixture_->path(QStringLiteral("Photos")));
        DocumentWindow* window = scannedWindow(folder);
        const QStringList before{QStringLiteral("All Cameras 2"), QStringLiteral("Cameras "),
                                 QStringLiteral("Canon EOS 40D 1"), QStringLiteral("Nikon D70 1")};
        QCOMPARE(sidebarRows(window), before);
        press(window, Qt::Key_R, Qt::ControlModifier);
        QVERIFY(waitForScan(window));
        // A rescan of unchanged files gives the same rows.
        QCOMPARE(sidebarRows(window), before);

        // The second copied picture is replaced, under the same name, by a picture from another
        // camera.
        const QString changed = folder + QStringLiteral("/Nikon_D70.jpg");
        QVERIFY(QFile::remove(changed));
        QVERIFY(QFile::copy(samplePhoto(corpus, QStringLiteral("Pentax_K10D.jpg")), changed));
        press(window, Qt::Key_R, Qt::ControlModifier);
        QVERIFY(waitForScan(window));
        QStringList after = before;
        // The replaced camera's row takes the last place, the same place as the camera it
        // replaced.
        after.last() = QStringLiteral("PENTAX Corporation PENTAX K10D 1");
        QCOMPARE(sidebarRows(window), after);
        // Undo and Redo swap whole contents, so the sidebar goes back and forth between the two
        // lists.
        trigger(window, "Edit", "Undo Rescan");
        QCOMPARE(sidebarRows(window), before);
        trigger(window, "Edit", "Redo Rescan");
        QCOMPARE(sidebarRows(window), after);
    }

    // Every page of the manual opens from its row, clicked; the arrow keys walk the pages over
    // the section headers; Ctrl+W and Escape close the window.
    void helpPagesOpenFromTheSidebar() {
        DocumentWindow* window = newWindow();
        trigger(window, "Help", "Kestrana Help");
        HelpWindow* help = openHelp();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowActive(help));
        // The help window's only tree widget is its sidebar.
        QTreeWidget* sidebar = help->findChild<QTreeWidget*>();
        for (const HelpPage& page : HelpSection::allPages()) {
            QTreeWidgetItem* row = nullptr;
            // There is no break, so if two rows share a title, the last of them is clicked.
            for (QTreeWidgetItemIterator it(sidebar); *it; ++it) {
                if ((*it)->text(0) == page.title) {
                    row = *it;
                }
            }
            QVERIFY2(row, qPrintable(page.title));
            // Scrolled into view first, so that the row's visual rect lies inside the viewport the
            // click is sent to.
            sidebar->scrollToItem(row);
            QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                              sidebar->visualItemRect(row).center());
            // Both the controller's current slug and the browser's file, slug plus ".html", must
            // follow the click.
            QCOMPARE(help->controller()->currentSlug(), std::optional<QString>(page.slug));
            QVERIFY2(help->controller()->browser()->source().fileName().endsWith(
                         page.slug + QStringLiteral(".html")),
                     qPrintable(page.slug));
        }

        // Up from the first page of a section: the last page of the one before.
        const std::vector<HelpSection> sections = HelpSection::all();
        // The first page of the second section. Up from it must pass over that section's header.
        help->select(sections[1].pages.front().slug);
        QTest::keyClick(sidebar, Qt::Key_Up);
        QCOMPARE(help->controller()->currentSlug(),
                 std::optional<QString>(sections[0].pages.back().slug));
        // Down goes back over the header to the same page.
        QTest::keyClick(sidebar, Qt::Key_Down);
        QCOMPARE(help->controller()->currentSlug(),
                 std::optional<QString>(sections[1].pages.front().slug));
        // A click on a header changes nothing.
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                          sidebar->visualItemRect(sidebar->topLevelItem(2)).center());
        QCOMPARE(help->selection(), std::optional<QString>(sections[1].pages.front().slug));

        // Ctrl+W closes the help window. openHelp only counts visible windows, so a closed one is
        // no longer found.
        press(help, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!openHelp());
        // The closed window is deleted before help is opened again.
        flushDeletions();
        trigger(window, "Help", "Kestrana Help");
        help = openHelp();
        QVERIFY(help);
        press(help, Qt::Key_Escape);
        // Polled, since the window may close after the key press returns.
        QTRY_VERIFY(!openHelp());
    }

    // Each control of the settings changes what the application shows.
    void settingsChangeWhatTheWindowShows() {
        const QString library = corpusFolder(photosLibrary);
        if (library.isEmpty()) {
            QSKIP("the sample files are not here (KESTRANA_CORPUS_DIR)");
        }
        // A library with a database, so switching the source to files is visible in the status
        // text.
        DocumentWindow* window = scannedWindow(library);
        QVERIFY(statusText(window).contains(QStringLiteral("from Photos database")));
        trigger(window, "Edit", "Settings…");
        SettingsWindowController& settings = SettingsWindowController::shared();
        QVERIFY(QTest::qWaitForWindowActive(settings.window()));
        GeneralSettingsTab* general = settings.view()->general();

        // The library source takes effect at the next rescan.
        general->librarySource()->setFocus();
        // End selects the combo box's last item, Files.
        QTest::keyClick(general->librarySource(), Qt::Key_End);
        QCOMPARE(general->librarySource()->currentText(), QStringLiteral("Files"));
        // The source only applies to the next scan, so a rescan is needed to see it.
        press(window, Qt::Key_R, Qt::ControlModifier);
        QVERIFY(waitForScan(window));
        QVERIFY2(statusText(window).contains(QStringLiteral("from files")),
                 qPrintable(statusText(window)));

        const QStringList flat = sidebarRows(window);
        // Clicked 8 pixels from the left, over the box itself, at mid-height. The View menu item
        // mirrors the setting.
        QTest::mouseClick(general->groupByVendor(), Qt::LeftButton, {},
                          QPoint(8, general->groupByVendor()->height() / 2));
        QVERIFY(menuItem(window, "View", "Group Cameras by Vendor")->isChecked());
        QVERIFY(sidebarRows(window) != flat);

        // Each appearance button in turn. Only Dark makes the window's background lightness fall
        // below 128.
        for (QAbstractButton* button : general->appearance()->buttons()) {
            QTest::mouseClick(button, Qt::LeftButton);
            const bool dark = button->text() == QStringLiteral("Dark");
            QTRY_COMPARE(window->palette().color(QPalette::Window).lightness() < 128, dark);
        }

        // Shows the charts tab, and Ctrl+2 shows the families chart that the buttons act on.
        settings.itemAction(SettingsTab::charts)->trigger();
        QTRY_VERIFY(settings.view()->charts()->isVisible());
        press(window, Qt::Key_2, Qt::ControlModifier);
        for (QAbstractButton* button : settings.view()->charts()->chartStyle()->buttons()) {
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
            // Each chart style button checks the View menu item of the same text and sets the
            // series type.
            QVERIFY2(menuItem(window, "View", button->text())->isChecked(),
                     qPrintable(button->text()));
            const auto* families = qobject_cast<FamiliesView*>(window->content()->mainWidget());
            QCOMPARE(families->chart()->chart()->series().first()->type() ==
                         QAbstractSeries::SeriesTypePie,
                     button->text() != QStringLiteral("Bar Chart"));
        }
        // Light again, so that the appearance stored in the settings does not carry into later
        // tests.
        apply(AppearanceSetting::light);
    }

    // A counting option changed from the menu is counted aside: the window goes on showing the
    // counts of before, says it is counting and shows a busy pointer, then shows the new counts.
    // Of two quick changes the last one's counts stay; a window closed while its counts are made
    // goes at once, its model with it.
    void aChangedCountingOptionIsCountedAside() {
        // All three counting options on, so the 300 pictures, 200 videos and 100 front-camera
        // pictures built below count 600.
        countEverything();
        tarnvik::MediaRecord picture;
        picture.fileName = "IMG_1.JPG";
        picture.mimeType = "image/jpeg";
        picture.make = "Canon";
        picture.model = "Canon EOS R5";
        picture.lensModel = "RF24-105mm F4 L IS USM";
        // Copies of the picture record with another name and type, or another camera and lens.
        tarnvik::MediaRecord video = picture;
        video.fileName = "MVI_1.MOV";
        video.mimeType = "video/quicktime";
        tarnvik::MediaRecord selfie = picture;
        selfie.make = "Apple";
        selfie.model = "iPhone 12";
        selfie.lensModel = "iPhone 12 front TrueDepth camera 2.71mm f/2.2";
        ScanFile file;
        // The scan's time is now and its source is "files", as a scan of a folder records it.
        file.scan = ScanFile::Scan{std::chrono::system_clock::now(), 1.0, "files"};
        std::vector<tarnvik::MediaRecord> records(300, picture);
        records.insert(records.end(), 200, video);
        records.insert(records.end(), 100, selfie);
        file.records = std::move(records);
        const QString path = fixture_->files.filePath(QStringLiteral("Counted.kestrana"));
        // The package is written directly, without a window, and then opened.
        ScanPackage::write(file, nativePath(path));
        DocumentWindow* window = controller_->openDocument(path);
        QVERIFY(window && QTest::qWaitForWindowActive(window));
        QCOMPARE(sidebarRows(window).value(0), QStringLiteral("All Cameras 600"));

        // Turning videos off starts a count in the background. Until it ends, the old 600 stays on
        // screen, with "Counting…" and a busy pointer.
        trigger(window, "View", "Show Videos");
        QCOMPARE(statusText(window), QStringLiteral("Counting…"));
        QCOMPARE(window->content()->cursor().shape(), Qt::BusyCursor);
        QCOMPARE(sidebarRows(window).value(0), QStringLiteral("All Cameras 600"));
        // 600 minus the 200 videos is 400.
        QTRY_COMPARE(sidebarRows(window).value(0), QStringLiteral("All Cameras 400"));
        QVERIFY2(shownCounts(window).startsWith(QStringLiteral("400 pictures")),
                 qPrintable(statusText(window)));
        QCOMPARE(window->content()->cursor().shape(), Qt::ArrowCursor);

        // Front cameras off, then videos on again. Only the last state counts: 300 pictures plus
        // 200 videos is 500.
        trigger(window, "View", "Show Front Cameras");
        trigger(window, "View", "Show Videos");
        QCOMPARE(statusText(window), QStringLiteral("Counting…"));
        QTRY_COMPARE(sidebarRows(window).value(0), QStringLiteral("All Cameras 500"));
        // Delivers any event still queued, so that a late result of the first change would show
        // here and fail the check.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(sidebarRows(window).value(0), QStringLiteral("All Cameras 500"));
        QVERIFY2(shownCounts(window).startsWith(QStringLiteral("500 pictures")),
                 qPrintable(statusText(window)));

        // QPointer becomes null once the model is deleted.
        const QPointer<LibraryModel> model = window->document().model().get();
        trigger(window, "View", "Group iPhone Lenses");
        QCOMPARE(statusText(window), QStringLiteral("Counting…"));
        // Closed while its counts are being made: the window and then its model must go.
        press(window, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(controller_->windows().empty());
        QTRY_VERIFY(model.isNull());
        // Back to the defaults, for the tests that follow.
        countEverything();
    }

    // With only the help or the settings window left, the application's commands still answer
    // there: New, Open, Quit, and Close for the window itself.
    void theAppCommandsWorkFromTheHelpAndSettingsWindows() {
        DocumentWindow* window = newWindow();
        trigger(window, "Help", "Kestrana Help");
        trigger(window, "Edit", "Settings…");
        // The settings window is shared, one for the whole application.
        QWidget* settings = SettingsWindowController::shared().window();
        press(window, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(controller_->windows().empty());

        // static_cast gives both entries the same type, QWidget*, for the initializer list. Help
        // is taken first, while its window is still visible.
        for (QWidget* only : {static_cast<QWidget*>(openHelp()), settings}) {
            press(only, Qt::Key_N, Qt::ControlModifier);
            // std::size_t{1} matches the type of windows().size() for QCOMPARE.
            QCOMPARE(controller_->windows().size(), std::size_t{1});
            controller_->windows().front()->close();

            // panels->openAnswer answers the Open question for documents; files->openAnswer
            // answers the folder question for libraries.
            fixture_->panels->openAnswer =
                writePackage(fixture_->path(QStringLiteral("Trip.kestrana")), scanOf(3));
            press(only, Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(controller_->windows().size(), std::size_t{1});
            QCOMPARE(controller_->windows().front()->path(),
                     fixture_->path(QStringLiteral("Trip.kestrana")));

            // Quit asks about the edited document; cancelled, nothing closes.
            DocumentWindow* trip = controller_->windows().front();
            fixture_->panels->files->openAnswer =
                makeFolder(fixture_->path(QStringLiteral("Empty")));
            trigger(trip, "File", "Choose Library…");
            QVERIFY(waitForScan(trip));
            fixture_->panels->unsavedAnswer = UnsavedChoice::cancel;
            press(only, Qt::Key_Q, Qt::ControlModifier);
            // takeFirst empties askedToSave, so the check holds again on the next turn of the
            // loop.
            QCOMPARE(fixture_->panels->askedToSave.takeFirst(), QStringLiteral("Trip"));
            QVERIFY(trip->isVisible());
            fixture_->panels->unsavedAnswer = UnsavedChoice::discard;
            trip->close();
            flushDeletions();

            // Ctrl+W acts on the help or settings window itself. Only the help window is followed
            // by a flush of deletions.
            press(only, Qt::Key_W, Qt::ControlModifier);
            QTRY_VERIFY(!only->isVisible());
            if (only != settings) {
                flushDeletions();
            }
        }
    }

    // Help > About Kestrana, right before the update check: name, version, build and icon.
    void aboutKestranaShowsTheVersion() {
        DocumentWindow* window = newWindow();
        const QStringList help = menuItems(window, "Help");
        // The item must exist and not be the first.
        const qsizetype about = help.indexOf(QStringLiteral("About Kestrana"));
        QVERIFY(about > 0);
        QCOMPARE(help.value(about + 1), QStringLiteral("Check for Updates…"));
        trigger(window, "Help", "About Kestrana");
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeWindow());
        // The box may not be the active window at once, so it is polled. The assignment is inside
        // the condition, hence the extra parentheses.
        QTRY_VERIFY((box = qobject_cast<QMessageBox*>(QApplication::activeWindow())));
        const brisolde::AppInfo app = brisolde::AppInfo::current();
        QCOMPARE(box->windowTitle(), QStringLiteral("About Kestrana"));
        QVERIFY(box->text().contains(QStringLiteral("Kestrana")));
        // The informative text is "Version" followed by the build in parentheses.
        QCOMPARE(box->informativeText(),
                 QStringLiteral("Version %1 (%2)").arg(app.version).arg(app.build));
        QVERIFY(!box->iconPixmap().isNull());
        box->close();
    }

    // Last, since it changes the language: the alerts and the About box in French.
    void inFrenchToo() {
        QTranslator french;
        // The French translation comes from the resources under :/i18n.
        QVERIFY(french.load(QStringLiteral("kestrana_fr"), QStringLiteral(":/i18n")));
        QCoreApplication::installTranslator(&french);
        // cleanup and init rebuild the controller and its windows, so the menus are made with the
        // French texts.
        cleanup();
        init();
        DocumentWindow* window = controller_->openDocument(
            writePackage(fixture_->path(QStringLiteral("Trip.kestrana")), scanOf(3)));
        fixture_->panels->files->saveAnswer = fixture_->path(QStringLiteral("missing/l.csv"));
        press(window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(fixture_->panels->errors.size(), 1);
        QVERIFY2(fixture_->panels->errors.first().startsWith(
                     QStringLiteral("Échec de l’export\u00a0: ")),
                 qPrintable(fixture_->panels->errors.first()));
        trigger(window, "Aide", "À propos de Kestrana");
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = qobject_cast<QMessageBox*>(QApplication::activeWindow())));
        QCOMPARE(box->windowTitle(), QStringLiteral("À propos de Kestrana"));
        QVERIFY(box->informativeText().startsWith(QStringLiteral("Version ")));
        box->close();
        // The translator is removed before the local QTranslator goes out of scope.
        QCoreApplication::removeTranslator(&french);
    }

private:
    void startApplication() {
        // The controller answers its dialogs through the fixture's panels. LibraryCommands gets an
        // empty callback.
        controller_ = std::make_unique<DocumentController>(fixture_->panels);
        commands_ = std::make_unique<LibraryCommands>(*controller_, [] {});
    }

    // The counting options as they are by default.
    static void countEverything() {
        // The three counting options, all true by default.
        for (const char* key : {"includeFront", "includeVideos", "normalizeApple"}) {
            SettingsStore::shared().setValue(QString::fromLatin1(key), true);
        }
    }

    // Empty when the sample files are not here.
    static QString corpusFolder(const QString& relative) {
        // Empty when the corpus directory is not set; callers then skip.
        const QString corpus = corpusDir();
        return corpus.isEmpty() ? QString() : corpus + QLatin1Char('/') + relative;
    }

    // File > New, as the first launch makes it; the window is shown and active.
    DocumentWindow* newWindow() {
        // A failure to become active only warns, so the caller's own checks still decide the test.
        DocumentWindow* window = controller_->newDocument();
        if (!QTest::qWaitForWindowActive(window)) {
            qWarning("the new window did not become active");
        }
        return window;
    }

    // A new window that has scanned `folder`, chosen through File > Choose Library….
    DocumentWindow* scannedWindow(const QString& folder) {
        DocumentWindow* window = newWindow();
        // The folder the stubbed panel gives when File > Choose Library… asks.
        fixture_->panels->files->openAnswer = folder;
        trigger(window, "File", "Choose Library…");
        if (!waitForScan(window)) {
            qWarning("the scan did not end");
        }
        return window;
    }

    static HelpWindow* openHelp() {
        // The first visible help window. A closed window not yet deleted is hidden, so it is not
        // counted.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* help = qobject_cast<HelpWindow*>(window); help && help->isVisible()) {
                return help;
            }
        }
        return nullptr;
    }

    // A key pressed in `window`, once it is the active window, as the user's keys only reach
    // the window in front.
    static void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // Keys only reach the active window, so the window is activated and waited for first.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, key, modifiers);
    }

    // Menu and item are UTF-8 literals, since titles like "Choose Library…" and "À propos de
    // Kestrana" contain non-ASCII characters.
    static void trigger(const QMainWindow* window, const char* menu, const char* item) {
        QAction* action = menuItem(window, QString::fromUtf8(menu), QString::fromUtf8(item));
        QVERIFY2(action, item);
        // A disabled command fails the test instead of doing nothing without a word.
        QVERIFY2(action->isEnabled(), item);
        action->trigger();
    }

    // Until Rescan can be chosen again: the scan has ended and its result is shown.
    static bool waitForScan(const DocumentWindow* window) {
        // Rescan is disabled while a scan runs, so its return to enabled marks the end. The wait
        // is polled for up to 60 seconds.
        return QTest::qWaitFor([window] { return window->content()->rescanAction()->isEnabled(); },
                               60000);
    }

    // Made with the test object, so the settings folder exists before initTestCase runs and
    // outlasts every test.
    testing::SettingsFolder settingsFolder_;
    std::unique_ptr<ShellFixture> fixture_;
    std::unique_ptr<DocumentController> controller_;
    std::unique_ptr<LibraryCommands> commands_;
};

// QTEST_MAIN makes the QApplication and runs the slots in declared order: initTestCase, then init,
// the test and cleanup for each. inFrenchToo runs last because it is declared last.
QTEST_MAIN(JourneysTest)
#include "JourneysTest.moc"
