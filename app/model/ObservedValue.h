#pragma once

#include <utility>

namespace kestrana {

// Stores `value` and emits `signal` of `object` only when the value really changes, the rule
// of every observable property of the models. Answers whether it changed.
template <typename Object, typename T, typename Signal>
bool assignAndNotify(Object* object, T& member, T value, Signal signal) {
    if (member == value) {
        return false;
    }
    member = std::move(value);
    emit(object->*signal)();
    return true;
}

} // namespace kestrana
