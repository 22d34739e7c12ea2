// Character formats over ranges of a rich text: how a formatted autocorrect entry remembers the
// look of its replacement. Each run pairs a character range with a Rich Edit CHARFORMATW, and
// both are stored field by field in the archive's little-endian layout.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/richedit/public/RichEdit.h"

#include <memory>
#include <vector>

class RANGEFORMAT : public CObject {
    DECLARE_SERIAL(RANGEFORMAT)
public:
    // The range (-1, 0) and a zero format whose mask is 0xFFFFFFFF.
    RANGEFORMAT();
    RANGEFORMAT(const CHARRANGE& range, const CHARFORMATW& format);
    RANGEFORMAT(const RANGEFORMAT& other);
    RANGEFORMAT& operator=(const RANGEFORMAT& other);

    // i32 cpMin, i32 cpMax, then the 92 bytes of the CHARFORMATW as Windows lays them out.
    void Serialize(CArchive& ar) override;

    CHARRANGE m_range;
    CHARFORMATW m_format;
};

class CRRngFrmtArr : public CObject {
    DECLARE_SERIAL(CRRngFrmtArr)
public:
    CRRngFrmtArr() = default;
    CRRngFrmtArr(const CRRngFrmtArr& other);
    CRRngFrmtArr& operator=(const CRRngFrmtArr& other);
    ~CRRngFrmtArr() override = default;

    // Appends copies of the range and of the whole format; the new run's index.
    int AddRngFormat(const CHARRANGE& range, const CHARFORMATW& format);
    int AddRngFormat(const RANGEFORMAT& format);
    // A copy of run i; a default run outside the list.
    RANGEFORMAT GetFormat(int i) const;
    // Run i itself; null outside the list.
    RANGEFORMAT* GetFormatRef(int i);
    const RANGEFORMAT* GetFormatConstRef(int i) const;
    int GetCount() const { return int(m_runs.size()); }
    void DeleteAll() { m_runs.clear(); }

    // u32 run count, then the runs. Reading appends to the runs present (callers empty the
    // list first) and stops with an archive exception where the data ends.
    void Serialize(CArchive& ar) override;

private:
    std::vector<std::unique_ptr<RANGEFORMAT>> m_runs;
};
