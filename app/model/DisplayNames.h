#pragma once

#include "Family.h"

#include <QString>

// The localized texts of families, family ranges and lens names, for the views and exports.
namespace kestrana {

QString familyName(tarnvik::Family family);
QString familyRange(tarnvik::Family family);
// Translates the placeholder lens names and the leading word of a phone lens name; any other
// name is shown as it is.
QString displayLensName(const QString& name);

} // namespace kestrana
