#pragma once

#include "ByteSource.h"
#include "ImageProperties.h"

#include <optional>

// Finds the metadata blocks of a picture in its container (JPEG, TIFF and BigTIFF and the raws
// built on TIFF, HEIF/AVIF/CR3, PNG, WebP, JPEG XL, Photoshop, Fujifilm RAF, Minolta MRW,
// Sigma X3F) and reads them into its properties. The type of the picture comes from its bytes, not
// its name.
namespace tarnvik::ImageContainers {

// Absent when the bytes are not a picture format we know (movies included).
std::optional<ImageProperties> read(const ByteSource& source);

} // namespace tarnvik::ImageContainers
