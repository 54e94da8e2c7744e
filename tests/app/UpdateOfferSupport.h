#pragma once

namespace kestrana::testing {

// Has the application's update checker find version 1.12 of build 12 on its server, newer than
// the running build, with release notes, as a check that found an update leaves it:
// the banner of every document window and the settings window's update section show it. Its
// settings are the test's own.
void offerUpdate();

} // namespace kestrana::testing
