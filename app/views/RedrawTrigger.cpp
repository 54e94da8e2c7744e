#include "RedrawTrigger.h"

#include "LibraryModel.h"
#include "SettingsStore.h"
#include "WindowState.h"

namespace kestrana {

RedrawTrigger::RedrawTrigger(WindowState* state, std::function<void()> redraw, QObject* parent)
    : QObject(parent), redraw_(std::move(redraw)) {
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

void RedrawTrigger::requestSoon() {
    if (soon_) {
        return;
    }
    soon_ = true;
    // Posted now, it runs after the events already waiting, in the next pass over them.
    QMetaObject::invokeMethod(
        this,
        [this] {
            soon_ = false;
            request();
        },
        Qt::QueuedConnection);
}

} // namespace kestrana
