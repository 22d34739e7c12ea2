// GFootNote: the reference mark of a footnote. It owns the note's text body (kept in the
// document's list of bodies), whose first character is an inner mark showing the same text.
#pragma once

#include "apps/qvwrite/fields/Field.h"

class GFootNote : public GField {
public:
    // Mark "1"; a style of 0 or more makes the note body at once (-1: the inner mark, or a
    // field about to be read).
    GFootNote(CTextBody* body = nullptr, int pos = 0, int style = -1);
    // A copy with a note body of its own holding the source note's text; pos -1 keeps the
    // source's position.
    GFootNote(const GFootNote& source, CTextBody* body, int pos);
    ~GFootNote() override;

    // Makes the note body with its inner mark, unless there is one or the field has no body.
    void CreateNoteBody();
    // Numbers the note: a fixed number, else on from the nearest earlier note that counts (of
    // the same page when restarting each page, else of the same style).
    void Update() override;
    // Updates, then the mark.
    const char16_t* GetText(int page) override;
    GField* Clone() override;
    GField* Duplicate() const override;
    CTextBody* GetNoteBody() const override;
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    void LoadOld(CArchive& ar) override;
    void StoreOld(CArchive& ar) override;

    INT m_nNumStyle = -1;
    INT m_bRestartEachPage = 0;
    INT m_nFixedNumber = 0;
    INT m_nNumber = 0;
    INT m_nLastStyle = -2;
    INT m_bLastRestart = 0;
    CString m_strMark;
    INT m_bNew = 1;

private:
    void LoadTail(CArchive& ar, BOOL old);
    void StoreTail(CArchive& ar, BOOL old);
    int PageOf() const;

    mutable CTextBody* m_pNoteBody = nullptr;
    // A note body named by a file: an index into the document's bodies, taken up when first
    // asked for (the bodies after this one are not read yet).
    mutable INT m_nNoteIndex = -1;
};
