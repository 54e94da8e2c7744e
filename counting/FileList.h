#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarnvik {

// The files found under one folder, held compactly: a library of a million files must not cost
// a path object each. Every file is a name within a listed folder, and every folder a name
// within its parent, so files are opened relative to their folder whatever the depth.
class FileList {
public:
    using Index = std::uint32_t;

    explicit FileList(std::filesystem::path root = {});

    std::size_t size() const { return files_.size(); }
    bool empty() const { return files_.empty(); }
    const std::filesystem::path& root() const { return root_; }

    // The file's name, its last path component; the text after the view is a NUL, so that
    // name(file).data() may be handed to the system.
    std::string_view name(std::size_t file) const { return names_.data() + files_[file].name; }
    Index folder(std::size_t file) const { return files_[file].folder; }
    // The folder's parent; the root (folder 0) is its own parent.
    Index parent(Index folder) const { return folders_[folder].folder; }
    // The folder's name within its parent; empty for the root.
    const char* folderName(Index folder) const { return names_.data() + folders_[folder].name; }
    // The whole path, for messages and tests: it may be too long for the system to open.
    std::filesystem::path path(std::size_t file) const;

    // Adds a folder or a file within an added folder; a name holds no NUL. Throws
    // std::length_error once the names would pass 4 GiB (some hundred million files).
    Index addFolder(Index parent, std::string_view name);
    void addFile(Index folder, std::string_view name);
    // Adds a folder `name` within `parent` holding what `part` lists, as if listed here: its
    // files follow those added so far. Throws std::length_error as the others do.
    void append(Index parent, std::string_view name, const FileList& part);

private:
    // Eight bytes a file besides its name.
    struct Entry {
        std::uint32_t name; // offset of a NUL-terminated text in names_
        Index folder;       // the folder holding it
    };
    std::uint32_t store(std::string_view name);

    std::filesystem::path root_;
    std::string names_;
    std::vector<Entry> folders_;
    std::vector<Entry> files_;
};

} // namespace tarnvik
