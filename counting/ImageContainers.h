#pragma once

#include "ByteSource.h"
#include "ImageProperties.h"

#include <optional>
#include <string_view>

// Finds the metadata blocks of a picture in its container (JPEG, TIFF and BigTIFF and the raws
// built on TIFF, HEIF/AVIF/CR3, PNG, WebP, JPEG XL, Photoshop, Fujifilm RAF, Minolta MRW,
// Sigma X3F) and reads them into its properties. The type of the picture comes from its bytes, not
// its name; only a format with no signature at all (an older TGA) also needs the name's word.
namespace tarnvik::ImageContainers {

// Absent when the bytes are not a picture format we know (movies included). `nameType` is
// the type of the file name's extension, when there is one.
std::optional<ImageProperties> read(const ByteSource& source, std::string_view nameType = {});

} // namespace tarnvik::ImageContainers
