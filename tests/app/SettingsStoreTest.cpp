#include "SettingsStore.h"

#include "ChartStyle.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrana;

class SettingsStoreTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
        QCoreApplication::setOrganizationName("zelmor-test");
        QCoreApplication::setApplicationName("KestranaSettingsStoreTest");
    }

    void signalsOnlyRealChangesAndSharesTheData() {
        SettingsStore& store = SettingsStore::shared();
        QSignalSpy spy(&store, &SettingsStore::changed);

        store.setChoice(ChartStyle::donut);
        store.setChoice(ChartStyle::donut);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString("chartStyle"));
        QCOMPARE(store.choice<ChartStyle>(), ChartStyle::donut);
        QCOMPARE(QSettings().value("chartStyle").toString(), QString("donut"));

        QVERIFY(store.boolValue("includeFront", true));
        store.setValue("includeFront", false);
        QVERIFY(!store.boolValue("includeFront", true));
        QCOMPARE(spy.count(), 2);
    }
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "SettingsStoreTest.moc"
