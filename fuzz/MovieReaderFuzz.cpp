// Arbitrary bytes through the ISO-BMFF/QuickTime readers: movies, HEIF/AVIF and CR3 blocks.
#include "IsoMedia.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const tarnvik::MemoryByteSource source(
        std::string_view(reinterpret_cast<const char*>(data), size));
    tarnvik::iso::readMovieMetadata(source);
    tarnvik::iso::readImageMetadata(source);
    tarnvik::iso::readFileType(source);
    return 0;
}
