#pragma once

#include "StoredChoice.h"

#include <QPalette>
#include <QString>

class QSettings;

namespace kestrana {

enum class AppearanceSetting { system, light, dark };

template <> struct StoredChoice<AppearanceSetting> {
    static constexpr const char* key = "appearance";
    static constexpr AppearanceSetting defaultCase = AppearanceSetting::system;
    static constexpr std::array<std::pair<AppearanceSetting, const char*>, 3> cases{{
        {AppearanceSetting::system, "system"},
        {AppearanceSetting::light, "light"},
        {AppearanceSetting::dark, "dark"},
    }};
};

QString title(AppearanceSetting appearance);

// Sets the application-wide palette: a light or dark one, or back to the platform's own for
// `system`, so every window (and every dynamic colour drawn in it) follows. From then on the
// secondary text colour (`QPalette::PlaceholderText`) of whatever palette is in force is
// derived from its text and grounds, readable on both.
void apply(AppearanceSetting appearance);

// Reads "appearance" from the application's settings and applies it; called once at launch.
void applySavedAppearance(const QSettings& settings);

// Whether a palette is a dark one; dynamic colours choose their variant with it.
bool isDark(const QPalette& palette);

} // namespace kestrana
