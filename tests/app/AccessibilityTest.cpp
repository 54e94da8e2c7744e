#include "ContentView.h"
#include "HelpController.h"
#include "HelpSection.h"
#include "HelpWindow.h"
#include "LibraryModel.h"
#include "LibraryTestSupport.h"
#include "NoticeBanner.h"
#include "StatusBarView.h"
#include "ViewTestSupport.h"
#include "WindowState.h"

#include <QAccessible>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace kestrana;

namespace {

// Every object of a window's accessible tree, the window first.
QList<QAccessibleInterface*> tree(QWidget* window) {
    QList<QAccessibleInterface*> found{QAccessible::queryAccessibleInterface(window)};
    for (qsizetype next = 0; next < found.size(); ++next) {
        for (int i = 0; i < found[next]->childCount(); ++i) {
            if (QAccessibleInterface* child = found[next]->child(i)) {
                found.append(child);
            }
        }
    }
    return found;
}

// How many images of a window's tree have no name.
int unnamedImages(QWidget* window) {
    int count = 0;
    for (QAccessibleInterface* object : tree(window)) {
        if (object->role() == QAccessible::Graphic &&
            object->text(QAccessible::Name).trimmed().isEmpty()) {
            ++count;
        }
    }
    return count;
}

// Whether a text holds characters a screen reader would spell out rather than read: the text
// document's frame marks and paragraph or line separators.
bool hasJunk(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1 || c == QChar::ParagraphSeparator ||
               c == QChar::LineSeparator;
    });
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

    testing::SettingsFolder settingsDir;

private slots:
    void initTestCase() { testing::prepareViewTests(settingsDir.path()); }

    // The status strip is read as a status bar named with its whole text, whatever the text
    // of the moment: before, during and after a scan. (Its change is told to assistive
    // technology as the name's, which only a platform's accessibility bridge hears.)
    void statusBarReadsItsText() {
        QTemporaryDir files;
        const QString folder = testing::makeFolder(files.filePath("library"), {"a.jpg"});
        testing::ShownWindow window(LibraryModel::create(testing::fileWithLibrary(folder)));
        StatusBarView* status = window.content()->statusBar();
        QAccessibleInterface* strip = nullptr;
        for (QAccessibleInterface* object : tree(&window.window())) {
            strip = object->object() == status ? object : strip;
        }
        QVERIFY(strip);
        QCOMPARE(strip->role(), QAccessible::StatusBar);
        QCOMPARE(strip->text(QAccessible::Name), "Not scanned yet");

        LibraryModel& model = *window.content()->state()->library();
        QStringList read;
        connect(&model, &LibraryModel::progressChanged, this,
                [&] { read.append(strip->text(QAccessible::Name)); });
        model.rescan();
        QVERIFY(testing::waitForScan(model));
        QVERIFY2(read.contains("Scanning… 0 of 1 files"), qPrintable(read.join('\n')));
        QVERIFY(status->text().startsWith("0 pictures"));
        QCOMPARE(strip->text(QAccessible::Name), status->text());
    }

    // Every page of the manual reads as plain text: no frame or table marks, no paragraph
    // separators a screen reader would spell out.
    void helpPagesReadAsPlainText() {
        HelpWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTextBrowser* browser = window.controller()->browser();
        QAccessibleInterface* page = QAccessible::queryAccessibleInterface(browser);
        QVERIFY(page && page->textInterface());
        int pages = 0;
        for (const HelpSection& section : HelpSection::all()) {
            for (const HelpPage& shown : section.pages) {
                window.select(shown.slug);
                QTRY_COMPARE(window.controller()->currentSlug(), shown.slug);
                QAccessibleTextInterface* text = page->textInterface();
                const QString all = text->text(0, text->characterCount());
                QCOMPARE(all.size(), text->characterCount());
                QVERIFY2(all.contains(shown.title), qPrintable(shown.slug));
                QVERIFY2(!hasJunk(all), qPrintable(shown.slug));
                QVERIFY2(!hasJunk(page->text(QAccessible::Value)), qPrintable(shown.slug));
                int start = 0;
                int end = 0;
                for (int offset = 0; offset < text->characterCount(); offset = end) {
                    QVERIFY2(!hasJunk(text->textAtOffset(offset, QAccessible::LineBoundary, &start,
                                                         &end)),
                             qPrintable(shown.slug));
                    end = std::max(end, offset + 1);
                }
                ++pages;
            }
        }
        QVERIFY(pages >= 5);
    }

    // Symbols that only decorate are no objects of the tree: neither the placeholder's nor
    // the notice's.
    void noNamelessImages() {
        testing::ShownWindow empty(LibraryModel::create(ScanFile()));
        QVERIFY(!empty.content()->mainWidget()->isHidden());
        QCOMPARE(unnamedImages(&empty.window()), 0);

        QWidget host;
        auto* banner = new NoticeBanner(&host);
        (new QVBoxLayout(&host))->addWidget(banner);
        banner->setNotice(QStringLiteral("The library moved."));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(unnamedImages(&host), 0);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
