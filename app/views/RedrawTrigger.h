#pragma once

#include <QObject>
#include <functional>

namespace kestrana {

class WindowState;

// Redraws a view of a window whenever something it reads may have changed: the window's
// state, its model's scan file and aggregation, or any setting. A redraw that reads the
// aggregation may make the model recompute it and signal again; such a nested request becomes
// one more pass after the current one instead of a redraw inside a redraw.
class RedrawTrigger final : public QObject {
public:
    RedrawTrigger(WindowState* state, std::function<void()> redraw, QObject* parent);

    void request();
    // One redraw at the next turn of the event loop for all the requests of this one.
    void requestSoon();

private:
    std::function<void()> redraw_;
    bool running_ = false;
    bool again_ = false;
    bool soon_ = false;
};

} // namespace kestrana
