#pragma once

#include "InspectorContent.h"

#include <QString>
#include <QWidget>
#include <vector>

class QScrollArea;
class QStackedLayout;

namespace kestrana {

class PlaceholderView;

// The inspector column: the selected lens, family or year as a grouped form of labelled
// values, or a placeholder when nothing is selected. Keeps nothing but what it was given.
class InspectorView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumColumnWidth = 240;
    static constexpr int idealColumnWidth = 300;
    static constexpr int maximumColumnWidth = 420;

    struct Row {
        QString label;
        QString value;
        bool selectable = false; // text the user may want to copy
        friend bool operator==(const Row&, const Row&) = default;
    };
    struct Section {
        QString header; // empty for the leading section
        std::vector<Row> rows;
        friend bool operator==(const Section&, const Section&) = default;
    };

    explicit InspectorView(QWidget* parent = nullptr);

    void setContent(const InspectorContent& content);
    const InspectorContent& content() const { return content_; }
    bool showsPlaceholder() const;

    // What the form shows for a content, in order; empty for none.
    static std::vector<Section> sections(const InspectorContent& content);

    QSize sizeHint() const override;

private:
    void rebuildForm();

    InspectorContent content_;
    QStackedLayout* pages_;
    PlaceholderView* placeholder_;
    QScrollArea* form_;
};

} // namespace kestrana
