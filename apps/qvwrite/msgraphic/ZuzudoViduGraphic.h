// CZuzudoViduGraphic: a picture the conversion filters deliver as "MSG Graphics File" data, a
// sequence of drawing records (pens, brushes, fonts, lines, shapes, text, colours, bitmaps). It
// is read from a loading archive and drawn into a rectangle of any device context by replaying
// the records. Only reading exists: nothing writes the format.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/List.h"
#include "platform/win/WinDef.h"

#include <cstdint>
#include <string>
#include <vector>

class CMSGRec;

class CZuzudoViduGraphic : public CObject {
    DECLARE_DYNAMIC(CZuzudoViduGraphic)
public:
    CZuzudoViduGraphic();
    // The validity and extent, and a copy of every record.
    CZuzudoViduGraphic(const CZuzudoViduGraphic& source);
    ~CZuzudoViduGraphic() override;
    CZuzudoViduGraphic& operator=(const CZuzudoViduGraphic&) = delete;

    // Reads the records when the archive is loading; storing writes nothing. A record of a
    // wrong length or a wrong header makes the graphic invalid; data that ends inside a record
    // is reported with the archive's message and makes it invalid too. Records read before
    // stay either way.
    void Serialize(CArchive& ar) override;
    void AssertValid() const override {}
    void Dump(CDumpContext&) const override {}

    // Draws the graphic into the rectangle (left, top, right, bottom) of the context's logical
    // coordinates; the context's mapping, alignment and objects are as before afterwards.
    // Nothing is drawn without records, for an empty rectangle or for an empty extent.
    void Draw(HDC dc, INT left, INT top, INT right, INT bottom);
    // Removes and deletes every record.
    void Clear();

    BOOL IsValid() const { return m_bValid; }
    const RECT& Extent() const { return m_extent; }
    INT GetRecordCount() const { return INT(m_records.GetCount()); }
    CMSGRec* GetRecord(INT index) const;

private:
    CObList m_records;
    BOOL m_bValid = 1;
    RECT m_extent{0, 0, 0, 0};
};

// One record. Serialize reads the record's length and body (the type was read by the graphic).
class CMSGRec : public CObject {
    DECLARE_DYNAMIC(CMSGRec)
public:
    CMSGRec() = default;
    // Records copy field by field (Clone).
    CMSGRec(const CMSGRec& source) : CObject(), m_nLength(source.m_nLength), m_bValid(source.m_bValid), m_nType(source.m_nType) {}
    CMSGRec& operator=(const CMSGRec& source)
    {
        m_nLength = source.m_nLength;
        m_bValid = source.m_bValid;
        m_nType = source.m_nType;
        return *this;
    }
    ~CMSGRec() override;
    // Reads the length field: one byte below 255, else a u16 below 0x8000, else that u16 less
    // 0x8000 times 65536 plus a further u16.
    void Serialize(CArchive& ar) override;
    void AssertValid() const override {}
    void Dump(CDumpContext&) const override {}
    virtual void Draw(HDC dc);
    // A new copy of the record; null for records that cannot be copied.
    virtual CMSGRec* Clone() const;

    static INT ReadLength(CArchive& ar);
    // Skips count bytes; data that ends first throws the archive's end-of-file exception.
    static void Skip(CArchive& ar, INT count);

    INT m_nLength = 0;
    BOOL m_bValid = 1;
    WORD m_nType = 0;

protected:
    // Reads the length and marks the record invalid unless it is `expected`.
    void ReadExpected(CArchive& ar, INT expected);
};

// The colour of three bytes b0, b1, b2: red b2, green b1, blue b0.
COLORREF ReadMsgColor(CArchive& ar);
