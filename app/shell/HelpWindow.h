#pragma once

#include <QMainWindow>
#include <QString>
#include <optional>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrana {

class HelpController;

// The help window: the manual's pages listed by section beside the page shown, with Previous
// and Next. At most one exists; closing it deletes it.
class HelpWindow final : public QMainWindow {
    Q_OBJECT

public:
    // Takes over `controller`, or makes one on the application's pages when none is given.
    explicit HelpWindow(HelpController* controller = nullptr, QWidget* parent = nullptr);

    // Opens the help window on its index page, or brings the open one to the front as it is.
    static HelpWindow* showWindow();
    // Opens the help window, or brings it to the front, on the page `slug`.
    static HelpWindow* showPage(const QString& slug);

    HelpController* controller() const { return controller_; }
    // The slug of the sidebar row that is selected, if any.
    std::optional<QString> selection() const;
    void select(const QString& slug);

    QAction* previousAction() const { return previous_; }
    QAction* nextAction() const { return next_; }

private:
    QWidget* makeSidebar();
    QWidget* makeDetail();
    void makeToolBar();
    void selectionChanged();
    void currentSlugChanged();
    QTreeWidgetItem* itemFor(const QString& slug) const;

    HelpController* controller_;
    QTreeWidget* sidebar_ = nullptr;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
};

} // namespace kestrana
