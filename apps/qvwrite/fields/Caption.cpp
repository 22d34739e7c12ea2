/*
 * Builds the text of a caption from its label and running number and moves the caption to and from
 * archives. Construction takes label, style and placement from the options for the object's kind;
 * Update then works out the number and rebuilds the text that GetText hands out. A number is
 * derived from the stored number of an earlier caption, so captions have to be updated from the
 * front of the body to its end. The object is a plain pointer in memory but an index into the
 * body's fields in an archive.
 */
#include "apps/qvwrite/fields/Caption.h"

#include "apps/qvwrite/dialogs/NumberFormat.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <algorithm>

namespace fieldnum {

std::u16string NumberText(int style, int n)
{
    switch (style) {
    case 0: {
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    }
    case 1: return FormatRoman(n, true);
    case 2:
    case 3: {
        // Zero or less would make the remainder below negative and pick a character in front of
        // the alphabet.
        if (n <= 0)
            return {};
        const char16_t letter = char16_t((style == 2 ? u'A' : u'a') + (n - 1) % 26);
        // Each round past Z repeats the letter once more.
        const int rounds = (n - 1) / 26 + 1;
        // Bounds the length for huge numbers: 1664 still gives 64 letters, 1665 gives an empty
        // mark.
        return rounds > 64 ? std::u16string() : std::u16string(size_t(rounds), letter);
    }
    default: return {};
    }
}

} // namespace fieldnum

namespace {

constexpr UINT IdsCaptionLabel = 14655;

int CaptionSetOf(BYTE kind)
{
    switch (kind) {
    case GField::Ole: return 0;
    case GField::Image: return 1;
    case GField::Cell: return 2;
    default: return -1;
    }
}

} // namespace

GCaption::GCaption(int pos, GField* object, CTextBody* body, int style)
    : GField(body, pos), m_nNumStyle(style), m_pObject(object)
{
    m_nKind = Caption;
    m_strLabel.LoadString(IdsCaptionLabel);
    if (const int set = object ? CaptionSetOf(object->m_nKind) : -1; set >= 0) {
        const CWOptions::CaptionSet& options = CWOptions::Get().m_captionSets[size_t(set)];
        m_nNumStyle = options.style;
        m_nPlacement = options.placement;
        if (options.useName)
            m_bUseObjectName = 1;
        else if (!options.label.empty())
            m_strLabel = CString(options.label);
    }
    if (object && body) {
        const auto beginsParagraph = [&] {
            const int p = object->m_nPos;
            return p == 0 || body->text[p - 1] == 13;
        };
        // Each step reads the object's position afresh and counts on InsertChar having moved it
        // along with the text. For placement 2 with the object at 5 in mid-paragraph, the two
        // breaks push it to 7 and the caption goes to 6, a paragraph of its own. For placement 3
        // the object ends at 6, the break at 7 and the caption at 8.
        switch (m_nPlacement) {
        case 0: SetPos(object->m_nPos); break;
        case 1: SetPos(object->m_nPos + 1); break;
        case 2:
            if (!beginsParagraph())
                body->InsertChar(object->m_nPos, 13, FALSE);
            body->InsertChar(object->m_nPos, 13, FALSE);
            SetPos(object->m_nPos - 1);
            break;
        case 3:
            if (!beginsParagraph())
                body->InsertChar(object->m_nPos, 13, FALSE);
            body->InsertChar(object->m_nPos + 1, 13, FALSE);
            SetPos(object->m_nPos + 2);
            break;
        default: break;
        }
    }
    // Provisional text until the first Update. m_nNumber is still 0, so a computed number of 1
    // counts as a change there.
    m_strText = m_strLabel + u"1";
}

// The copy refers to the same object as its source; neither owns it, and the destructor leaves it
// alone.
GCaption::GCaption(const GCaption& source)
    : GField(source), m_nNumStyle(source.m_nNumStyle), m_nFixedNumber(source.m_nFixedNumber),
      m_nNumber(source.m_nNumber), m_strLabel(source.m_strLabel), m_strText(source.m_strText),
      m_pObject(source.m_pObject), m_nPlacement(source.m_nPlacement), m_bUseObjectName(source.m_bUseObjectName)
{
}

GCaption::~GCaption() = default;

void GCaption::Update()
{
    int number = m_nFixedNumber;
    if (!number) {
        number = 1;
        if (m_pBody)
            for (int i = m_pBody->LowerBoundField(m_nPos) - 1; i >= 0; --i) {
                GField* f = m_pBody->fields[i];
                if (f == this || f->m_nKind != Caption)
                    continue;
                const auto* c = static_cast<const GCaption*>(f);
                // Captions with another label or style are passed over, so each pair has its own
                // count. The label compared is the one from before a cell name replaces it below.
                if (c->m_nNumStyle == m_nNumStyle && c->m_strLabel == m_strLabel) {
                    // Added as unsigned so that the largest stored number wraps round instead of
                    // overflowing a signed int.
                    number = int(UINT(c->m_nNumber) + 1u);
                    break;
                }
            }
    }
    // A caption named after its object follows the name of the cell behind an embedded object.
    if (m_bUseObjectName && m_pObject && m_pObject->m_nKind == Ole)
        if (const auto* cell = dynamic_cast<const CQVCell*>(static_cast<const GOle*>(m_pObject)->GetItem()))
            m_strLabel = cell->GetName();
    // A caption named after its object shows the name alone, without a number.
    const CString text = m_bUseObjectName ? m_strLabel : m_strLabel + CString(fieldnum::NumberText(m_nNumStyle, number));
    const bool changed = number != m_nNumber || text != m_strText;
    m_nNumber = number;
    m_strText = text;
    if (changed && m_pBody) {
        const int line = m_pBody->FindLineAt(m_nPos);
        m_pBody->AddRedrawLines(line + 1, line);
        // A longer or shorter text moves what follows on its line.
        const int pos = std::clamp(m_nPos, 0, std::max(m_pBody->GetTextLength() - 3, 0));
        // The upper bound of the clamp above is held at 0 or more, so it stays valid in a body
        // shorter than three characters.
        m_pBody->ReformatRange(pos, pos + 1, FALSE, FALSE, TRUE);
    }
}

// The pointer leads into m_strText and holds only until that string next changes.
const char16_t* GCaption::GetText(int) { return m_strText; }

GField* GCaption::Duplicate() const { return new GCaption(*this); }

void GCaption::LoadTail(CArchive& ar, BOOL old)
{
    // Both record forms start with the same base record and differ only in the width of the two
    // strings. The order of reads must match StoreTail.
    GField::Load(ar);
    ar >> m_nNumStyle >> m_nFixedNumber >> m_nNumber;
    if (old) {
        CStringA label, text;
        ar >> label >> text;
        m_strLabel = CString(label);
        m_strText = CString(text);
    } else {
        ar >> m_strLabel >> m_strText;
    }
    INT object = -1;
    ar >> m_nPlacement >> m_bUseObjectName >> object;
    // The object must be one of the fields read before this one.
    if (object < -1 || (object >= 0 && (!m_pBody || object >= m_pBody->fields.GetCount())))
        AfxThrowArchiveException(CArchiveException::badIndex);
    m_pObject = object >= 0 ? m_pBody->fields[object] : nullptr;
}

void GCaption::StoreTail(CArchive& ar, BOOL old)
{
    GField::Store(ar);
    ar << m_nNumStyle << m_nFixedNumber << m_nNumber;
    if (old)
        ar << CStringA(m_strLabel) << CStringA(m_strText);
    else
        ar << m_strLabel << m_strText;
    // Stays -1 when there is no object or it is not among this body's fields; the caption then
    // loads without one.
    INT object = -1;
    if (m_pObject && m_pBody)
        for (int i = 0; i < m_pBody->fields.GetCount(); ++i)
            if (m_pBody->fields[i] == m_pObject) {
                object = i;
                break;
            }
    ar << m_nPlacement << m_bUseObjectName << object;
}

void GCaption::Load(CArchive& ar) { LoadTail(ar, FALSE); }
void GCaption::Store(CArchive& ar) { StoreTail(ar, FALSE); }
void GCaption::LoadOld(CArchive& ar) { LoadTail(ar, TRUE); }
void GCaption::StoreOld(CArchive& ar) { StoreTail(ar, TRUE); }
