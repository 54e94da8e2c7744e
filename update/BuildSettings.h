#pragma once

#include <QString>
#include <QVariantMap>

// Values chosen when the application is built (CMake cache variables and the project's
// version), compiled into the update library.
namespace brisolde::BuildSettings {

// The host of the update server.
QString updateHost();

// The one further host on which release downloads and notes may live.
QString extraHost();

// The feed document on the update server, as text that keeps the host as the setting writes it.
QString feedURL();

// The running application's information dictionary: its name, version and build number.
QVariantMap infoDictionary();

} // namespace brisolde::BuildSettings
