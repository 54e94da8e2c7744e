#include "AppearanceSetting.h"
#include "ChartStyle.h"
#include "ColorContrast.h"
#include "ContentView.h"
#include "FamiliesChart.h"
#include "FamiliesView.h"
#include "LegendRow.h"
#include "LibraryModel.h"
#include "LibraryTestSupport.h"
#include "SettingsStore.h"
#include "SettingsWindowController.h"
#include "SidebarView.h"
#include "ViewTestSupport.h"
#include "WindowState.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

using namespace kestrana;

namespace {

// A picture of a Canon EOS R5 with a lens of a focal length.
tarnvik::MediaRecord picture(const std::string& lens, std::int64_t focalLength35) {
    tarnvik::MediaRecord record;
    record.mimeType = "image/jpeg";
    record.make = "Canon";
    record.model = "Canon EOS R5";
    record.lensModel = lens;
    record.focalLength35 = focalLength35;
    return record;
}

// What KDE's Breeze Dark puts in a desktop's palette: no secondary text colour among it.
QPalette breezeDark() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x31363B));
    palette.setColor(QPalette::WindowText, QColor(0xEFF0F1));
    palette.setColor(QPalette::Base, QColor(0x232629));
    palette.setColor(QPalette::AlternateBase, QColor(0x31363B));
    palette.setColor(QPalette::Text, QColor(0xEFF0F1));
    palette.setColor(QPalette::Button, QColor(0x31363B));
    palette.setColor(QPalette::ButtonText, QColor(0xEFF0F1));
    palette.setColor(QPalette::Highlight, QColor(0x3DAEE9));
    palette.setColor(QPalette::HighlightedText, QColor(0xEFF0F1));
    palette.setColor(QPalette::ToolTipBase, QColor(0x31363B));
    palette.setColor(QPalette::ToolTipText, QColor(0xEFF0F1));
    palette.setColor(QPalette::Link, QColor(0x1D99F3));
    return palette;
}

// A text drawn in the secondary colour, and the colour of the ground it is drawn on.
struct SecondaryText {
    QString what;
    QColor colour;
    QColor ground;
};

QColor secondaryOf(const QWidget* widget) {
    return widget->palette().color(QPalette::PlaceholderText);
}

// The pixel of a window at a point of one of its widgets.
QColor pixelAt(const QImage& window, const QWidget* top, const QWidget* widget, QPoint point) {
    return window.pixelColor(widget->mapTo(top, point));
}

// The colour most of a widget's pixels have in a window: the ground its text is drawn on.
QColor groundOf(const QImage& window, const QWidget* top, const QWidget* widget) {
    QHash<QRgb, int> counts;
    const QRect area(widget->mapTo(top, QPoint()), widget->size());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[window.pixel(x, y)];
        }
    }
    const auto most = std::max_element(counts.cbegin(), counts.cend());
    return most == counts.cend() ? QColor() : QColor::fromRgb(most.key());
}

// The labels of a window drawn in the secondary colour, each over the ground around its text.
void addLabels(QList<SecondaryText>& texts, QWidget* window) {
    const QImage image = window->grab().toImage();
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisible() && label->foregroundRole() == QPalette::PlaceholderText) {
            texts.append({label->text(), secondaryOf(label), groundOf(image, window, label)});
        }
    }
}

} // namespace

class DesktopPaletteTest : public QObject {
    Q_OBJECT

    testing::SettingsFolder settingsDir;

private slots:
    void initTestCase() { testing::prepareViewTests(settingsDir.path()); }

    void cleanup() { apply(AppearanceSetting::light); }

    // With the appearance following the system and a desktop's dark palette in force, every
    // secondary text reads on its ground: the sidebar's header and counts, the legend's
    // shares, the donut's caption, the inspector's notes, the placeholder's description and
    // the settings' captions.
    void secondaryTextsReadOnADarkDesktop() {
        SettingsStore::shared().setValue("groupCamerasByVendor", false);
        SettingsStore::shared().setChoice(ChartStyle::donut);
        apply(AppearanceSetting::system);
        // As the platform theme hands the desktop's colours to the application.
        QApplication::setPalette(breezeDark());

        std::vector<tarnvik::MediaRecord> records = testing::copies(picture("RF35mm F1.8", 35), 40);
        testing::append(records, picture("RF600mm F11", 600), 2);
        testing::ShownWindow window(testing::modelOf(records));
        WindowState* state = window.content()->state();
        state->setViewMode(ViewMode::families);
        state->setShowInspector(true);
        state->setSelectedFamily(tarnvik::Family::normal);
        auto* families = qobject_cast<FamiliesView*>(window.content()->mainWidget());
        QVERIFY(families);
        QTRY_VERIFY(!families->chart()->legendRows().isEmpty());
        QApplication::processEvents();

        QList<SecondaryText> texts;
        QMainWindow* top = &window.window();
        addLabels(texts, top);
        const QImage image = top->grab().toImage();
        for (const LegendRow* row : families->chart()->legendRows()) {
            texts.append({row->value(), secondaryOf(row), groundOf(image, top, row)});
        }
        QTreeWidget* list = window.content()->sidebar()->list();
        const QRect header = list->visualItemRect(list->topLevelItem(1));
        texts.append({"sidebar header", secondaryOf(list),
                      pixelAt(image, top, list->viewport(), header.topLeft() + QPoint(1, 1))});
        // Inside the capsule of a camera's count, short of its text.
        const QRect camera = list->visualItemRect(list->topLevelItem(2));
        texts.append({"count", secondaryOf(list),
                      pixelAt(image, top, list->viewport(),
                              QPoint(camera.right() - 6, camera.center().y()))});

        testing::ShownWindow empty(LibraryModel::create(ScanFile()));
        addLabels(texts, &empty.window());

        SettingsWindowController settings;
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(settings.window()));
        addLabels(texts, settings.window());

        QVERIFY(texts.size() >= 8);
        for (const SecondaryText& text : texts) {
            const double ratio = ColorContrast::ratio(text.colour, text.ground);
            QVERIFY2(ratio >= 4.5,
                     qPrintable(QStringLiteral("%1: %2 on %3, %4:1")
                                    .arg(text.what, text.colour.name(), text.ground.name())
                                    .arg(ratio, 0, 'f', 2)));
        }
    }
};

QTEST_MAIN(DesktopPaletteTest)
#include "DesktopPaletteTest.moc"
