// The user's choice of colour reduction, as the dither-type dialog returns it.
#pragma once

class Image;

struct DitherChoice {
    int colors = 64;     // optimised palette of at most this many colours, 1 to 255
    int bitDepth = 8;    // 8, 4 or 1
    bool optimized = true;
};

// Asks the user; false when cancelled. The dither-type dialog installs itself here; without
// one, QuantizeImage changes nothing.
using DitherPrompt = bool (*)(DitherChoice& choice);
void SetDitherPrompt(DitherPrompt prompt);

// Reduces a 24-bit picture as chosen: 1 = the image holds the reduced picture; 0 = nothing
// changed (no 24-bit block, a choice out of range, memory short).
int QuantizeImageWithChoice(Image* image, const DitherChoice& choice);
