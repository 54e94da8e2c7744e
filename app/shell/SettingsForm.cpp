#include "SettingsForm.h"

#include <QCheckBox>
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
