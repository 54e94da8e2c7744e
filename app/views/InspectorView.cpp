#include "InspectorView.h"

#include "AppearanceSetting.h"
#include "DisplayNames.h"
#include "Divider.h"
#include "Export.h"
#include "FamilyClassifier.h"
#include "LocaleFormat.h"
#include "PlaceholderView.h"
#include "YearBreakdown.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <algorithm>

namespace kestrana {

using Row = InspectorView::Row;
using Section = InspectorView::Section;

namespace {

using LocaleFormat::grouped;

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QString share(std::int64_t count, std::int64_t whole) {
    return LocaleFormat::percent(Export::shareOf(count, whole), 1);
}

// "12  ·  75%": a count with its share of a whole.
QString countAndShare(std::int64_t count, std::int64_t whole) {
    //: Inspector value: a count, then its share of the whole
    return InspectorView::tr("%1  ·  %2")
        .arg(grouped(count), LocaleFormat::percent(Export::shareOf(count, whole), 0));
}

std::int64_t sumOf(const std::vector<CameraCount>& counts) {
    std::int64_t sum = 0;
    for (const CameraCount& count : counts) {
        sum += count.second;
    }
    return sum;
}

Section byCamera(const std::vector<CameraCount>& cameras, std::int64_t whole) {
    Section section{InspectorView::tr("By camera"), {}};
    for (const auto& [camera, count] : cameras) {
        section.rows.push_back({camera, countAndShare(count, whole)});
    }
    return section;
}

// A lens whose pictures all lack a focal length says nothing with a families section.
bool hasFamilies(const std::vector<tarnvik::FamilySummary>& families) {
    return !families.empty() &&
           !(families.size() == 1 && families.front().family == tarnvik::Family::unknown);
}

Section rawStrings(const tarnvik::LensSummary& lens) {
    std::vector<std::pair<std::string, std::int64_t>> pairs(lens.rawStrings.begin(),
                                                            lens.rawStrings.end());
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    Section section{InspectorView::tr("As written in the files"), {}};
    for (const auto& [text, count] : pairs) {
        section.rows.push_back({QString::fromStdString(text), grouped(count), true});
    }
    return section;
}

std::vector<Section> lensSections(const LensRow& row) {
    Section main{{},
                 {{InspectorView::tr("Lens"), row.lensDisplayName()},
                  {InspectorView::tr("Camera"), row.camera},
                  {InspectorView::tr("Pictures"), grouped(row.pictures())}}};
    if (row.videos() > 0) {
        main.rows.push_back({InspectorView::tr("Videos"), grouped(row.videos())});
    }
    main.rows.push_back(
        {InspectorView::tr("Share of camera"), LocaleFormat::percent(row.share, 1)});
    if (const QString first = row.first(); !first.isEmpty()) {
        main.rows.push_back({InspectorView::tr("First"), first});
    }
    if (const QString last = row.last(); !last.isEmpty()) {
        main.rows.push_back({InspectorView::tr("Last"), last});
    }
    std::vector<Section> sections{main};
    const auto families = tarnvik::FamilyClassifier::summaries(row.lens.familyCounts);
    if (hasFamilies(families)) {
        Section section{InspectorView::tr("Families"), {}};
        for (const tarnvik::FamilySummary& summary : families) {
            //: Inspector row: family name, then its focal range
            section.rows.push_back(
                {InspectorView::tr("%1  (%2)")
                     .arg(familyName(summary.family), familyRange(summary.family)),
                 countAndShare(summary.count, row.pictures())});
        }
        sections.push_back(section);
    }
    sections.push_back(rawStrings(row.lens));
    return sections;
}

// The pictures of a selection and their share of the whole.
Section leadingSection(std::vector<Row> rows, std::int64_t pictures, std::int64_t whole) {
    rows.push_back({InspectorView::tr("Pictures"), grouped(pictures)});
    //: Inspector row: fraction of the whole (noun)
    rows.push_back({InspectorView::tr("Share"), share(pictures, whole)});
    return {{}, std::move(rows)};
}

std::vector<Section> familySections(const InspectorContent::Family& content) {
    const std::int64_t pictures = sumOf(content.cameras);
    return {leadingSection({{InspectorView::tr("Family"), familyName(content.family)},
                            {InspectorView::tr("35 mm equivalent"), familyRange(content.family)}},
                           pictures, content.total),
            byCamera(content.cameras, pictures)};
}

std::vector<Section> yearSections(const InspectorContent::Year& content) {
    const std::int64_t pictures = sumOf(content.cameras);
    Section families{InspectorView::tr("By family"), {}};
    for (const tarnvik::FamilySummary& summary : content.families) {
        families.rows.push_back(
            {familyName(summary.family), countAndShare(summary.count, pictures)});
    }
    return {leadingSection({{InspectorView::tr("Year"), YearBreakdown::yearLabel(content.year)}},
                           pictures, content.total),
            byCamera(content.cameras, pictures), families};
}

// One rounded box of rows, as a grouped form draws its sections.
class SectionBox final : public QWidget {
public:
    SectionBox(const Section& section, QWidget* parent) : QWidget(parent) {
        const std::vector<Row>& rows = section.rows;
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(10, 4, 10, 4);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(4);
        // The first section pairs short labels with names, which take the room and may wrap;
        // the others pair names (cameras, families, raw lens texts) with short counts, so
        // there the labels take the room and wrap, and the counts stay whole.
        const bool namedValues = section.header.isEmpty();
        grid->setColumnStretch(namedValues ? 1 : 0, 1);
        int line = 0;
        for (const Row& row : rows) {
            if (line > 0) {
                grid->addWidget(new Divider(this), line++, 0, 1, 2);
            }
            // Names and raw lens texts come from the files: shown as written, never as markup.
            auto* label = plainLabel(row.label, this);
            label->setWordWrap(!namedValues);
            if (row.selectable) {
                label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            }
            auto* value = plainLabel(row.value, this);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setWordWrap(namedValues);
            value->setForegroundRole(QPalette::PlaceholderText);
            grid->addWidget(label, line, 0);
            grid->addWidget(value, line++, 1);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette& colors = palette();
        // Boxes stand out lighter than the window in both appearances.
        const QColor fill = isDark(colors) ? colors.color(QPalette::Window).lighter(125)
                                           : colors.color(QPalette::Base);
        painter.setPen(Divider::color(colors));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

QLabel* sectionHeader(const QString& text, QWidget* parent) {
    auto* header = new QLabel(text, parent);
    QFont font = header->font();
    font.setBold(true);
    header->setFont(font);
    header->setContentsMargins(10, 8, 0, 0);
    return header;
}

} // namespace

InspectorView::InspectorView(QWidget* parent)
    : QWidget(parent), pages_(new QStackedLayout(this)),
      placeholder_(
          new PlaceholderView(QStringLiteral("camera.aperture"), tr("No Selection"), this)),
      form_(new QScrollArea(this)) {
    setMinimumWidth(minimumColumnWidth);
    setMaximumWidth(maximumColumnWidth);
    placeholder_->setDescription(tr("Select a lens, a family or a year to see its details."));
    form_->setFrameShape(QFrame::NoFrame);
    form_->setWidgetResizable(true);
    form_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    form_->viewport()->setBackgroundRole(QPalette::Window);
    pages_->addWidget(placeholder_);
    pages_->addWidget(form_);
}

void InspectorView::setContent(const InspectorContent& content) {
    if (content == content_) {
        return;
    }
    content_ = content;
    if (content_.isNone()) {
        pages_->setCurrentWidget(placeholder_);
        return;
    }
    rebuildForm();
    pages_->setCurrentWidget(form_);
}

bool InspectorView::showsPlaceholder() const {
    return pages_->currentWidget() == placeholder_;
}

QSize InspectorView::sizeHint() const {
    return {idealColumnWidth, QWidget::sizeHint().height()};
}

void InspectorView::rebuildForm() {
    auto* form = new QWidget;
    form->setBackgroundRole(QPalette::Window);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    for (const Section& section : sections(content_)) {
        if (!section.header.isEmpty()) {
            layout->addWidget(sectionHeader(section.header, form));
        }
        if (!section.rows.empty()) {
            layout->addWidget(new SectionBox(section, form));
        }
    }
    layout->addStretch();
    form_->setWidget(form); // deletes the previous form
}

std::vector<Section> InspectorView::sections(const InspectorContent& content) {
    return std::visit(
        [](const auto& value) -> std::vector<Section> {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, InspectorContent::Lens>) {
                return lensSections(value.row);
            } else if constexpr (std::is_same_v<Value, InspectorContent::Family>) {
                return familySections(value);
            } else if constexpr (std::is_same_v<Value, InspectorContent::Year>) {
                return yearSections(value);
            } else {
                return {};
            }
        },
        content.value);
}

} // namespace kestrana
