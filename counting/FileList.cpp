#include "FileList.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace tarnvik {

FileList::FileList(std::filesystem::path root) : root_(std::move(root)) {
    folders_.push_back({store({}), 0});
}

std::filesystem::path FileList::path(std::size_t file) const {
    std::vector<Index> chain;
    for (Index folder = files_[file].folder; folder != 0; folder = parent(folder)) {
        chain.push_back(folder);
    }
    std::filesystem::path out = root_;
    for (auto folder = chain.rbegin(); folder != chain.rend(); ++folder) {
        out /= folderName(*folder);
    }
    return out / name(file);
}

FileList::Index FileList::addFolder(Index parent, std::string_view name) {
    folders_.push_back({store(name), parent});
    return Index(folders_.size() - 1);
}

void FileList::addFile(Index folder, std::string_view name) {
    files_.push_back({store(name), folder});
}

void FileList::append(Index parent, std::string_view name, const FileList& part) {
    const Index root = addFolder(parent, name);
    const std::size_t offset = names_.size();
    if (part.names_.size() >= UINT32_MAX - offset) {
        throw std::length_error("too many file names");
    }
    names_ += part.names_;
    // The part's folder 0 is `root`; its others follow the folders added so far.
    const auto firstFolder = Index(folders_.size());
    const auto moved = [&](const Entry& entry) {
        return Entry{std::uint32_t(entry.name + offset),
                     entry.folder == 0 ? root : Index(firstFolder + entry.folder - 1)};
    };
    std::transform(part.folders_.begin() + 1, part.folders_.end(), std::back_inserter(folders_),
                   moved);
    std::transform(part.files_.begin(), part.files_.end(), std::back_inserter(files_), moved);
}

std::uint32_t FileList::store(std::string_view name) {
    const std::size_t offset = names_.size();
    if (name.size() >= UINT32_MAX - offset) {
        throw std::length_error("too many file names");
    }
    names_.append(name);
    names_.push_back('\0');
    return std::uint32_t(offset);
}

} // namespace tarnvik
