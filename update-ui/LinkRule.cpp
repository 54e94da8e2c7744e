#include "LinkRule.h"

#include "HostPolicy.h"
#include "UpdateChecker.h"

namespace brisolde {

bool offersLink(const UpdateChecker& checker, const QUrl& url) {
    const auto& configuration = checker.configuration();
    return configuration && HostPolicy(configuration->feedURL).allows(url);
}

} // namespace brisolde
