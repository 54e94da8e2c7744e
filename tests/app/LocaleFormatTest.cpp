#include "views/LocaleFormat.h"

#include <QDateTime>
#include <QLocale>
#include <QTest>

using namespace kestrana;
using namespace std::chrono;

namespace {

system_clock::time_point localTime(int year, int month, int day, int hour, int minute = 0) {
    const QDateTime time(QDate(year, month, day), QTime(hour, minute));
    return system_clock::time_point(milliseconds(time.toMSecsSinceEpoch()));
}

} // namespace

class LocaleFormatTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void relativeDate_data() {
        QTest::addColumn<system_clock::time_point>("date");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        const auto at = [](int month, int day, int hour, int minute = 0) {
            return localTime(2024, month, day, hour, minute);
        };
        QTest::newRow("same instant") << at(6, 15, 12) << "now"
                                      << "maintenant";
        QTest::newRow("seconds") << at(6, 15, 12) - 30s << "30 seconds ago"
                                 << "il y a 30 secondes";
        QTest::newRow("one minute") << at(6, 15, 11, 59) << "1 minute ago"
                                    << "il y a 1 minute";
        QTest::newRow("hours") << at(6, 15, 9) << "3 hours ago"
                               << "il y a 3 heures";
        QTest::newRow("ahead") << at(6, 15, 15) << "in 3 hours"
                               << "dans 3 heures";
        // A day and more reads as days, however the hours fall.
        QTest::newRow("yesterday") << at(6, 14, 10) << "yesterday"
                                   << "hier";
        QTest::newRow("tomorrow") << at(6, 16, 12) << "tomorrow"
                                  << "demain";
        QTest::newRow("days") << at(6, 13, 12) << "2 days ago"
                              << "avant-hier";
        QTest::newRow("last week") << at(6, 5, 12) << "last week"
                                   << "la semaine dernière";
        QTest::newRow("weeks") << at(5, 25, 12) << "3 weeks ago"
                               << "il y a 3 semaines";
        // Calendar months: May 16 is not yet a month before June 15.
        QTest::newRow("almost a month") << at(5, 16, 12) << "4 weeks ago"
                                        << "il y a 4 semaines";
        QTest::newRow("last month") << at(5, 15, 12) << "last month"
                                    << "le mois dernier";
        QTest::newRow("months") << at(1, 2, 12) << "5 months ago"
                                << "il y a 5 mois";
        QTest::newRow("last year") << localTime(2023, 3, 1, 8) << "last year"
                                   << "l’année dernière";
        QTest::newRow("years") << localTime(2020, 6, 15, 12) << "4 years ago"
                               << "il y a 4 ans";
    }

    void relativeDate() {
        QFETCH(system_clock::time_point, date);
        QFETCH(QString, english);
        QFETCH(QString, french);
        const system_clock::time_point now = localTime(2024, 6, 15, 12);
        QCOMPARE(LocaleFormat::relativeDate(date, now), english);
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QCOMPARE(LocaleFormat::relativeDate(date, now), french);
    }

    void numbers() {
        QCOMPARE(LocaleFormat::grouped(1234567), "1,234,567");
        QCOMPARE(LocaleFormat::grouped(-12), "-12");
        QCOMPARE(LocaleFormat::percent(0.375, 1), "37.5%");
        QCOMPARE(LocaleFormat::percent(1.0 / 3.0, 1), "33.3%");
        QCOMPARE(LocaleFormat::percent(0.625, 0), "62%"); // halves to even, as the platform does
        QCOMPARE(LocaleFormat::percent(0, 1), "0.0%");
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QCOMPARE(LocaleFormat::grouped(1234), QString("1") + QChar(0x202F) + "234");
        QCOMPARE(LocaleFormat::percent(0.375, 1), QString("37,5") + QChar(0x00A0) + "%");
        // The "C" locale of a bare environment reads as English.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(LocaleFormat::percent(0.375, 1), "37.5%");
    }
};

QTEST_GUILESS_MAIN(LocaleFormatTest)
#include "LocaleFormatTest.moc"
