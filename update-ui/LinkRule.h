#pragma once

#include <QUrl>

namespace brisolde {

class UpdateChecker;

// Whether the interface may offer `url` (a download or release-notes address): only when the
// checker is configured and the host policy of its feed allows the address.
bool offersLink(const UpdateChecker& checker, const QUrl& url);

} // namespace brisolde
