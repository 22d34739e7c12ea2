// GFootNote: the reference mark of a footnote. It owns the note's text body (kept in the
// document's list of bodies), whose first character is an inner mark showing the same text.
// The note body flows through one page-level frame placed at the foot of the reference's page,
// below the page's text or below the note of the footnote before it on that page.
#pragma once

#include "apps/qvwrite/fields/Field.h"

#include <algorithm>
#include <vector>

class CFrame;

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
    // A copy for undo and paste: the note's text and formats in a body of its own that joins
    // the document (with a frame) only when the copy is inserted into a body.
    GField* Duplicate() const override;
    // The reference has gone into a body: a note body held by the copy joins the document (a
    // copy without one gets a new, empty body) and the note gets its frame on the page.
    void OnInserted();
    // The reference leaves its body: the note's frame goes, and the body leaves the document's
    // list into its list of retired bodies (undo steps may still name it).
    void OnRemoved();
    // Puts the note frame on page p (-1: the reference's page) below the page's text or below
    // the note of the footnote before it there. With force the links are set again even when
    // the note is on p already; when anything changed, or with propagate, every other note of
    // the body is placed on its reference's page too.
    void PlaceOnPage(int page, BOOL force, BOOL propagate);
    // Numbers the notes and places each on its reference's page, in the order given (that of
    // their references); the other page-level frames follow once at the end.
    static void PlaceAll(const std::vector<GFootNote*>& notes);
    // The frame showing the note text (null without note body or before placement).
    CFrame* GetNoteFrame() const;
    // The main text that shows the reference: its own body, or the one whose table holds the
    // cell it stands in; pos gets the reference's place there (a cell's: its row's table
    // object). Null elsewhere (a header, a frame, a note).
    CTextBody* GetMainText(int* pos = nullptr) const;
    // The footnotes of main in the order of their references, those of a table's cells at the
    // table's place, row by row; proxies (the notes' inner marks) left out.
    static std::vector<GFootNote*> NotesOf(const CTextBody& main);
    // The same, from those referenced on page `page` on (with onlyThat, those of that page only).
    static std::vector<GFootNote*> NotesFromPage(const CTextBody& main, int page, BOOL onlyThat);
    // Appends the footnotes referenced at an object of the main text: the object itself, or
    // those in the cells of the rows a table object shows.
    static void AppendNotesAt(GField* field, std::vector<GFootNote*>& out);
    // False while no footnote exists in the process: then no table's cells need a look.
    static bool AnyExist();
    // The length of the rule over a page's notes in a text area `width` wide: two inches, the
    // separator Word draws, at most the width (none for no width).
    static INT SeparatorLength(INT width) { return std::clamp<INT>(width, 0, 508); }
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
    // Counts the footnotes alive, however each was made.
    struct Counted {
        Counted();
        Counted(const Counted&);
        Counted& operator=(const Counted&) = default;
        ~Counted();
    } m_counted;
    void StoreTail(CArchive& ar, BOOL old);
    int PageOf() const;
    // The reference's page in the main text (-1 elsewhere).
    int ReferencePage() const;
    // The frame of the note on page p: below the page's text or the note before it.
    void LinkOnPage(int page);
    void EnsureNoteFrame();
    // The room below the reference's line when that line begins page p's text area, less 5.
    INT SpaceBelowReference(int page) const;
    // The note frame's height limit on page p: that room, 5000 when it is 50 or less or above 4999.
    INT NoteHeightLimit(int page) const;
    BOOL InMainText() const;
    void Renumber(int number);
    // A note taller than the room its page gives it goes on at the foot of the pages after, a
    // frame of its chain on each, as far as there are pages; the frames it no longer needs go.
    void UpdateContinuations();
    void RemoveContinuations();

    // Set while the note body is not in the document's list: the field owns it.
    BOOL m_bOwnsNote = FALSE;

    mutable CTextBody* m_pNoteBody = nullptr;
    // A note body named by a file: an index into the document's bodies, taken up when first
    // asked for (the bodies after this one are not read yet).
    mutable INT m_nNoteIndex = -1;
};
