#pragma once

#include "ExportContext.h"
#include "WindowContext.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <optional>
#include <vector>

namespace kestrana {

class WindowState;

// Which document window the menu commands act on: the registered window that has the focus
// (or whose dialog has it), and none while another kind of window, such as the help window,
// is in front or no document window is open.
class FocusedWindow final : public QObject {
    Q_OBJECT

public:
    // Follows the application's focus window from now on.
    explicit FocusedWindow(QObject* parent = nullptr);

    // Registers the state of a document window with the top-level window that shows it; add
    // it again once that window exists if it did not yet. The registration ends when the state
    // is destroyed or removed.
    void add(WindowState* state, QWindow* window = nullptr);
    void remove(WindowState* state);
    // For the shell to say which window is in front where the focus alone does not tell;
    // a state that is not registered counts as none.
    void setActive(WindowState* state);

    WindowState* active() const { return active_; }
    // The active window's contexts; none when no document window is active.
    std::optional<WindowContext> window() const;
    std::optional<ExportContext> exportContext() const;

signals:
    void activeChanged();

private:
    // States leave the list as they are destroyed, so their pointers never dangle.
    struct Entry {
        WindowState* state = nullptr;
        QPointer<QWindow> window;
    };

    void follow(QWindow* focus);
    bool isRegistered(const WindowState* state) const;

    std::vector<Entry> entries_;
    WindowState* active_ = nullptr;
};

} // namespace kestrana
