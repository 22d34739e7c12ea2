// CSFormatTable: a workbook's named styles, in order, each an owned CSFormat with its name.
#pragma once

#include "apps/qvcalc/model/formats/Format.h"

#include <memory>
#include <vector>

class CSFormatTable {
public:
    CSFormatTable();
    ~CSFormatTable();
    CSFormatTable(const CSFormatTable&) = delete;
    CSFormatTable& operator=(const CSFormatTable&) = delete;

    // Index of the first style equal to the format (names compared too), -1 when absent.
    int Find(const CSFormat& format) const;
    // Index of the first style with the format's attributes (names not compared), -1 when none.
    int FindByAttributes(const CSFormat& format) const;
    // Takes the style; answers its index.
    int Add(std::unique_ptr<CSFormat> style);
    // Null for an index outside the table.
    const CSFormat* GetAt(int index) const;
    int GetSize() const { return int(m_styles.size()); }
    // Removes and destroys the style; nothing for an index outside the table.
    void RemoveAt(int index);

private:
    std::vector<std::unique_ptr<CSFormat>> m_styles;
};
