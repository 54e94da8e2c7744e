#include "GeneralSettingsTab.h"

#include "AppearanceSetting.h"
#include "LibrarySourceSetting.h"
#include "SegmentHighlighter.h"
#include "SettingsForm.h"
#include "UpdateSettingsSection.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrana {

GeneralSettingsTab::GeneralSettingsTab(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(librarySourceSection());
    layout->addWidget(appearanceSection());
    layout->addWidget(groupByVendorSection());
    layout->addWidget(new brisolde::UpdateSettingsSection);
    layout->addStretch();
}

QWidget* GeneralSettingsTab::librarySourceSection() {
    QFormLayout* rows = nullptr;
    QGroupBox* section = formSection(&rows);
    librarySource_ = new QComboBox;
    for (const auto& [source, text] : allCases<LibrarySourceSetting>()) {
        librarySource_->addItem(title(source));
    }
    bindChoice<LibrarySourceSetting>(librarySource_);
    rows->addRow(tr("Photos library:"), librarySource_);
    rows->addRow(caption(tr(
        "“Photos database” reads what Photos recorded at import: complete even when originals "
        "are only in iCloud, and instant. “Files” reads the original files in the library and is "
        "the fallback. Plain folders are always read as files. Takes effect at the next "
        "rescan.")));
    return section;
}

// A segmented control: adjoining checkable buttons of which one is on.
QWidget* GeneralSettingsTab::appearanceSection() {
    QFormLayout* rows = nullptr;
    QGroupBox* section = formSection(&rows);
    auto* segments = new QWidget;
    auto* row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    appearance_ = new QButtonGroup(segments);
    for (const auto& [appearance, text] : allCases<AppearanceSetting>()) {
        auto* button = new QPushButton(title(appearance));
        button->setCheckable(true);
        row->addWidget(button);
        appearance_->addButton(button, caseIndex(appearance));
    }
    row->addStretch();
    new SegmentHighlighter(appearance_, segments);
    // Applied at once, so every open window turns light or dark while the user watches.
    bindChoice<AppearanceSetting>(appearance_, [](AppearanceSetting chosen) { apply(chosen); });
    rows->addRow(tr("Appearance:"), segments);
    // This platform has no system-wide appearance switch; "System" is the desktop's palette.
    rows->addRow(caption(tr("“System” uses the colours that the desktop gives applications, light "
                            "or dark.")));
    return section;
}

QWidget* GeneralSettingsTab::groupByVendorSection() {
    QFormLayout* rows = nullptr;
    QGroupBox* section = formSection(&rows);
    groupByVendor_ = new QCheckBox(tr("Group cameras by vendor"));
    bindToggle(groupByVendor_, QStringLiteral("groupCamerasByVendor"));
    rows->addRow(groupByVendor_);
    rows->addRow(caption(tr("The sidebar lists cameras under Apple, Fujifilm, Nikon… with the "
                            "vendor's total, instead of one flat list.")));
    return section;
}

} // namespace kestrana
