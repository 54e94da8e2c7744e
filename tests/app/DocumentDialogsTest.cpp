// The document dialogs as the user meets them: each alert asks its question in its own text, in
// English and in French, whatever the window manager does with titles.
#include "LibraryTestSupport.h"
#include "shell/DocumentDialogPanels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <functional>

using namespace kestrana;
using namespace kestrana::testing;

namespace {

struct SeenAlert {
    QString title;
    QString text;
    QString informativeText;
};

// Answers the modal dialogs as they come: a file dialog is accepted as it stands, an alert is
// read and then answered with its button `answer`.
class DialogAnswerer : public QObject {
public:
    explicit DialogAnswerer(QString answer) : answer_(std::move(answer)) {
        connect(&timer_, &QTimer::timeout, this, &DialogAnswerer::answer);
        timer_.start(10);
    }

    std::optional<SeenAlert> seen;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen = SeenAlert{box->windowTitle(), box->text(), box->informativeText()};
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == answer_) {
                    button->click();
                    return;
                }
            }
            box->reject();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // Posted: the alert it may raise runs its own loop, in which this timer must fire.
            QMetaObject::invokeMethod(
                dialog, [dialog] { QTest::keyClick(dialog, Qt::Key_Return); },
                Qt::QueuedConnection);
        }
    }

    QString answer_;
    QTimer timer_;
};

} // namespace

class DocumentDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        useSettingsIn(settings_.path());
        QDir::setCurrent(files_.path());
        // A package to be replaced.
        makeFolder(files_.filePath(QStringLiteral("Trip.kestrana")),
                   {QStringLiteral("document.json")});
    }

    void questionsAreTheTextOfTheirAlerts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("explanation");
        QTest::newRow("save, English")
            << "en"
            << "save"
            << "Don’t Save"
            << "Do you want to save the changes made to the document “Trip”?"
            << "Your changes will be lost if you don’t save them.";
        QTest::newRow("revert, English")
            << "en"
            << "revert"
            << "Revert"
            << "Do you want to revert to the most recently saved version of the document “Trip”?"
            << "Your current changes will be lost.";
        QTest::newRow("replace, English")
            << "en"
            << "replace"
            << "Replace"
            << "“Trip.kestrana” already exists. Do you want to replace it?"
            << "Replacing it will overwrite its current contents.";
        QTest::newRow("save, French")
            << "fr"
            << "save"
            << "Ne pas enregistrer"
            << "Voulez-vous enregistrer les modifications apportées au document « Trip » ?"
            << "Vos modifications seront perdues si vous ne les enregistrez pas.";
        QTest::newRow("revert, French")
            << "fr"
            << "revert"
            << "Revenir"
            << "Voulez-vous revenir à la dernière version enregistrée du document « Trip » ?"
            << "Vos modifications actuelles seront perdues.";
        QTest::newRow("replace, French")
            << "fr"
            << "replace"
            << "Remplacer"
            << "« Trip.kestrana » existe déjà. Voulez-vous le remplacer ?"
            << "Le remplacer écrasera son contenu actuel.";
    }
    void questionsAreTheTextOfTheirAlerts() {
        QFETCH(QString, language);
        QFETCH(QString, dialog);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        QFETCH(QString, explanation);
        QTranslator translator;
        if (language != QStringLiteral("en")) {
            QVERIFY(
                translator.load(QStringLiteral("kestrana_") + language, QStringLiteral(":/i18n")));
            QCoreApplication::installTranslator(&translator);
        }
        // The translations write a no-break space inside French quotes and before "?".
        question.replace(QStringLiteral("« "), QStringLiteral("«\u00a0"))
            .replace(QStringLiteral(" »"), QStringLiteral("\u00a0»"))
            .replace(QStringLiteral(" ?"), QStringLiteral("\u00a0?"));

        QWidget window;
        window.resize(800, 600);
        window.show();
        DocumentDialogPanels panels;
        DialogAnswerer answerer(answer);
        if (dialog == QStringLiteral("save")) {
            QCOMPARE(panels.askToSaveChanges(&window, QStringLiteral("Trip")),
                     UnsavedChoice::discard);
        } else if (dialog == QStringLiteral("revert")) {
            QVERIFY(panels.confirmRevert(&window, QStringLiteral("Trip")));
        } else {
            QCOMPARE(panels.runSavePanel(&window, QStringLiteral("Trip.kestrana")),
                     std::optional<QString>(files_.filePath(QStringLiteral("Trip.kestrana"))));
        }
        QCoreApplication::removeTranslator(&translator);

        QVERIFY(answerer.seen);
        QCOMPARE(answerer.seen->text, question);
        QCOMPARE(answerer.seen->informativeText, explanation);
        QCOMPARE(answerer.seen->title, QCoreApplication::applicationName());
    }

private:
    testing::SettingsFolder settings_;
    QTemporaryDir files_;
};

QTEST_MAIN(DocumentDialogsTest)
#include "DocumentDialogsTest.moc"
