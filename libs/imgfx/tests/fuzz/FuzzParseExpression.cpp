// Feeds arbitrary text to the expression parser and evaluates what parses on a tiny image.
#include "libs/imgfx/Evaluate.h"
#include "libs/imgfx/Expression.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Long inputs are cut at 1024 bytes, and a zero byte ends the text earlier because the parser
    // gets a C string.
    std::string text(reinterpret_cast<const char*>(data), size < 1024 ? size : 1024);
    auto tree = parse_expression(text.c_str());
    if (tree) {
        static const uint8_t pixels[4 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        filter_env env;
        env.X = 2;
        env.Y = 2;
        env.image = pixels;
        // Clamping keeps whatever coordinates an expression computes inside the 2 x 2 image.
        env.source = [](const filter_env& e, int32_t x, int32_t y, int32_t ch) -> int32_t {
            x = x < 0 ? 0 : (x > 1 ? 1 : x);
            y = y < 0 ? 0 : (y > 1 ? 1 : y);
            // Rows are stored bottom-up: x = 1, y = 0, ch = 0 reads index 14, value 15.
            return e.image[((1 - y) * 2 + x) * 4 + (ch < 3 ? 2 - ch : 3)];
        };
        prepare_pixel(env);
        scale_pixel(env);
        evaluate(env, tree.get());
    }
    return 0;
}
