// CCCellFormat: the engine's part of a cell's format: a number format (by index in the current
// number-format table) and the protection and hiding attributes, each with its set-mask bit.
#pragma once

#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Types.h"

#include <vector>

class CCCellFormat : public CCObject {
public:
    CCCellFormat() = default;
    ~CCCellFormat();

    // ---- mask tests and clears ----
    WORD GetSetMask() const { return m_setMask; }
    bool IsNumberFormat() const { return m_setMask & CF_NUMBERFORMAT; }
    bool IsNFType() const { return m_setMask & CF_NFTYPE; }
    bool IsNFPrecision() const { return m_setMask & CF_NFPRECISION; }
    bool IsNFCommas() const { return m_setMask & CF_NFCOMMAS; }
    bool IsLock() const { return m_setMask & CF_LOCK; }
    bool IsHide() const { return m_setMask & CF_HIDE; }
    bool IsEditSource() const { return m_setMask & CF_EDITSOURCE; }
    bool IsHideError() const { return m_setMask & CF_HIDEERROR; }
    bool IsHideZero() const { return m_setMask & CF_HIDEZERO; }
    bool IsStyle() const { return m_setMask & CF_STYLE; }
    bool IsEmpty() const { return (m_setMask & CF_ALL) == 0; }
    void ClearNumberFormat() { m_setMask &= WORD(~CF_NUMBERFORMAT); }
    void ClearNFType() { m_setMask &= WORD(~CF_NFTYPE); }
    void ClearNFPrecision() { m_setMask &= WORD(~CF_NFPRECISION); }
    void ClearNFCommas() { m_setMask &= WORD(~CF_NFCOMMAS); }
    void ClearNF() { m_setMask &= WORD(~0x00F); }
    void ClearLock() { m_setMask &= WORD(~CF_LOCK); }
    void ClearHide() { m_setMask &= WORD(~CF_HIDE); }
    void ClearEditSource() { m_setMask &= WORD(~CF_EDITSOURCE); }
    void ClearHideError() { m_setMask &= WORD(~CF_HIDEERROR); }
    void ClearHideZero() { m_setMask &= WORD(~CF_HIDEZERO); }
    // Clears the parts of the mask (511 clears all nine).
    void Clear(WORD mask) { m_setMask &= WORD(~(mask & CF_ALL)); }
    // Clears the parts that `base` sets to the same value (what would be inherited anyway).
    void Clear(WORD mask, const CCCellFormat& base);

    // ---- attributes: set only with both the mask bit and the value ----
    bool IsLocked() const { return IsLock() && (m_attr & CFA_LOCK); }
    bool IsHidden() const { return IsHide() && (m_attr & CFA_HIDE); }
    bool IsEditSourceOn() const { return IsEditSource() && (m_attr & CFA_EDITSOURCE); }
    bool IsErrorHidden() const { return IsHideError() && (m_attr & CFA_HIDEERROR); }
    bool IsZeroHidden() const { return IsHideZero() && (m_attr & CFA_HIDEZERO); }
    BYTE GetHideError() const { return m_attr & CFA_HIDEERROR; }
    BYTE GetHideZero() const { return m_attr & CFA_HIDEZERO; }
    BYTE GetAttributes() const { return m_attr; }
    void SetLock(BOOL on) { SetAttr(CF_LOCK, CFA_LOCK, on); }
    void SetHide(BOOL on) { SetAttr(CF_HIDE, CFA_HIDE, on); }
    void SetEditSource(BOOL on) { SetAttr(CF_EDITSOURCE, CFA_EDITSOURCE, on); }
    void SetHideError(BOOL on) { SetAttr(CF_HIDEERROR, CFA_HIDEERROR, on); }
    void SetHideZero(BOOL on) { SetAttr(CF_HIDEZERO, CFA_HIDEZERO, on); }

    // ---- the number format ----
    int GetNumberFormatIndex() const { return m_nfIndex; }
    // The number format at the index in the current table (General for a bad index).
    const CCNumberFormat& GetNumberFormatW() const;
    const CCNumberFormat& GetNumberFormat() const { return GetNumberFormatW(); }
    // Puts the format in the current table and sets the number-format part (and its type,
    // precision and separator parts).
    void SetNumberFormat(const CCNumberFormat& f);
    void PutNFmt(const CCNumberFormat& f);
    BYTE GetNFType() const { return GetNumberFormatW().getType(); }
    BYTE GetNFPrecision() const { return GetNumberFormatW().GetPrecision(); }
    BYTE GetNFCommas() const { return GetNumberFormatW().GetCommas(); }
    // One attribute of the number format; sets that part's mask bit.
    void SetNFType(BYTE type);
    void SetNFPrecision(BYTE precision);
    void SetNFCommas(BOOL on);

    // ---- combining ----
    void Set(const CCCellFormat& o) { *this = o; }
    // Overlays the parts the other sets.
    void Merge(const CCCellFormat& o);
    // Overlays the parts the other sets unless `base` sets them to the same value.
    void Merge(const CCCellFormat& o, const CCCellFormat& base);
    // Overlays as Merge; *outMask receives the parts whose values differed.
    void Merge(const CCCellFormat& o, WORD* outMask);
    // Keeps the parts both formats set with equal values (the common format of a selection);
    // answers the mask of parts that differed.
    WORD extractCommons(const CCCellFormat& o);
    bool IsEqual(const CCCellFormat& o) const;
    // Mask, index and attributes all equal.
    bool IsSame(const CCCellFormat& o) const
    {
        return m_setMask == o.m_setMask && m_nfIndex == o.m_nfIndex && m_attr == o.m_attr;
    }
    bool operator==(const CCCellFormat& o) const { return IsEqual(o); }

    // The packed 7-byte form: mask (LE u16), index (LE i32), attributes.
    void FillBuff(BYTE* out) const;
    void ReadBuff(const BYTE* in);
    // The archive form (the number format itself travels, not its index).
    void Write(CArchive& ar) const;
    void Read(CArchive& ar);

private:
    void SetAttr(WORD mask, BYTE bit, BOOL on)
    {
        m_setMask |= mask;
        m_attr = on ? BYTE(m_attr | bit) : BYTE(m_attr & ~bit);
    }
    void MergeNumberParts(const CCCellFormat& o);

    WORD m_setMask = 0;
    int m_nfIndex = 0;
    BYTE m_attr = 0;
};

// A table of number formats; entry 0 is General. Add answers the index of an equal entry or
// of the new one.
class CCNumberFormatTable {
public:
    CCNumberFormatTable();
    int Add(const CCNumberFormat& f);
    int Find(const CCNumberFormat& f) const;
    const CCNumberFormat& Get(int index) const;
    int GetSize() const { return int(m_formats.size()); }
    void RemoveAll();

    // The defaults each workbook copies, and the process-wide current table.
    static CCNumberFormatTable DefNumFormats;
    static CCNumberFormatTable* NumFormats;

private:
    std::vector<CCNumberFormat> m_formats;
};

// A table of cell formats; entry 0 is empty.
class CCCellFormatTable {
public:
    CCCellFormatTable();
    int Add(const CCCellFormat& f);
    int Find(const CCCellFormat& f) const;
    const CCCellFormat& Get(int index) const;
    int GetSize() const { return int(m_formats.size()); }
    void RemoveAll();

    static CCCellFormatTable DefCellFormats;
    static CCCellFormatTable* CCellFormats;

private:
    std::vector<CCCellFormat> m_formats;
};
