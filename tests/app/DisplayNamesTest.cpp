#include "model/DisplayNames.h"

#include <QTest>
#include <QTranslator>

using namespace kestrana;
using tarnvik::Family;

namespace {

// Marks every text it translates, so a test can see which part of a name was translated.
class MarkingTranslator final : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        return QLatin1StringView(context) == QLatin1StringView("DisplayNames")
                   ? QStringLiteral("<%1>").arg(QLatin1StringView(source))
                   : QString();
    }
};

} // namespace

class DisplayNamesTest : public QObject {
    Q_OBJECT

private slots:
    void englishFamilyTexts() {
        const std::pair<Family, QStringList> expected[] = {
            {Family::ultraWide, {"Ultra Wide", "up to 20 mm"}},
            {Family::wide, {"Wide", "21 to 35 mm"}},
            {Family::normal, {"Normal", "36 to 69 mm"}},
            {Family::tele, {"Tele", "70 to 199 mm"}},
            {Family::superTele, {"Super Tele", "200 mm and more"}},
            {Family::selfie, {"Selfie", "front camera"}},
            {Family::unknown, {"Unknown", "no focal length data"}},
        };
        for (const auto& [family, texts] : expected) {
            QCOMPARE(familyName(family), texts[0]);
            QCOMPARE(familyRange(family), texts[1]);
        }
    }

    void lensNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("placeholder") << "Built-in lens"
                                     << "<Built-in lens>";
        QTest::newRow("no data") << "No lens data"
                                 << "<No lens data>";
        QTest::newRow("ultra wide, not wide") << "Ultra Wide 13 mm f/2.4"
                                              << "<Ultra Wide> 13 mm f/2.4";
        QTest::newRow("wide") << "Wide 26 mm f/1.78 (6.765 mm)"
                              << "<Wide> 26 mm f/1.78 (6.765 mm)";
        QTest::newRow("front") << "Front 23 mm f/2.2 (2.71 mm)"
                               << "<Front> 23 mm f/2.2 (2.71 mm)";
        QTest::newRow("back") << "Back 4.2 mm f/1.6"
                              << "<Back> 4.2 mm f/1.6";
        QTest::newRow("word and space only") << "Tele "
                                             << "<Tele> ";
        QTest::newRow("word without space") << "Wide"
                                            << "Wide";
        QTest::newRow("longer word") << "Telephoto 70-200"
                                     << "Telephoto 70-200";
        QTest::newRow("longer back") << "Backlit 50mm"
                                     << "Backlit 50mm";
        QTest::newRow("lower case") << "wide 26 mm"
                                    << "wide 26 mm";
        QTest::newRow("other lens") << "EF24-105mm f/4L IS USM"
                                    << "EF24-105mm f/4L IS USM";
        QTest::newRow("placeholder inside") << "Built-in lens 2"
                                            << "Built-in lens 2";
    }
    void lensNames() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(displayLensName(name), name); // English: unchanged
        MarkingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        const QString translated = displayLensName(name);
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(translated, shown);
    }
};

QTEST_GUILESS_MAIN(DisplayNamesTest)
#include "DisplayNamesTest.moc"
