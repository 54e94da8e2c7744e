// A library folder whose name is not UTF-8 (an old Latin-1 "caf\xE9") is chosen in the file
// dialog, remembered, scanned and found again by its bytes.
#include "LibraryTestSupport.h"
#include "document/Bookmark.h"
#include "document/NativePath.h"
#include "model/LibraryModel.h"
#include "shell/FileDialogPanels.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sys/stat.h>

using namespace kestrana;

class NonUtf8FolderTest : public QObject {
    Q_OBJECT

    testing::ModelFixture fixture;
    QByteArray folderBytes;

    // Picks the folder in the dialog as the user sees it (Qt shows the byte as U+FFFD) and,
    // once the dialog has listed it, presses the dialog's Choose button.
    void chooseInTheDialog(QTimer& driver) {
        driver.setInterval(10);
        connect(&driver, &QTimer::timeout, this, [this, &driver, ticks = 0]() mutable {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) {
                return;
            }
            // The user goes to the folder's parent and clicks the folder.
            const qsizetype slash = folderBytes.lastIndexOf('/');
            const QString parent = pathFromNative(folderBytes.left(slash));
            const QString shown = QString::fromUtf8(folderBytes.mid(slash + 1));
            if (dialog->directory().path() != parent) {
                dialog->setDirectory(parent);
            }
            if (!dialog->selectedFiles().value(0).endsWith(shown)) {
                dialog->selectFile(shown);
            }
            QPushButton* choose =
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
            if (choose->isEnabled()) {
                driver.stop();
                QTest::mouseClick(choose, Qt::LeftButton);
            } else if (++ticks > 1000) {
                driver.stop();
                dialog->reject(); // the folder never became choosable
            }
        });
        driver.start();
    }

private slots:
    void initTestCase() {
        testing::useSettingsIn(fixture.path(QStringLiteral("settings")));
        folderBytes = nativeBytes(fixture.path(QStringLiteral("caf"))) + "\xE9";
        QCOMPARE(::mkdir(folderBytes.constData(), 0700), 0);
        std::ofstream(folderBytes.toStdString() + "/clip.mov") << "not really a movie";
    }

    void pathsKeepTheirBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Latin-1") << QByteArray("/photos/caf\xE9");
        QTest::newRow("bytes that start nothing") << QByteArray("\xFF\xFE/\x80");
        QTest::newRow("an encoded surrogate") << QByteArray("x\xED\xB3\xA9");
        QTest::newRow("a cut sequence") << QByteArray("/a\xC3");
        QTest::newRow("UTF-8") << QByteArray("/photos/caf\xC3\xA9");
    }
    void pathsKeepTheirBytes() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(nativeBytes(pathFromNative(bytes)), bytes);
        QCOMPARE(pathFromNative("/photos/caf\xC3\xA9"), QStringLiteral("/photos/café"));
    }

    void bookmarkKeepsTheBytes() {
        const QString folder = pathFromNative(folderBytes);
        const auto created = Bookmark::create(folder);
        QVERIFY(created.data);
        QVERIFY(created.data->endsWith(folderBytes));
        const auto resolved = Bookmark::resolve(*created.data);
        QCOMPARE(resolved.path, folder);
        QVERIFY(!resolved.isStale);
        QVERIFY(resolved.error.isEmpty());
    }

    void chosenInTheDialogScannedAndReopened() {
        QWidget window;
        window.resize(900, 600);
        window.show();
        auto model = fixture.makeModel();
        model->setPanels(std::make_shared<FileDialogPanels>(&window));
        QTimer driver;
        chooseInTheDialog(driver);
        model->chooseLibrary();
        QVERIFY(!model->errorMessage());
        QCOMPARE(nativeBytes(model->rootURL().toLocalFile()), folderBytes);
        QVERIFY(testing::waitForScan(*model));
        QCOMPARE(model->file().records.size(), std::size_t{1});
        QCOMPARE(model->file().records.front().fileName, std::string("clip.mov"));

        const auto reopened = fixture.makeModel(model->file());
        QVERIFY(!reopened->errorMessage());
        QCOMPARE(nativeBytes(reopened->rootURL().toLocalFile()), folderBytes);
    }
};

QTEST_MAIN(NonUtf8FolderTest)
#include "NonUtf8FolderTest.moc"
