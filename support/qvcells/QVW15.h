// The engine's part of the older native format (version 1.5): short strings, coordinates,
// reference lists, the 20-byte number-format record and the older cell body, with the
// conversions between those records and the engine's cells and formats. Layouts:
//   short string   u8 length n, n ANSI bytes; n = NullStringLen (255) is an absent string
//   coordinates    i32 column, i32 row (1-based)
//   reference list i32 count, then per reference: u8 kind (1 cell, 2 region, 3 name,
//                  4 remote), then i32 column, i32 row (cell); i32 left, top, right, bottom
//                  (region); a short string (name); two short strings (remote)
//   number format  20 bytes: u8 type, u8 attribute byte 1, u8 attribute byte 2, u8 0,
//                  u16 character, u16 set mask, 12 zero bytes
//   cell body      i32 column, i32 row (1-based), u8 value kind (0 empty, 1 error, 2 text,
//                  3 number), then u8 error | u16 length and ANSI text | f64 and a number
//                  format; then u16 length and the formula's ANSI text in the invariant
//                  form (0: none)
// Readers check every count and length; bad data raises CArchiveException.
#pragma once

#include "support/qvcells/Forward.h"
#include "platform/win/WinDef.h"

#include <string>

struct SCQVW15_RefList {
    CCRef* ref = nullptr;
    SCQVW15_RefList* next = nullptr;
};

struct CCQVW15_NumberFormat {
    BYTE bytes[20] = {};
};

class CCQVW15_Coords {
public:
    int col = 1, row = 1;
    void WriteCoords(CArchive& ar) const;
    void ReadCoords(CArchive& ar);
};

class CCQVW15_Cell {
public:
    CCQVW15_Cell();
    virtual ~CCQVW15_Cell();
    virtual void Read(CArchive& ar);
    virtual void Write(CArchive& ar) const;
    // Back to an empty cell at A1.
    void Release();

    int col = 1, row = 1;
    BYTE kind = 0;
    BYTE error = 0;
    double number = 0;
    CCQVW15_NumberFormat format;
    std::string text;    // ANSI
    std::string formula; // ANSI, invariant form, without "="
};

class CCQVW15Exchange {
public:
    static constexpr BYTE BC4StreamVersionIndicator = 0x15;
    static constexpr DWORD BC4StreamVersion = 0x00010005;
    static constexpr BYTE NullStringLen = 0xFF;

    CCQVW15Exchange();
    virtual ~CCQVW15Exchange();

    // A null text writes the absent form; a text of 255 bytes or more is cut to 254.
    static void WriteString16(CArchive& ar, const char* text);
    // False for the absent form (out emptied).
    static bool ReadString16(CArchive& ar, std::string& out);
    static void WriteRefList(CArchive& ar, const SCQVW15_RefList* list);
    static SCQVW15_RefList* ReadRefList(CArchive& ar);
    static void FreeRefList(SCQVW15_RefList* list);
};

// Conversions over a sheet (the cell manager whose context reads and prints formulas).
class CCQVW15Convert {
public:
    explicit CCQVW15Convert(CCCellManager* sheet);
    static void ConvertTo15(const CCNumberFormat& in, CCQVW15_NumberFormat& out);
    static void ConvertTo95(const CCQVW15_NumberFormat& in, CCNumberFormat& out);
    // The cell's position, value and formula into an older cell.
    void ConvertTo15(CCQVW15_Cell& out, const CCCell& cell) const;
    // The older cell's value and formula into the cell; *ref receives a new reference of the
    // position (the caller deletes it).
    void ConvertTo95(CCCell& cell, CCRef** ref, const CCQVW15_Cell& in) const;
    CCCellManager* GetSheet() const { return m_sheet; }

private:
    CCCellManager* m_sheet;
};
