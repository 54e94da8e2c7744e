#include "Translations.h"

#include "HelpController.h"
#include "HelpSection.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using namespace kestrana;

class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void englishGetsOnlyItsPluralForms() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(preferredLocalizations(), QStringList{"en"});
        QVERIFY(!installTranslations(*qApp));
        QCOMPARE(HelpSection::page("getting-started")->title, QString("Getting started"));
        const char* context = "kestrana::ContentView";
        QCOMPARE(QCoreApplication::translate(context, "%n cameras", nullptr, 1),
                 QString("1 camera"));
        QCOMPARE(QCoreApplication::translate(context, "%n lenses", nullptr, 3),
                 QString("3 lenses"));
    }

    // Last: the translators stay installed for the rest of the run.
    void frenchIsInstalledForAFrenchUser() {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::Canada));
        QCOMPARE(preferredLocalizations(), QStringList{"fr"});
        QVERIFY(installTranslations(*qApp));
        QCOMPARE(HelpSection::page("getting-started")->title, QString("Premiers pas"));
        QCOMPARE(QCoreApplication::translate("SettingsTab", "Charts", "Settings tab"),
                 QString("Graphiques"));
        // Qt's own texts follow.
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QString("Annuler"));
        // And the manual opens in French.
        HelpController help;
        help.load("index");
        QCOMPARE(help.browser()->source(), QUrl("qrc:/help/help-fr-index.html"));
    }
};

QTEST_MAIN(TranslationsTest)
#include "TranslationsTest.moc"
