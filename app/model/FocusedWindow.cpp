#include "FocusedWindow.h"

#include "WindowState.h"

#include <QGuiApplication>
#include <algorithm>

namespace kestrana {

FocusedWindow::FocusedWindow(QObject* parent) : QObject(parent) {
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &FocusedWindow::follow);
}

void FocusedWindow::add(WindowState* state, QWindow* window) {
    remove(state);
    entries_.push_back({state, window});
    connect(state, &QObject::destroyed, this, [this, state] { remove(state); });
    if (window && window == QGuiApplication::focusWindow()) {
        setActive(state);
    }
}

void FocusedWindow::remove(WindowState* state) {
    if (std::erase_if(entries_, [state](const Entry& entry) { return entry.state == state; })) {
        disconnect(state, &QObject::destroyed, this, nullptr);
    }
    if (active_ == state) {
        setActive(nullptr);
    }
}

void FocusedWindow::setActive(WindowState* state) {
    WindowState* next = isRegistered(state) ? state : nullptr;
    if (active_ == next) {
        return;
    }
    active_ = next;
    emit activeChanged();
}

bool FocusedWindow::isRegistered(const WindowState* state) const {
    return state && std::any_of(entries_.begin(), entries_.end(),
                                [state](const Entry& entry) { return entry.state == state; });
}

// A dialog or popup over a document window keeps that window in front.
void FocusedWindow::follow(QWindow* focus) {
    if (!focus) {
        return; // the application went to the background: its front window stays in front
    }
    for (QWindow* window = focus; window; window = window->transientParent()) {
        for (const Entry& entry : entries_) {
            if (entry.window == window) {
                setActive(entry.state);
                return;
            }
        }
    }
    setActive(nullptr);
}

std::optional<WindowContext> FocusedWindow::window() const {
    return active_ ? std::optional(active_->windowContext()) : std::nullopt;
}

std::optional<ExportContext> FocusedWindow::exportContext() const {
    return active_ ? std::optional(active_->exportContext()) : std::nullopt;
}

} // namespace kestrana
