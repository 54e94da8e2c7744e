#pragma once

#include "ByteSource.h"
#include "ContentType.h"

#include <string_view>

// Picture formats whose first bytes do not say what they are: PICT starts with a blank
// header, X bitmaps are C source text, QuickTime images are a run of atoms, and a TGA file
// keeps its signature at its end (or, before version 2 of the format, has none at all). Each
// is told by a closer look than a signature, tried once no signature matched.
namespace tarnvik::WeakSignatures {

// The format of a picture told by these checks, or unknown. `nameType` is the type of the
// file name's extension: a TGA without the footer that version 2 ends with is only taken for
// one when its name says so.
ContentType::Format formatOf(const ByteSource& source, std::string_view nameType);

} // namespace tarnvik::WeakSignatures
