// Arbitrary bytes read as a picture: container detection, every container's walk, the TIFF
// and XMP readers and the clean-up into a record.

#include "ImageContainers.h"
#include "MetadataReader.h"
#include "PrefetchedByteSource.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tarnvik::MemoryByteSource bytes(
        std::string_view(reinterpret_cast<const char*>(data), size));
    // A short prefetch so that reads cross from the held bytes to the source.
    const tarnvik::PrefetchedByteSource source(bytes, 64);
    auto properties = tarnvik::ImageContainers::read(source);
    if (!properties) {
        // Named as a TGA, the one format its name lets in.
        properties = tarnvik::ImageContainers::read(source, "com.truevision.tga-image");
    }
    if (properties) {
        tarnvik::MetadataReader::imageRecord("fuzz", *properties);
    }
    return 0;
}
