// Reads arbitrary bytes as a Photos database file: any input must end in records or a
// PhotosDatabase::Failure, never in a crash, a hang or a leak.
#include "PhotosDatabase.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct Scratch {
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "kestrana-fuzz-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

const fs::path& scratchFolder() {
    static const Scratch scratch;
    return scratch.folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = scratchFolder() / "Photos.sqlite";
    std::error_code ignored;
    // SQLite leaves its log and index beside the file; the next input must not inherit them.
    fs::remove(scratchFolder() / "Photos.sqlite-wal", ignored);
    fs::remove(scratchFolder() / "Photos.sqlite-shm", ignored);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    try {
        tarnvik::PhotosDatabase::readDatabase(file);
    } catch (const tarnvik::PhotosDatabase::Failure&) {
    }
    if (size >= sizeof(double)) {
        double instant;
        std::memcpy(&instant, data, sizeof instant);
        tarnvik::PhotosDatabase::formatDate(instant);
    }
    return 0;
}
