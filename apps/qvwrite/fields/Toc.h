// Tables of contents: the field that generates a list of headings, index entries, captions,
// tables, pictures or objects of its body, the entry fields of that list, and the index entries
// the user places in the text.
#pragma once

#include "apps/qvwrite/fields/Field.h"

#include <map>
#include <vector>

class GFieldTOCEntry;
class GFieldTOCEntryTail;

// Style names in the level map are kept in code-unit order.
struct StyleNameLess {
    bool operator()(const CString& a, const CString& b) const { return a.Compare(b) < 0; }
};

class GFieldTOC : public GField {
public:
    enum Source { Headings = 0, IndexEntries, Captions, Tables, Pictures, Objects };

    struct Record {
        int level;
        CString text;
        int target;
    };

    GFieldTOC(int pos = 0, CTextBody* body = nullptr);
    // Copies source, leader, levels and map; no entries.
    GFieldTOC(const GFieldTOC& source, CTextBody* body);
    ~GFieldTOC() override;

    // The 0-based level of a paragraph's heading style, or -1.
    int HeadingLevel(int paragraph) const;
    void CollectEntries(std::vector<Record>& out) const;
    // Deletes the generated list and forgets its entries.
    void ClearEntries();
    // Generates the list anew after the field, as one undo step.
    void Rebuild();
    void RemoveEntry(GFieldTOCEntry* entry);
    GFieldTOCEntry* LastEntry() const;
    // Appends an entry at the end of the chain.
    void AppendEntry(GFieldTOCEntry* entry);

    // Rebuilds, unless an undo group is replaying.
    void Update() override;
    // Leaves the entries without owner.
    void Release() override;
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    GField* Duplicate() const override;

    INT m_nSource = Headings;
    INT m_nLeader = 0;
    BYTE m_nLevels = 3;
    std::map<CString, INT, StyleNameLess> m_levelMap;
    GFieldTOCEntry* m_pFirstEntry = nullptr;
};

class GFieldTOCEntry : public GField {
public:
    GFieldTOCEntry(int pos = 0, CTextBody* body = nullptr, GFieldTOC* owner = nullptr, const CString& text = CString(),
                   int target = 0, BOOL pageNumber = FALSE);
    // With an owner the copy joins the end of its chain.
    GFieldTOCEntry(const GFieldTOCEntry& source, GFieldTOC* owner, CTextBody* body);
    ~GFieldTOCEntry() override;
    // Entries alive in the process: with none, the text's bookkeeping has no entry end to move.
    static int LiveCount() { return s_live; }

    // Sets the owner of this entry and of those after it, taking each out of another owner's chain.
    void SetOwner(GFieldTOC* owner);

    void Release() override;
    // A page-number entry shows the page (frame) of its target.
    const char16_t* GetText(int page) override;
    // The owner rebuilds its list; nothing without one.
    void Update() override;
    CString GetString() override;
    // A stored owner index must name a table of contents read before.
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    GField* Duplicate() const override;

    // A text running past its line goes on in a tail after the entry (nothing while undo
    // replays, or when no break fits); Unsplit deletes the tails again.
    BOOL CanSplit() override { return TRUE; }
    BOOL Split(int width, BOOL breakInWord) override;
    void Unsplit() override;
    // Whole again before its paragraph is laid out, so that the lines split it afresh.
    BOOL HasGeneratedContent() override { return TRUE; }
    void RegenerateContent() override;

    // The entry's end: the place of its last part in the text (its own, or its last tail's
    // standing in the body), taken again whenever a tail joins or leaves.
    void RefreshEnd();

    BYTE m_bPageNumber = 0;
    CString m_strText;
    INT m_nTarget = 0;
    // The entry covers [m_nPos, m_nEnd]; the text bookkeeping moves it with the edits.
    INT m_nEnd = 0;

private:
    static inline int s_live = 0;

public:
    GFieldTOC* m_pOwner = nullptr;
    GFieldTOCEntry* m_pNext = nullptr;
    GFieldTOCEntryTail* m_pFirstTail = nullptr; // not owned

private:
    CString m_shown;
};

// The continuation of an entry's text on a further line: the head's text from m_nFrom to m_nTo
// (-1: to its end).
class GFieldTOCEntryTail : public GField {
public:
    GFieldTOCEntryTail(CTextBody* body = nullptr, int pos = 0, GFieldTOCEntry* head = nullptr, int from = 0);
    // Joins the head's tails in the order of m_nFrom; without a head the copy stands alone.
    GFieldTOCEntryTail(GFieldTOCEntry* head, const GFieldTOCEntryTail& source);
    // Leaves its head's tails: the piece before it shows its range too.
    ~GFieldTOCEntryTail() override;

    void Release() override;
    const char16_t* GetText(int page) override;
    // The head's table of contents rebuilds its list.
    void Update() override;
    BOOL CanSplit() override { return m_pHead != nullptr; }
    BOOL Split(int width, BOOL breakInWord) override;
    void Unsplit() override {}
    BOOL IsTail() override { return TRUE; }
    GField* GetHead() override;
    // A tail whose entry is gone is dropped by layout.
    BOOL IsClosingPart() override { return TRUE; }
    GField* GetOpeningPart() override;
    CString GetString() override;
    // The head index must name an entry read before (-1: none).
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    GField* Duplicate() const override;
    void DetachFromHead() { m_pHead = nullptr; }

    GFieldTOCEntry* m_pHead = nullptr; // not owned
    GFieldTOCEntryTail* m_pNextTail = nullptr;
    INT m_nFrom = 0;
    INT m_nTo = -1;

private:
    CString m_shown;
};

class GFieldIndexEntry : public GField {
public:
    GFieldIndexEntry(int pos = 0, CTextBody* body = nullptr, const CString& text = CString(), BOOL hidden = FALSE);
    GFieldIndexEntry(const GFieldIndexEntry& source, CTextBody* body);
    ~GFieldIndexEntry() override;

    // The text; empty when hidden and hidden entries are not shown.
    const char16_t* GetText(int page) override;
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    GField* Duplicate() const override;

    BYTE m_bHidden = 0;
    CString m_strText;
};
