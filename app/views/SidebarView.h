#pragma once

#include "Aggregation.h"

#include <QIcon>
#include <QSet>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QTreeWidget;

namespace kestrana {

// The first column of a document window: "All Cameras" and the cameras of the aggregation,
// flat or grouped under their vendors ("groupCamerasByVendor"), each with its count of
// pictures and videos. Its selection is a selection text (see Selection); it repairs a
// selection that no longer names a row when the cameras or the grouping change.
class SidebarView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumColumnWidth = 200;
    static constexpr int idealColumnWidth = 240;
    // Data roles of the rows: the selection text a row stands for (none for the section
    // header), and its count.
    static constexpr int selectionRole = Qt::UserRole;
    static constexpr int badgeRole = Qt::UserRole + 1;

    // The cameras of one vendor group, in aggregation order.
    struct Vendor {
        QString name;
        std::vector<const tarnvik::CameraSummary*> cameras;
        std::int64_t total = 0;
    };
    // Larger totals first, equal totals by name in standard text order.
    static std::vector<Vendor> vendors(const std::vector<tarnvik::CameraSummary>& cameras);

    explicit SidebarView(QWidget* parent = nullptr);

    // The first aggregation only fills the list; a later one whose cameras differ repairs the
    // selection too.
    void setAggregation(const tarnvik::Aggregation& aggregation);

    QString selection() const { return selection_; }
    // Follows the window's selection; says nothing back.
    void setSelection(const QString& selection);
    // Replaces a selection that names no row by "__all_cameras__".
    void repairSelection();

    static bool groupByVendor();
    // The width the user last gave the column, kept for every window from then on.
    static int rememberedWidth();
    static void rememberWidth(int width);
    const QSet<QString>& collapsedVendors() const { return collapsedVendors_; }
    QTreeWidget* list() const { return list_; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

signals:
    // The user chose a row, or the repair replaced the selection.
    void selectionChanged(const QString& selection);

private:
    QIcon allCamerasIcon() const;
    void rebuild();
    void showSelection();
    void chosenByUser();
    void setExpandedState(const QString& vendor, bool expanded);
    void settingChanged(const QString& key);

    QTreeWidget* list_;
    tarnvik::Aggregation known_; // its cameras only
    bool hasAggregation_ = false;
    bool grouped_ = false; // as the rows were built
    QString selection_;
    QSet<QString> collapsedVendors_;
    bool rebuilding_ = false;
};

} // namespace kestrana
