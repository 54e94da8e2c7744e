// Journeys through the assembled application, as a user makes them: shown windows at their
// real size, the real menu items and keys, the dialogs answered through the panels, and the
// sample photos of the fixtures.
#include "LibraryTestSupport.h"
#include "ShellTestSupport.h"
#include "ViewTestSupport.h"
#include "shell/DocumentController.h"
#include "shell/DocumentWindow.h"
#include "shell/LibraryCommands.h"
#include "views/ContentView.h"
#include "views/FamiliesView.h"
#include "views/LensTableView.h"
#include "views/SelectionTable.h"
#include "views/SidebarView.h"
#include "views/StatusBarView.h"
#include "views/YearsView.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace kestrana;
using namespace kestrana::testing;

namespace {

// Nine files, five of them pictures with a camera: a Canon, a Fujifilm, two Nikons and a
// Pentax, each with one lens.
const QString photosFolder = QStringLiteral("media/ianare-exif-samples");
const QString photosCounts = QStringLiteral("5 pictures  ·  5 cameras  ·  5 lenses  ·  ");
constexpr int photosLenses = 5;
const QStringList photosSidebar{"All Cameras 5",
                                "Cameras ",
                                "Canon EOS 40D 1",
                                "Fujifilm FinePix E500 1",
                                "Nikon D300 1",
                                "Nikon D70 1",
                                "PENTAX Corporation PENTAX K10D 1"};

QString withoutMnemonics(QString text) {
    return text.remove(u'&');
}

QAction* findItem(const QList<QAction*>& actions, const QString& item) {
    for (QAction* action : actions) {
        if (withoutMnemonics(action->text()) == item) {
            return action;
        }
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
    for (QAction* entry : window->menuBar()->actions()) {
        if (withoutMnemonics(entry->text()) == menu && entry->menu()) {
            return findItem(entry->menu()->actions(), item);
        }
    }
    return nullptr;
}

// The texts of the sidebar's rows, each with its count, top to bottom.
QStringList sidebarRows(const DocumentWindow* window) {
    QStringList rows;
    QTreeWidget* list = window->content()->sidebar()->list();
    for (QTreeWidgetItemIterator it(list); *it; ++it) {
        rows << (*it)->text(0) + QLatin1Char(' ') +
                    (*it)->data(0, SidebarView::badgeRole).toString();
    }
    return rows;
}

QString statusText(const DocumentWindow* window) {
    return window->content()->statusBar()->text();
}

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

int tableRows(const DocumentWindow* window) {
    const QAbstractItemView* table = shownTable(window);
    return table ? table->model()->rowCount() : -1;
}

} // namespace

class JourneysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        prepareShellTests(settingsFolder_.path());
        prepareViewTests(settingsFolder_.path());
    }

    void init() {
        fixture_ = std::make_unique<ShellFixture>();
        startApplication();
    }

    void cleanup() {
        fixture_->panels->unsavedAnswer = UnsavedChoice::discard;
        for (DocumentWindow* window : controller_->windows()) {
            window->close();
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            window->close();
        }
        commands_.reset();
        controller_.reset();
        flushDeletions();
    }

    // The first scan of a new window shows its own counts, not those of the empty document it
    // replaced; undo and redo swap the whole content back and forth.
    void theFirstScanShowsTheChosenFolder_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("File > Choose Library…") << true;
        QTest::newRow("the placeholder's button, by Return") << false;
    }
    void theFirstScanShowsTheChosenFolder() {
        QFETCH(bool, fromMenu);
        const QString folder = corpusFolder(photosFolder);
        if (folder.isEmpty()) {
            QSKIP("the sample files are not here (KESTRANA_CORPUS_DIR)");
        }
        DocumentWindow* window = newWindow();
        QCOMPARE(statusText(window), QStringLiteral("No library chosen"));

        fixture_->panels->files->openAnswer = folder;
        if (fromMenu) {
            trigger(window, "File", "Choose Library…");
        } else {
            QTest::keyClick(window, Qt::Key_Return);
        }
        QVERIFY(waitForScan(window));
        QVERIFY2(statusText(window).startsWith(photosCounts), qPrintable(statusText(window)));
        QVERIFY(statusText(window).contains(QStringLiteral("from files")));
        QCOMPARE(tableRows(window), photosLenses);
        const QStringList cameras = sidebarRows(window);
        QCOMPARE(cameras, photosSidebar);

        trigger(window, "Edit", "Undo Rescan");
        QCOMPARE(statusText(window), QStringLiteral("Not scanned yet"));
        QCOMPARE(tableRows(window), 0);
        trigger(window, "Edit", "Redo Rescan");
        QVERIFY2(statusText(window).startsWith(photosCounts), qPrintable(statusText(window)));
        QCOMPARE(tableRows(window), photosLenses);
        QCOMPARE(sidebarRows(window), photosSidebar);
        trigger(window, "Edit", "Undo Rescan");
        trigger(window, "Edit", "Undo Choose Library");
        QCOMPARE(statusText(window), QStringLiteral("No library chosen"));
    }

private:
    void startApplication() {
        controller_ = std::make_unique<DocumentController>(fixture_->panels);
        commands_ = std::make_unique<LibraryCommands>(*controller_, [] {});
    }

    // Empty when the sample files are not here.
    static QString corpusFolder(const QString& relative) {
        const QString corpus = corpusDir();
        return corpus.isEmpty() ? QString() : corpus + QLatin1Char('/') + relative;
    }

    // File > New, as the first launch makes it; the window is shown and active.
    DocumentWindow* newWindow() {
        DocumentWindow* window = controller_->newDocument();
        if (!QTest::qWaitForWindowActive(window)) {
            qWarning("the new window did not become active");
        }
        return window;
    }

    static void trigger(const QMainWindow* window, const char* menu, const char* item) {
        QAction* action = menuItem(window, QString::fromUtf8(menu), QString::fromUtf8(item));
        QVERIFY2(action, item);
        QVERIFY2(action->isEnabled(), item);
        action->trigger();
    }

    // Until Rescan can be chosen again: the scan has ended and its result is shown.
    static bool waitForScan(const DocumentWindow* window) {
        return QTest::qWaitFor([window] { return window->content()->rescanAction()->isEnabled(); },
                               60000);
    }

    QTemporaryDir settingsFolder_;
    std::unique_ptr<ShellFixture> fixture_;
    std::unique_ptr<DocumentController> controller_;
    std::unique_ptr<LibraryCommands> commands_;
};

QTEST_MAIN(JourneysTest)
#include "JourneysTest.moc"
