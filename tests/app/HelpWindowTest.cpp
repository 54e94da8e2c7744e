#include "HelpWindow.h"

#include "HelpController.h"
#include "HelpSection.h"
#include "PlaceholderView.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrana;

namespace {

// Receives the links that the help window hands to the default browser.
class UrlSink : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

void writePage(const QDir& dir, const QString& name, const QString& body) {
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<html><body>%1</body></html>").arg(body).toUtf8());
}

} // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    UrlSink browser_;

    QString folder() const { return dir_.path(); }

private slots:
    void initTestCase() {
        const QDir dir(folder());
        writePage(dir, "help-index.html",
                  "<a href='help-lenses.html'>lenses</a> <a href='https://example.org/x'>web</a> "
                  "<a href='notes.html'>notes</a>");
        writePage(dir, "help-lenses.html", "English lenses");
        writePage(dir, "help-fr-lenses.html", "Objectifs");
        writePage(dir, "help-years.html", "Years");
        writePage(dir, "notes.html", "Not a page of the manual");
        QDesktopServices::setUrlHandler("https", &browser_, "open");
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("https"); }

    void theTableHasFourSectionsOfFourteenPages() {
        const auto sections = HelpSection::all();
        QCOMPARE(sections.size(), 4u);
        QCOMPARE(sections[1].title, QString("The three views"));
        QCOMPARE(HelpSection::allPages().size(), 14u);
        QCOMPARE(HelpSection::allPages().front().slug, QString("index"));
        QCOMPARE(HelpSection::page("shortcuts")->title, QString("Keyboard shortcuts"));
        QVERIFY(!HelpSection::page("Shortcuts"));
    }

    // Every page ships in both editions, and each links only to pages of its own edition.
    void theResourcesHoldEveryPageInEnglishAndFrench() {
        for (const HelpPage& page : HelpSection::allPages()) {
            for (const QString& prefix : {QString("help-"), QString("help-fr-")}) {
                QFile file(":/help/" + prefix + page.slug + ".html");
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
                const QString html = QString::fromUtf8(file.readAll());
                static const QRegularExpression link("<a href=\"([^\"]+)\"");
                for (const auto& match : link.globalMatch(html)) {
                    const QString target = match.captured(1);
                    QVERIFY2(target.startsWith(prefix) && helpSlug(QUrl(target)) &&
                                 (prefix == "help-fr-" || !target.startsWith("help-fr-")),
                             qPrintable(file.fileName() + " links to " + target));
                }
            }
        }
    }

    void fileLookupPrefersTheTranslatedEdition_data() {
        QTest::addColumn<QStringList>("localizations");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("file");
        QTest::newRow("French edition") << QStringList{"fr"} << "lenses"
                                        << "help-fr-lenses.html";
        QTest::newRow("French region") << QStringList{"fr-CA"} << "lenses"
                                       << "help-fr-lenses.html";
        QTest::newRow("French falls back") << QStringList{"fr"} << "years"
                                           << "help-years.html";
        QTest::newRow("German reads English") << QStringList{"de", "fr"} << "lenses"
                                              << "help-lenses.html";
        QTest::newRow("no localization") << QStringList{} << "lenses"
                                         << "help-lenses.html";
        QTest::newRow("no file") << QStringList{"en"} << "menus"
                                 << "";
        QTest::newRow("unknown slug") << QStringList{"en"} << "nope"
                                      << "";
    }

    void fileLookupPrefersTheTranslatedEdition() {
        QFETCH(QStringList, localizations);
        QFETCH(QString, slug);
        QFETCH(QString, file);
        const auto url = helpFileUrl(slug, localizations, folder());
        QCOMPARE(url ? url->fileName() : QString(), file);
        if (url) {
            QCOMPARE(helpSlug(*url), std::optional<QString>(slug));
        }
    }

    void slugsReadBackOnlyFromPagesOfTheManual_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("slug");
        QTest::newRow("resource") << QUrl("qrc:/help/help-index.html") << "index";
        QTest::newRow("French file")
            << QUrl::fromLocalFile("/x/help-fr-what-is-counted.html") << "what-is-counted";
        QTest::newRow("not a page") << QUrl("qrc:/help/help-notes.html") << "";
        QTest::newRow("other extension") << QUrl("qrc:/help/help-index.htm") << "";
        QTest::newRow("no prefix") << QUrl("qrc:/help/index.html") << "";
        QTest::newRow("prefix alone") << QUrl("qrc:/help/help-fr-.html") << "";
        QTest::newRow("other language") << QUrl("qrc:/help/help-de-index.html") << "";
    }

    void slugsReadBackOnlyFromPagesOfTheManual() {
        QFETCH(QUrl, url);
        QFETCH(QString, slug);
        QCOMPARE(helpSlug(url).value_or(QString()), slug);
    }

    void theWindowOpensOnTheIndexWithNavigationDisabled() {
        HelpWindow window(new HelpController(folder(), {"en"}));
        QCOMPARE(window.windowTitle(), QString("Kestrana Help"));
        QCOMPARE(window.size(), QSize(1040, 740));
        QCOMPARE(window.selection(), std::optional<QString>("index"));
        QCOMPARE(window.controller()->currentSlug(), std::optional<QString>("index"));
        QVERIFY(!window.previousAction()->isEnabled());
        QVERIFY(!window.nextAction()->isEnabled());
    }

    void linksMoveTheSelectionAndPreviousReturns() {
        HelpWindow window(new HelpController(folder(), {"fr"}));
        QTextBrowser* browser = window.controller()->browser();
        emit browser->anchorClicked(QUrl("help-lenses.html"));
        QCOMPARE(browser->source().fileName(), QString("help-lenses.html"));
        QCOMPARE(window.selection(), std::optional<QString>("lenses"));
        QVERIFY(window.previousAction()->isEnabled());

        window.previousAction()->trigger();
        QCOMPARE(window.selection(), std::optional<QString>("index"));
        QVERIFY(window.nextAction()->isEnabled());

        // Choosing a row loads its page, in French where there is one.
        window.select("lenses");
        QCOMPARE(browser->source().fileName(), QString("help-fr-lenses.html"));
        QCOMPARE(window.controller()->currentSlug(), std::optional<QString>("lenses"));
        window.select("years");
        QCOMPARE(browser->source().fileName(), QString("help-years.html"));
    }

    void externalLinksGoToTheBrowserAndOtherFilesKeepTheSelection() {
        HelpWindow window(new HelpController(folder(), {"en"}));
        QTextBrowser* browser = window.controller()->browser();
        browser_.opened.clear();
        emit browser->anchorClicked(QUrl("https://example.org/x"));
        QCOMPARE(browser_.opened, QList<QUrl>{QUrl("https://example.org/x")});
        QCOMPARE(browser->source().fileName(), QString("help-index.html"));
        QVERIFY(!window.previousAction()->isEnabled());

        emit browser->anchorClicked(QUrl("notes.html"));
        QCOMPARE(browser->source().fileName(), QString("notes.html"));
        QCOMPARE(window.selection(), std::optional<QString>("index"));
        QCOMPARE(window.controller()->currentSlug(), std::optional<QString>("index"));
    }

    void aMissingFileIsLoggedAndThePageStays() {
        HelpWindow window(new HelpController(folder(), {"en"}));
        QTextBrowser* browser = window.controller()->browser();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^\\[help\\] provisional failure "));
        emit browser->anchorClicked(QUrl("help-menus.html"));
        QCOMPARE(browser->source().fileName(), QString("help-index.html"));
        QVERIFY(!window.previousAction()->isEnabled());
        // A page of the manual whose file is missing loads nothing either.
        window.select("menus");
        QCOMPARE(browser->source().fileName(), QString("help-index.html"));
    }

    void withoutTheIndexTheManualIsMissing() {
        QTemporaryDir empty;
        HelpWindow window(new HelpController(empty.path(), {"en"}));
        QVERIFY(!window.controller()->isAvailable());
        const auto* placeholder = window.findChild<PlaceholderView*>();
        QVERIFY(placeholder);
        QCOMPARE(placeholder->title(), QString("The manual is missing from this copy of Kestrana"));
    }

    void theApplicationsManualOpensOnce() {
        QPointer<HelpWindow> window = HelpWindow::showWindow();
        QVERIFY(window->controller()->isAvailable());
        QCOMPARE(window->controller()->browser()->source(), QUrl("qrc:/help/help-index.html"));
        QCOMPARE(HelpWindow::showPage("years"), window);
        QCOMPARE(window->controller()->currentSlug(), std::optional<QString>("years"));
        window->close();
        QTRY_VERIFY(!window); // closing ends the window and its controller
        QVERIFY(HelpWindow::showWindow() != nullptr);
        delete HelpWindow::showWindow();
    }

    // The manual opens whole on the screen of the window in front, frame included, even on a
    // screen lower than the window would like.
    void theManualOpensInsideTheScreen() {
        QWidget front;
        front.show();
        QVERIFY(QTest::qWaitForWindowActive(&front));
        QPointer<HelpWindow> window = HelpWindow::showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect screen = front.screen()->availableGeometry();
        QVERIFY2(screen.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(window->frameGeometry().x())
                                .arg(window->frameGeometry().y())
                                .arg(window->frameGeometry().width())
                                .arg(window->frameGeometry().height())));
        delete window;
    }
};

QTEST_MAIN(HelpWindowTest)
#include "HelpWindowTest.moc"
