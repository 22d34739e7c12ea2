// Defined names a file holds that the workbook has no place for: its names are cell areas, so a
// name of a deleted sheet's area, of #REF!, of a formula or a constant, a macro's name, or a
// second name of one spelling is not defined. An import collects them and names them once it
// ends, so that the open says what it left out and a save is not taken to have dropped them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CSNamesLeftOut {
public:
    // An empty name is not counted.
    void Add(std::u16string_view name);
    size_t Count() const { return m_names.size(); }
    // One line through the open's report of what it left out, naming the first few; nothing
    // when none was left out.
    void Report(std::u16string_view path) const;

private:
    std::vector<std::u16string> m_names;
};
