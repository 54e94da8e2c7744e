#pragma once

#include <QWidget>

class QStackedLayout;

namespace kestrana {

class ChartsSettingsTab;
class GeneralSettingsTab;
class SettingsSelection;
enum class SettingsTab;

// The content of the settings window: the tab that the selection names, 440 points wide.
class SettingsView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 440;

    explicit SettingsView(SettingsSelection* selection, QWidget* parent = nullptr);

    GeneralSettingsTab* general() const { return general_; }
    ChartsSettingsTab* charts() const { return charts_; }
    // The tab on screen.
    QWidget* currentTab() const;
    // The height a tab takes at the fixed width, all of it and no more, so the window shows no
    // empty band under it.
    int heightOf(SettingsTab tab) const;

signals:
    // A tab's content changed its height (an update result came or went).
    void tabHeightChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSelectedTab();

    SettingsSelection* selection_;
    GeneralSettingsTab* general_;
    ChartsSettingsTab* charts_;
    QStackedLayout* pages_;
};

} // namespace kestrana
