#include "AppStyle.h"
#include "AppearanceSetting.h"
#include "ChartPalette.h"
#include "ChartStyle.h"
#include "DynamicColor.h"
#include "PlaceholderView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrana;

namespace {

// Whether the application's palette is the platform's own in every colour but the secondary
// text's, which is derived from it.
bool followsThePlatform() {
    const QPalette palette = QApplication::palette();
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            if (role != QPalette::PlaceholderText &&
                palette.isBrushSet(QPalette::ColorGroup(group), QPalette::ColorRole(role))) {
                return false;
            }
        }
    }
    return true;
}

// How many pixels of a placeholder's symbol, above its title, are of a colour.
int symbolPixels(PlaceholderView& view, const QColor& colour) {
    const QImage image = view.grab().toImage();
    int top = image.height();
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (label->text() == view.title()) {
            top = label->mapTo(&view, QPoint()).y();
        }
    }
    int count = 0;
    for (int y = 0; y < top; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class AppearanceTest : public QObject {
    Q_OBJECT

private slots:
    void storedTextsReadBackOrFallToTheDefault_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("appearance missing") << "appearance" << QVariant() << "system";
        QTest::newRow("appearance dark") << "appearance" << QVariant("dark") << "dark";
        QTest::newRow("appearance Dark") << "appearance" << QVariant("Dark") << "system";
        QTest::newRow("appearance sepia") << "appearance" << QVariant("sepia") << "system";
        QTest::newRow("chart donut") << "chartStyle" << QVariant("donut") << "donut";
        QTest::newRow("chart line") << "chartStyle" << QVariant("line") << "bar";
        QTest::newRow("chart missing") << "chartStyle" << QVariant() << "bar";
    }

    void storedTextsReadBackOrFallToTheDefault() {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
        if (stored.isValid()) {
            settings.setValue(key, stored);
        }
        const QString read = key == "appearance"
                                 ? storedText(readChoice<AppearanceSetting>(settings))
                                 : storedText(readChoice<ChartStyle>(settings));
        QCOMPARE(read, expected);
    }

    void titlesAndSymbols() {
        QCOMPARE(title(AppearanceSetting::dark), QString("Dark"));
        QCOMPARE(title(ChartStyle::donut), QString("Donut Chart"));
        QCOMPARE(symbol(ChartStyle::bar), QString("chart.bar.xaxis"));
        QCOMPARE(symbol(ChartStyle::pie), QString("chart.pie.fill"));
        QCOMPARE(allCases<ChartStyle>().size(), 3u);
    }

    void appliedAppearanceDecidesTheDynamicColour() {
        const DynamicColor wide = color(tarnvik::Family::wide);
        const DynamicColor same = color(tarnvik::Family::selfie);
        const QColor systemColor = wide.resolved();

        apply(AppearanceSetting::dark);
        QCOMPARE(wide.resolved().rgb(), QColor(0xD95926).rgb());
        QCOMPARE(same.resolved().rgb(), QColor(0x008300).rgb());
        QVERIFY(isDark(QApplication::palette()));

        apply(AppearanceSetting::light);
        QCOMPARE(wide.resolved().rgb(), QColor(0xEB6834).rgb());
        QCOMPARE(same.resolved().rgb(), QColor(0x008300).rgb());

        // "system" hands the palette back to the platform.
        apply(AppearanceSetting::dark);
        apply(AppearanceSetting::system);
        QCOMPARE(wide.resolved(), systemColor);
        QVERIFY(followsThePlatform());
    }

    void familiesKeepTheirColours() {
        QCOMPARE(color(tarnvik::Family::ultraWide), dynamicColor(0x2A78D6, 0x3987E5));
        QCOMPARE(color(tarnvik::Family::unknown), dynamicColor(0x8E8E93, 0x98989D));
        QCOMPARE(ChartPalette::indigo.resolved(QPalette(Qt::black)).rgb(), QColor(0x9085E9).rgb());
        QCOMPARE(ChartPalette::red.resolved(QPalette(Qt::white)).rgb(), QColor(0xE34948).rgb());
    }

    // The dot of every family stays visible in a selected row, in both appearances.
    void selectionStandsApartFromTheFamilies() {
        for (const AppearanceSetting appearance :
             {AppearanceSetting::light, AppearanceSetting::dark}) {
            apply(appearance);
            const QPalette palette = QApplication::palette();
            const QColor selection = palette.color(QPalette::Highlight);
            for (const tarnvik::Family family : tarnvik::allFamilies) {
                const QColor dot = color(family).resolved(palette);
                const int apart = std::max({std::abs(dot.red() - selection.red()),
                                            std::abs(dot.green() - selection.green()),
                                            std::abs(dot.blue() - selection.blue())});
                QVERIFY2(apart >= 48, qPrintable(dot.name() + " on " + selection.name()));
            }
        }
        apply(AppearanceSetting::light);
    }

    // An unchecked check box or radio button shows its frame against the dark window.
    void darkIndicatorsAreVisible() {
        QApplication::setStyle(new AppStyle);
        apply(AppearanceSetting::dark);
        QWidget window;
        auto* check = new QCheckBox("Group cameras by vendor", &window);
        auto* radio = new QRadioButton("Pie Chart", &window);
        radio->move(0, 40);
        window.resize(300, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int background = window.palette().color(QPalette::Window).lightness();
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{check, radio}) {
            QStyleOptionButton option;
            option.initFrom(button);
            const QStyle::SubElement element =
                button == check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
            const QRect box = button->style()->subElementRect(element, &option, button);
            const QImage image = button->grab().toImage();
            int brightest = 0;
            for (int x = box.left(); x <= box.right(); ++x) {
                brightest =
                    std::max(brightest, QColor(image.pixel(x, box.center().y())).lightness());
            }
            QVERIFY2(brightest - background >= 40, qPrintable(button->text()));
        }
        apply(AppearanceSetting::light);
    }

    void savedAppearanceIsAppliedAtLaunch() {
        QTemporaryDir dir;
        QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
        settings.setValue("appearance", "dark");
        applySavedAppearance(settings);
        QVERIFY(isDark(QApplication::palette()));
        settings.setValue("appearance", "sepia");
        applySavedAppearance(settings);
        QVERIFY(followsThePlatform());
    }

    // A placeholder's symbol takes the text colour of each appearance switched to while it is
    // on screen.
    void placeholderSymbolFollowsTheAppearance() {
        apply(AppearanceSetting::light);
        PlaceholderView view(QStringLiteral("photo.on.rectangle.angled"), "No Library");
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QColor before = QApplication::palette().color(QPalette::Text);
        QVERIFY(symbolPixels(view, before) >= 100);
        for (const AppearanceSetting appearance :
             {AppearanceSetting::dark, AppearanceSetting::light}) {
            apply(appearance);
            const QColor now = QApplication::palette().color(QPalette::Text);
            QTRY_VERIFY2(symbolPixels(view, now) >= 100, qPrintable(now.name()));
            QVERIFY2(symbolPixels(view, before) < 10, qPrintable(before.name()));
            before = now;
        }
    }
};

QTEST_MAIN(AppearanceTest)
#include "AppearanceTest.moc"
