#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>

// The real-world sample files: the folder named by KESTRANA_CORPUS_DIR, else the one ctest
// names in KESTRANA_DEFAULT_CORPUS_DIR; absent when neither is there (a clone on its own).
inline std::optional<std::filesystem::path> corpusDirectory() {
    for (const char* variable : {"KESTRANA_CORPUS_DIR", "KESTRANA_DEFAULT_CORPUS_DIR"}) {
        const char* value = std::getenv(variable);
        if (value && *value && std::filesystem::is_directory(value)) {
            return std::filesystem::path(value);
        }
    }
    return std::nullopt;
}
