#pragma once

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;

namespace kestrana {

// The General tab: where a Photos library is read from, the appearance, the sidebar's vendor
// grouping and the update check.
class GeneralSettingsTab final : public QWidget {
    Q_OBJECT

public:
    explicit GeneralSettingsTab(QWidget* parent = nullptr);

    QComboBox* librarySource() const { return librarySource_; }
    QButtonGroup* appearance() const { return appearance_; }
    QCheckBox* groupByVendor() const { return groupByVendor_; }

private:
    QWidget* librarySourceSection();
    QWidget* appearanceSection();
    QWidget* groupByVendorSection();

    QComboBox* librarySource_ = nullptr;
    QButtonGroup* appearance_ = nullptr;
    QCheckBox* groupByVendor_ = nullptr;
};

} // namespace kestrana
