#pragma once

#include "StoredChoice.h"

#include <QString>

namespace kestrana {

// Whether a rescan may read a Photos library's database. `automatic` and `photosDatabase`
// behave alike; `files` always reads the image and movie files.
enum class LibrarySourceSetting { automatic, photosDatabase, files };

template <> struct StoredChoice<LibrarySourceSetting> {
    static constexpr const char* key = "librarySource";
    static constexpr LibrarySourceSetting defaultCase = LibrarySourceSetting::automatic;
    static constexpr std::array<std::pair<LibrarySourceSetting, const char*>, 3> cases{{
        {LibrarySourceSetting::automatic, "automatic"},
        {LibrarySourceSetting::photosDatabase, "photosDatabase"},
        {LibrarySourceSetting::files, "files"},
    }};
};

QString title(LibrarySourceSetting source);

} // namespace kestrana
