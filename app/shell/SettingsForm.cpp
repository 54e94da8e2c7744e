#include "SettingsForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>

namespace kestrana {

QGroupBox* formSection(QFormLayout** rows) {
    auto* section = new QGroupBox;
    *rows = new QFormLayout(section);
    (*rows)->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    (*rows)->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return section;
}

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 11.0 / 13.0);
    label->setFont(font);
    return label;
}

namespace {

// Fusion draws a checked push button barely darker than the others, which is lost in the dark
// palette; the chosen segment takes the highlight colours of the current palette instead.
class SegmentHighlighter final : public QObject {
public:
    SegmentHighlighter(QButtonGroup* segments, QWidget* container)
        : QObject(segments), segments_(segments) {
        container->installEventFilter(this);
        connect(segments, &QButtonGroup::idToggled, this, &SegmentHighlighter::refresh);
        refresh();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) {
            refresh();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void refresh() {
        for (QAbstractButton* segment : segments_->buttons()) {
            QPalette palette; // empty: inherits everything from the container
            if (segment->isChecked()) {
                const QPalette inherited = segment->parentWidget()->palette();
                palette.setBrush(QPalette::Button, inherited.brush(QPalette::Highlight));
                palette.setBrush(QPalette::ButtonText, inherited.brush(QPalette::HighlightedText));
            }
            segment->setPalette(palette);
        }
    }

    QButtonGroup* segments_;
};

} // namespace

void highlightCheckedSegment(QButtonGroup* segments, QWidget* container) {
    new SegmentHighlighter(segments, container);
}

void followSetting(QObject* context, const QString& key, const std::function<void()>& show) {
    show();
    QObject::connect(&SettingsStore::shared(), &SettingsStore::changed, context,
                     [key, show](const QString& changedKey) {
                         if (changedKey == key) {
                             show();
                         }
                     });
}

void bindToggle(QCheckBox* toggle, const QString& key) {
    followSetting(toggle, key, [toggle, key] {
        toggle->setChecked(SettingsStore::shared().boolValue(key, false));
    });
    QObject::connect(toggle, &QCheckBox::clicked, toggle,
                     [key](bool on) { SettingsStore::shared().setValue(key, on); });
}

} // namespace kestrana
