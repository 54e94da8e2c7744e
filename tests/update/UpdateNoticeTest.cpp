// The update banner: when it shows, what "Skip" does in every window, and which download
// addresses it opens.
#include "UpdateNotice.h"

#include "DownloadButton.h"
#include "UpdateTestSupport.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

using namespace updatetest;

namespace {

QPushButton* skipButton(const UpdateNotice& notice) {
    for (auto* button : notice.findChildren<QPushButton*>()) {
        if (button->text() == u"Skip") {
            return button;
        }
    }
    return nullptr;
}

} // namespace

class UpdateNoticeTest : public QObject {
    Q_OBJECT

public slots:
    void open(const QUrl& url) { opened.append(url); }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    }

    void cleanupTestCase() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    void init() {
        settingsFile = dir.filePath(QStringLiteral("settings-%1.ini").arg(++run));
        opened.clear();
    }

    void showsOnlyAnAvailableRelease_data() {
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<qint64>("skippedBuild"); // 0: none
        QTest::addColumn<int>("answer");          // 0: no check, -1: still checking
        QTest::addColumn<bool>("shown");

        const QString any = QStringLiteral("0");
        QTest::newRow("never checked") << any << qint64(0) << 0 << false;
        QTest::newRow("checking") << any << qint64(0) << -1 << false;
        QTest::newRow("failed") << any << qint64(0) << 500 << false;
        QTest::newRow("available") << any << qint64(0) << 200 << true;
        QTest::newRow("another build skipped") << any << qint64(11) << 200 << true;
        QTest::newRow("skipped") << any << qint64(12) << 200 << false;
        QTest::newRow("unsupported") << QStringLiteral("9999") << qint64(0) << 200 << false;
    }

    void showsOnlyAnAvailableRelease() {
        QFETCH(QString, minimum);
        QFETCH(qint64, skippedBuild);
        QFETCH(int, answer);
        if (skippedBuild) {
            QSettings(settingsFile, QSettings::IniFormat)
                .setValue(UpdateChecker::Key::skippedBuild, skippedBuild);
        }
        Launch launch(settingsFile);
        Release newer = release(12);
        newer.minimumSystemVersion = minimum;
        if (answer == -1) {
            launch.start();
        } else if (answer) {
            launch.check(http(answer, feedOf({newer})));
        }

        QWidget window;
        const auto* notice = new UpdateNotice(&launch.checker, &window);
        QTEST(notice->isVisibleTo(&window), "shown");
        QTEST(notice->release().has_value(), "shown");
        if (notice->isVisibleTo(&window)) {
            QCOMPARE(shownTexts(*notice),
                     QStringList({"Version 1.12 is available.", "Download…", "Skip"}));
            QCOMPARE(skipButton(*notice)->toolTip(), QStringLiteral("Skip this version"));
            QCOMPARE(skipButton(*notice)->accessibleName(), QStringLiteral("Skip this version"));
        } else {
            QCOMPARE(notice->sizeHint().height(), 0);
        }
    }

    // Screen readers meet the text and the two buttons, not the symbol, which is decoration;
    // the symbol is still drawn, in the banner's accent colour.
    void symbolIsDrawnButNotReadOut() {
        Launch launch(settingsFile);
        launch.check(http(200, feedOf({release(12)})));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* notice = new UpdateNotice(&launch.checker);
        layout->addWidget(notice);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(notice->height(), notice->findChild<QWidget*>()->sizeHint().height());

        QStringList leaves;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            if (node->childCount() == 0 && !node->state().invisible) {
                leaves << QStringLiteral("%1 \"%2\"")
                              .arg(int(node->role()))
                              .arg(node->text(QAccessible::Name));
            }
            for (int i = 0; i < node->childCount(); ++i) {
                walk(node->child(i));
            }
        };
        walk(QAccessible::queryAccessibleInterface(notice));
        // In any order: the buttons come in the order they were made.
        leaves.sort();
        QStringList expected{
            QStringLiteral("%1 \"Version 1.12 is available.\"").arg(int(QAccessible::StaticText)),
            QStringLiteral("%1 \"Download…\"").arg(int(QAccessible::Button)),
            QStringLiteral("%1 \"Skip this version\"").arg(int(QAccessible::Button))};
        expected.sort();
        QCOMPARE(leaves, expected);

        // Its strokes, before the text.
        const QImage image = notice->grab().toImage();
        const int ground = image.pixelColor(2, 2).lightness();
        int strokes = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < 34; ++x) {
                strokes += std::abs(image.pixelColor(x, y).lightness() - ground) > 40 ? 1 : 0;
            }
        }
        QVERIFY2(strokes >= 20, qPrintable(QString::number(strokes)));
    }

    void leavesWhileCheckingAndComesBack() {
        Launch launch(settingsFile);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QWidget);
        auto* notice = new UpdateNotice(&launch.checker);
        layout->addWidget(notice);
        window.show();
        QVERIFY(notice->isHidden());

        launch.check(http(200, feedOf({release(12)})));
        QTRY_VERIFY(notice->isVisible());
        QTRY_COMPARE(notice->height(), notice->findChild<QWidget*>()->sizeHint().height());

        launch.start();
        QVERIFY(!notice->release());
        QTRY_VERIFY(notice->isHidden());

        launch.transport->answer(http(200, feedOf({release(13)})));
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(shownTexts(*notice).first(), QStringLiteral("Version 1.13 is available."));
        QCOMPARE(notice->findChild<DownloadButton*>()->release(), release(13));
    }

    void skipHidesTheBannerInEveryWindow() {
        {
            Launch launch(settingsFile);
            launch.check(http(200, feedOf({release(12)})));
            QWidget first;
            QWidget second;
            auto* shownFirst = new UpdateNotice(&launch.checker, &first);
            auto* shownSecond = new UpdateNotice(&launch.checker, &second);
            first.show();
            second.show();
            QVERIFY(shownFirst->isVisible() && shownSecond->isVisible());

            QTest::mouseClick(skipButton(*shownSecond), Qt::LeftButton);
            QCOMPARE(launch.checker.skippedBuild(), std::optional<qint64>(12));
            QTRY_VERIFY(shownFirst->isHidden());
            QTRY_VERIFY(shownSecond->isHidden());
        }
        // The next launch keeps it away, until a newer build comes.
        Launch next(settingsFile);
        next.check(http(200, feedOf({release(12)})));
        QWidget window;
        const auto* notice = new UpdateNotice(&next.checker, &window);
        QVERIFY(notice->isHidden());
        next.check(http(200, feedOf({release(12), release(13)})));
        QVERIFY(notice->isVisibleTo(&window));
    }

    void downloadsOnlyFromAllowedHosts_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");

        QTest::newRow("feed host") << "https://updates.example/Kestrana-2.dmg" << true;
        QTest::newRow("feed host in capitals") << "https://UPDATES.example/k.dmg" << true;
        QTest::newRow("extra host") << "https://github.com/zelmor/kestrana/releases" << true;
        QTest::newRow("http") << "http://updates.example/k.dmg" << false;
        QTest::newRow("subdomain") << "https://cdn.updates.example/k.dmg" << false;
        QTest::newRow("other host") << "https://example.org/k.dmg" << false;
        QTest::newRow("file") << "file:///tmp/k.dmg" << false;
    }

    void downloadsOnlyFromAllowedHosts() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        Launch launch(settingsFile);
        Release newer = release(12);
        newer.url = QUrl(url);
        launch.check(http(200, feedOf({newer})));
        QWidget window;
        const auto* notice = new UpdateNotice(&launch.checker, &window);
        window.show();
        QVERIFY(notice->isVisible()); // shown either way, only "Download…" differs

        auto* download = notice->findChild<DownloadButton*>();
        QCOMPARE(download->isEnabled(), allowed);
        QCOMPARE(download->toolTip(),
                 allowed ? QString()
                         : QStringLiteral("The download address is not on the update server."));
        QTest::mouseClick(download, Qt::LeftButton);
        download->click();
        QCOMPARE(opened, allowed ? QList<QUrl>({newer.url, newer.url}) : QList<QUrl>());
    }

private:
    QTemporaryDir dir;
    QString settingsFile;
    int run = 0;
    QList<QUrl> opened;
};

QTEST_MAIN(UpdateNoticeTest)
#include "UpdateNoticeTest.moc"
