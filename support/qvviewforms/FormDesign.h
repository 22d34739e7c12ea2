// A macro form's design: title, size, controls and script, read from and written to the text
// format recorded in DECISIONS.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvforms {

struct FormControl {
    enum class Kind { Button, Edit, Label, Check };
    Kind kind = Kind::Button;
    std::u16string name;
    int x = 0, y = 0, width = 0, height = 0;
    std::u16string text;
};

struct FormDesign {
    std::u16string title;
    int width = 0, height = 0;
    std::vector<FormControl> controls;
    bool jscript = false;
    std::u16string script;
};

inline constexpr size_t kMaxDesignBytes = 1 << 20;
inline constexpr size_t kMaxControls = 256;
inline constexpr int kMaxExtent = 4096;

// Nullopt, with the reason in *error, for anything the format does not allow.
std::optional<FormDesign> ParseDesign(const uint8_t* data, size_t size, std::string* error = nullptr);
std::string WriteDesign(const FormDesign& design);

} // namespace qvforms
