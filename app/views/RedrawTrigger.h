#pragma once

#include <QObject>
#include <QTimer>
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
    // One redraw for all the requests of the next frame (a tenth of a second).
    void requestSoon();

private:
    std::function<void()> redraw_;
    bool running_ = false;
    bool again_ = false;
    QTimer soon_;
};

} // namespace kestrana
