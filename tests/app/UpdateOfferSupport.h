#pragma once

#include <QString>

namespace kestrana::testing {

// The SHA-256 checksum of the release that `offerUpdate` offers.
inline constexpr QLatin1StringView
    offeredChecksum("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

// Has the application's update checker find version 1.12 of build 12 on its server, newer than
// the running build, with release notes and a checksum, as a check that found an update leaves it:
// the banner of every document window and the settings window's update section show it. Its
// settings are the test's own.
void offerUpdate();

} // namespace kestrana::testing
