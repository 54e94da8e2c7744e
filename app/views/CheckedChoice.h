#pragma once

#include <QObject>
#include <functional>

class QButtonGroup;

namespace kestrana {

// Calls `chosen` with the id of the button of `group` that becomes checked, however it came to
// be: a click, a key, or a screen reader's action, which checks a button without clicking it.
// The call also follows a check made by the program, so `chosen` leaves an unchanged choice
// alone.
void onChecked(QButtonGroup* group, QObject* context, std::function<void(int id)> chosen);

} // namespace kestrana
