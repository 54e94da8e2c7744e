#include "RedrawTrigger.h"

#include "LibraryModel.h"
#include "SettingsStore.h"
#include "WindowState.h"

namespace kestrana {

RedrawTrigger::RedrawTrigger(WindowState* state, std::function<void()> redraw, QObject* parent)
    : QObject(parent), redraw_(std::move(redraw)) {
    constexpr int frameMilliseconds = 100;
    soon_.setSingleShot(true);
    soon_.setInterval(frameMilliseconds);
    connect(&soon_, &QTimer::timeout, this, &RedrawTrigger::request);
    const auto request = [this] { this->request(); };
    for (auto signal : {&WindowState::selectedCameraChanged, &WindowState::viewModeChanged,
                        &WindowState::showInspectorChanged, &WindowState::selectedLensChanged,
                        &WindowState::selectedFamilyChanged, &WindowState::selectedYearChanged}) {
        connect(state, signal, this, request);
    }
    LibraryModel* library = state->library().get();
    connect(library, &LibraryModel::fileChanged, this, request);
    // Heard later, not while the model is still storing what it just counted: a redraw reading
    // the aggregation then finds it complete instead of counting it again.
    connect(library, &LibraryModel::cachedAggregationChanged, this, request, Qt::QueuedConnection);
    connect(&SettingsStore::shared(), &SettingsStore::changed, this, request);
}

void RedrawTrigger::request() {
    if (running_) {
        again_ = true;
        return;
    }
    running_ = true;
    do {
        again_ = false;
        redraw_();
    } while (again_);
    running_ = false;
}

// A redraw lays out and paints the whole window, which takes its thread some ten milliseconds,
// and more on a busy machine; a scan's count changes thousands of times a second. Drawn at
// every turn of the event loop, it kept the window's thread drawing the whole scan long, away
// from the user and from the cores the scan reads with.
void RedrawTrigger::requestSoon() {
    if (!soon_.isActive()) {
        soon_.start();
    }
}

} // namespace kestrana
