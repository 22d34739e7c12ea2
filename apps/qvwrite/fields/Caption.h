// GCaption: a label with a running number, usually attached to a picture, object or table;
// captions of one label and style count up through their body.
#pragma once

#include "apps/qvwrite/fields/Field.h"

#include <string>

namespace fieldnum {
// The mark of a numbered field: 0 decimal, 1 lower-case roman (1..3999), 2 "A".., 3 "a"..;
// letters past the 26th repeat ("AA" for 27, "BB" for 28) so no mark comes back. Empty for
// numbers a style cannot show and for unknown styles.
std::u16string NumberText(int style, int n);
} // namespace fieldnum

class GCaption : public GField {
public:
    // The label is string 14655. An object of kind 1, 9 or 12 takes style, placement and label
    // rule from the caption options of its kind, and the placement may insert paragraph breaks
    // into the body around the object.
    explicit GCaption(int pos = 0, GField* object = nullptr, CTextBody* body = nullptr, int style = 0);
    GCaption(const GCaption& source);
    ~GCaption() override;

    // Counts from the nearest earlier caption of the same label and style.
    void Update() override;
    const char16_t* GetText(int page) override;
    GField* Duplicate() const override;
    // An object index that does not name a field read before throws badIndex.
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    void LoadOld(CArchive& ar) override;
    void StoreOld(CArchive& ar) override;

    INT m_nNumStyle = 0;
    INT m_nFixedNumber = 0;
    INT m_nNumber = 0;
    CString m_strLabel;
    CString m_strText;
    GField* m_pObject = nullptr;
    INT m_nPlacement = 0;
    INT m_bUseObjectName = 0;

private:
    void LoadTail(CArchive& ar, BOOL old);
    void StoreTail(CArchive& ar, BOOL old);
};
