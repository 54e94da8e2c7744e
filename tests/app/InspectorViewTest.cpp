#include "views/InspectorView.h"

#include <QLabel>
#include <QLocale>
#include <QTest>

using namespace kestrana;
using tarnvik::Family;
using Section = InspectorView::Section;

namespace {

LensRow lensRow(std::int64_t photos, std::int64_t videos, tarnvik::FamilyCounts families) {
    tarnvik::LensSummary lens("RF50", "RF50mm F1.8 STM");
    lens.photos = photos;
    lens.videos = videos;
    lens.familyCounts = std::move(families);
    lens.rawStrings = {{"RF50mm F1.8 STM", photos + videos}};
    return {"Canon EOS R5", "Canon", lens, 0.375};
}

InspectorContent lensContent(const LensRow& row) {
    return {InspectorContent::Lens{row}};
}

// "label = value" per row, with each header on its own line.
QStringList lines(const std::vector<Section>& sections) {
    QStringList result;
    for (const Section& section : sections) {
        if (!section.header.isEmpty()) {
            result.append("# " + section.header);
        }
        for (const InspectorView::Row& row : section.rows) {
            result.append(row.label + " = " + row.value);
        }
    }
    return result;
}

QStringList lines(const InspectorContent& content) {
    return lines(InspectorView::sections(content));
}

} // namespace

class InspectorViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Without videos, dates or known focal lengths, the rows that say nothing are left out.
    void plainLens() {
        QCOMPARE(lines(lensContent(lensRow(7, 0, {{Family::unknown, 7}}))),
                 QStringList({"Lens = RF50mm F1.8 STM", "Camera = Canon EOS R5", "Pictures = 7",
                              "Share of camera = 37.5%", "# As written in the files",
                              "RF50mm F1.8 STM = 7"}));
    }

    void lensWithEverything() {
        LensRow row = lensRow(1200, 34, {{Family::wide, 617}, {Family::unknown, 617}});
        row.lens.firstDate = "2021:05:06 10:11:12";
        row.lens.lastDate = "2024:01:02 03:04:05";
        row.lens.rawStrings = {{"A", 2}, {"B", 5}, {"C", 3}};
        QCOMPARE(
            lines(lensContent(row)),
            QStringList({"Lens = RF50mm F1.8 STM", "Camera = Canon EOS R5", "Pictures = 1,234",
                         "Videos = 34", "Share of camera = 37.5%", "First = 2021-05-06",
                         "Last = 2024-01-02", "# Families", "Wide  (21 to 35 mm) = 617  ·  50%",
                         "Unknown  (no focal length data) = 617  ·  50%",
                         "# As written in the files", "B = 5", "C = 3", "A = 2"}));
        // The raw texts are the ones to copy.
        const std::vector<Section> sections = InspectorView::sections(lensContent(row));
        QVERIFY(sections.back().rows.front().selectable);
        QVERIFY(!sections.front().rows.front().selectable);
    }

    void family_data() {
        QTest::addColumn<std::vector<CameraCount>>("cameras");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two cameras")
            << std::vector<CameraCount>{{"Canon EOS R5", 3}, {"iPhone 12", 1}}
            << QStringList({"Family = Tele", "35 mm equivalent = 70 to 199 mm", "Pictures = 4",
                            "Share = 40.0%", "# By camera", "Canon EOS R5 = 3  ·  75%",
                            "iPhone 12 = 1  ·  25%"});
        QTest::newRow("no camera has it")
            << std::vector<CameraCount>{}
            << QStringList({"Family = Tele", "35 mm equivalent = 70 to 199 mm", "Pictures = 0",
                            "Share = 0.0%", "# By camera"});
    }

    void family() {
        QFETCH(std::vector<CameraCount>, cameras);
        QFETCH(QStringList, expected);
        QCOMPARE(lines({InspectorContent::Family{Family::tele, cameras, 10}}), expected);
    }

    void year() {
        const InspectorContent dated{InspectorContent::Year{2024,
                                                            {{"Nikon D850", 6}, {"iPhone 12", 2}},
                                                            {{Family::wide, 5}, {Family::tele, 3}},
                                                            80}};
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(lines(dated).front(), "Year = 2024"); // never grouped
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(lines(dated),
                 QStringList({"Year = 2024", "Pictures = 8", "Share = 10.0%", "# By camera",
                              "Nikon D850 = 6  ·  75%", "iPhone 12 = 2  ·  25%", "# By family",
                              "Wide = 5  ·  62%", "Tele = 3  ·  38%"}));
        QCOMPARE(lines({InspectorContent::Year{std::nullopt, {}, {}, 80}}),
                 QStringList({"Year = Unknown", "Pictures = 0", "Share = 0.0%", "# By camera",
                              "# By family"}));
    }

    void widgetShowsFormOrPlaceholder() {
        InspectorView view;
        QVERIFY(view.showsPlaceholder());
        LensRow row = lensRow(7, 0, {{Family::normal, 7}});
        row.lens.rawStrings = {{"<b>RF50</b>", 7}};
        view.setContent(lensContent(row));
        QVERIFY(!view.showsPlaceholder());
        QStringList texts;
        for (const QLabel* label : view.findChildren<QLabel*>()) {
            if (label->isVisibleTo(&view)) {
                texts.append(label->text());
            }
            // A raw text that looks like markup is still shown as written.
            if (label->text() == "<b>RF50</b>") {
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
        }
        QVERIFY(texts.contains("<b>RF50</b>"));
        QVERIFY(texts.contains("Share of camera"));
        QVERIFY(texts.contains("Normal  (36 to 69 mm)"));
        QVERIFY(!texts.contains("No Selection"));
        view.setContent({});
        QVERIFY(view.showsPlaceholder());
        QCOMPARE(view.minimumWidth(), 240);
        QCOMPARE(view.maximumWidth(), 420);
    }
};

QTEST_MAIN(InspectorViewTest)
#include "InspectorViewTest.moc"
