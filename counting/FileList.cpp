#include "FileList.h"

#include <climits>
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
