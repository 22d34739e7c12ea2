// Cropped pictures on import: the drawing layer shows a picture whole, so a picture that the file
// shows cropped is cut to its shown part before it is loaded.
#pragma once

#include <string>
#include <string_view>

namespace docx {

// Fractions of the picture's width and height cut away at each side.
struct PictureCrop {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// A PNG file beside file holding the part of its picture that crop leaves; empty when crop cuts
// nothing (negative or unreadable sides count as 0), would leave nothing, or the picture does not
// read here (metafiles, damaged bytes): the picture then stays whole. The caller deletes the file.
std::u16string CropPictureFile(const std::u16string& file, const PictureCrop& crop);

// A VML crop value ("10923f" in 1/65536, or a plain fraction) as a fraction; 0 when unreadable.
double VmlCropFraction(std::u16string_view value);

} // namespace docx
