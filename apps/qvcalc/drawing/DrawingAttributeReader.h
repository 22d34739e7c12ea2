// CSDrawingAttributeReader: the look of a drawing object as the Excel export reads it from the
// object's attribute set: text font, fill and line attributes, and the fill picture as a PNG
// file. Without an attribute set every getter answers its default.
#pragma once

#include "platform/gdi/Gdi.h"

#include <string>

struct IAttributeSet;

class CSDrawingAttributeReader {
public:
    // Holds a reference to the set (null: no set).
    explicit CSDrawingAttributeReader(IAttributeSet* set);
    // Releases the set; the fill picture's file and its folder go with the reader.
    ~CSDrawingAttributeReader();
    CSDrawingAttributeReader(const CSDrawingAttributeReader&) = delete;
    CSDrawingAttributeReader& operator=(const CSDrawingAttributeReader&) = delete;

    LONG GetTextAttribute1103() const; // low 16 bits
    LONG GetTextAttribute1114() const;
    // 0 for a solid fill (0); 5 for patterns and textures (1-3); 2 for gradients (4-7); -1 above.
    LONG GetFillType() const;
    LONG GetFillColor() const;
    LONG GetFillBackColor() const;
    // Truncated toward zero.
    LONG GetFillAngle() const;
    LONG GetLineColor() const;
    // -1 reads as 1.
    LONG GetLineStyle() const;
    // -1 reads as 0.
    LONG GetLineStyleOrZero() const;
    LONG GetConstantZeroA() const { return 0; }
    LONG GetConstantZeroB() const { return 0; }
    bool GetConstantTrue() const { return true; }
    // Size (10 when unset), underline, weight and italic (negative: 0), face ("Arial" when
    // unset, at most 31 characters); zero-filled without a set.
    LOGFONTW GetFontRecord() const;
    // The fill picture written as a PNG file into a folder of the reader's own, uniquely named;
    // the path (also when no picture was there to write), empty when there is no image pool.
    std::u16string SaveFillPictureToTempPng();

private:
    // The attribute when the set has it; `preset` otherwise.
    LONG_PTR Read(LONG id, LONG_PTR preset, bool lookInParent = false) const;

    IAttributeSet* m_set;
    std::string m_folder;
};
