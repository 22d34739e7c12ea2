/*
 * Saves and restores a body's inline objects in two passes that have to run in the same order. The
 * first pass writes every field in list order; tables and page effects leave a caption there as a
 * placeholder. The second writes what the first left out, each record ending with its field's
 * index in the list. On reading, that index finds the field again: a date code is applied to the
 * object already there, while a table or page effect takes the placeholder's slot. The two passes
 * share no state but the body's list, so its order and length must not change between them.
 */
#include "apps/qvwrite/fields/FieldList.h"

#include "apps/qvwrite/fields/FieldCell.h"

#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/DocTitle.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/fields/PageFX.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <string>

namespace fieldlist {

namespace {

// Date codes are read in slices, so that a count larger than the data fails at its end
// instead of allocating first.
constexpr UINT kSlice = 4096;

// A count of 5000 is read as 4096 units and then 904, so the string is never more than one slice
// ahead of the data read.
std::u16string ReadUnits(CArchive& ar, UINT count)
{
    std::u16string text;
    while (count > 0) {
        const UINT n = count < kSlice ? count : kSlice;
        const size_t at = text.size();
        text.resize(at + n);
        for (UINT i = 0; i < n; ++i)
            ar >> text[at + i];
        count -= n;
    }
    return text;
}

std::string ReadBytes(CArchive& ar, UINT count)
{
    std::string text;
    while (count > 0) {
        const UINT n = count < kSlice ? count : kSlice;
        const size_t at = text.size();
        text.resize(at + n);
        // EnsureRead throws when the slice cannot be filled, so a short text is never returned.
        ar.EnsureRead(text.data() + at, n);
        count -= n;
    }
    return text;
}

// The index is checked against the list as it stands now, so the fields must have been read
// before.
int ReadListIndex(CArchive& ar, const CTextBody& body)
{
    int index = 0;
    ar >> index;
    if (index < 0 || index >= body.fields.GetCount())
        AfxThrowArchiveException(CArchiveException::badIndex);
    return index;
}

// The text holds the picture, a null, the switches and a null. For "ab", null, "cd", null the
// picture becomes "ab" and "cd" goes to ParseFormatCode. Without a null the whole text is the
// picture and no switches are parsed. An entry of another kind is left as it is.
void ApplyDateCode(GField* field, std::u16string_view text)
{
    if (field->m_nKind != GField::DateTime)
        return;
    auto* date = static_cast<GDateTime*>(field);
    const size_t nul = text.find(u'\0');
    date->m_strPicture = CString(text.substr(0, nul));
    if (nul == std::u16string_view::npos)
        return;
    std::u16string_view rest = text.substr(nul + 1);
    rest = rest.substr(0, rest.find(u'\0'));
    if (!rest.empty())
        date->ParseFormatCode(CString(rest));
}

} // namespace

std::unique_ptr<GField> CreateStoredField(BYTE kind, CTextBody* body, BOOL old)
{
    if (!GField::IsStoredKind(kind, old))
        return std::make_unique<GField>(body, 0);
    switch (kind) {
    case GField::DateTime: return std::make_unique<GDateTime>(0, body);
    case GField::PageNum: return std::make_unique<GPageNum>(body, 0);
    case GField::DocTitle: return std::make_unique<GDocTitle>(body, 0);
    case GField::FootNote: return std::make_unique<GFootNote>(body, 0, -1);
    case GField::TOC: return std::make_unique<GFieldTOC>(0, body);
    case GField::TOCEntry: return std::make_unique<GFieldTOCEntry>(0, body);
    case GField::TOCEntryTail: return std::make_unique<GFieldTOCEntryTail>(body, 0);
    case GField::IndexEntry: return std::make_unique<GFieldIndexEntry>(0, body);
    case GField::Caption: return std::make_unique<GCaption>(0, nullptr, body, 0);
    case GField::Anchor: return std::make_unique<GFieldAnchor>(0, GFieldAnchor::Pending, nullptr, body);
    case GField::Ole: return std::make_unique<GOle>(0, nullptr, body);
    case GField::Image: return std::make_unique<GImage>(0, body);
    case GField::Cell: return std::make_unique<GCell>(0, nullptr, body);
    case GField::CellTail: return std::make_unique<GCellTail>(0, nullptr, body);
    // GList is built without a body, so the body is set here; the other kinds get it through their
    // constructors.
    case GField::List: {
        auto label = std::make_unique<GList>();
        label->m_pBody = body;
        return label;
    }
    default:
        // A kind whose record this build cannot read: the rest of the list would be lost.
        AfxThrowArchiveException(CArchiveException::badClass);
    }
}

void WriteFieldList(CArchive& ar, const CTextBody& body, BOOL old)
{
    // Every field is written, none skipped, so a field's place in the stored list equals its index
    // in memory. The extension list relies on this.
    ar << int(body.fields.GetCount());
    for (int i = 0; i < body.fields.GetCount(); ++i) {
        if (old)
            body.fields[i]->StoreOld(ar);
        else
            body.fields[i]->Store(ar);
    }
}

// Fields are appended after what the body already holds, while the extension list counts from the
// first entry, so its indexes match only if the list was empty before.
void ReadFieldList(CArchive& ar, CTextBody& body, BOOL old)
{
    int count = 0;
    ar >> count;
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::genericException);
    // Every object stands at a placeholder before the three terminators.
    const int limit = body.GetTextLength() - 3;
    for (int i = 0; i < count; ++i) {
        BYTE kind = 0;
        // The kind byte is consumed here to choose the class, so Load and LoadOld start just after
        // it, although Store writes it.
        ar >> kind;
        std::unique_ptr<GField> field = CreateStoredField(kind, &body, old);
        if (old)
            field->LoadOld(ar);
        else
            field->Load(ar);
        // The position is known only after loading. With a text length of 10 the limit is 7 and
        // positions 0 to 6 pass. On a throw the pointer still owns this field, while those
        // appended earlier stay in the list.
        if (field->m_nPos < 0 || field->m_nPos >= limit)
            AfxThrowArchiveException(CArchiveException::badIndex);
        field->m_pBody = &body;
        // Each field joins the list before the next is loaded, because a cell tail looks there for
        // the object it continues.
        body.fields.Append(field.release());
    }
}

void WriteExtensionList(CArchive& ar, const CTextBody& body)
{
    int count = 0;
    for (int i = 0; i < body.fields.GetCount(); ++i) {
        // The kinds counted here must be the same as those written by the switch below, or the
        // reader would expect too many or too few records.
        const BYTE k = body.fields[i]->m_nKind;
        // Graphics store themselves as pictures in the field list: no record here.
        if (k == GField::DateTime || k == GField::PageFX || k == GField::Table)
            ++count;
    }
    ar << count;
    for (int i = 0; i < body.fields.GetCount(); ++i) {
        GField* f = body.fields[i];
        switch (f->m_nKind) {
        case GField::DateTime: {
            const auto* date = static_cast<const GDateTime*>(f);
            std::u16string text(date->m_strPicture.View());
            text += u'\0';
            text += date->m_strSwitches.View();
            text += u'\0';
            // The length counts both nulls: a two-character picture without switches gives 4.
            ar << BYTE(GField::DateTime) << int(text.size());
            for (char16_t c : text)
                ar << c;
            ar << i;
            break;
        }
        case GField::Table:
            static_cast<const GFieldTable*>(f)->StoreRecord(ar);
            ar << i;
            break;
        case GField::PageFX:
            static_cast<GPageFX*>(f)->StoreRecord(ar);
            ar << i;
            break;
        default: break;
        }
    }
}

void ReadExtensionList(CArchive& ar, CTextBody& body, BOOL olderStream)
{
    int count = 0;
    ar >> count;
    // A count of zero or less reads nothing.
    for (int n = 0; n < count; ++n) {
        BYTE kind = 0;
        // Running out of data here ends the list quietly; once a kind byte has been read, missing
        // data throws.
        if (ar.Read(&kind, 1) != 1)
            return;
        switch (kind) {
        case GField::DateTime: {
            int length = 0;
            ar >> length;
            if (length < 0)
                AfxThrowArchiveException(CArchiveException::genericException);
            std::u16string text;
            if (olderStream) {
                const std::string bytes = ReadBytes(ar, UINT(length));
                text = std::u16string(CString(CStringA(bytes.c_str(), int(bytes.size()))).View());
            } else {
                text = ReadUnits(ar, UINT(length));
            }
            const int index = ReadListIndex(ar, body);
            if (olderStream) {
                // The older stream carries the code only.
                text = text.substr(0, text.find(u'\0'));
            }
            ApplyDateCode(body.fields[index], text);
            break;
        }
        // This record is its kind byte alone, with no index after it.
        case GField::FieldMSG: break;
        case GField::Table: {
            auto table = std::make_unique<GFieldTable>(&body, 0, nullptr, 0);
            table->LoadRecord(ar, olderStream);
            const int index = ReadListIndex(ar, body);
            // The list holds a "Table" caption where the table goes.
            GField* placeholder = body.fields[index];
            // A second record for the same index fails here too, since the slot then holds a table
            // and no longer a caption.
            if (placeholder->m_nKind != GField::Caption || placeholder->m_nPos != table->m_nPos)
                AfxThrowArchiveException(CArchiveException::badIndex);
            // A part with a first row above 0 carries no rows and shares the table of the entry
            // just before it. If rows 0 to 4 stand at index 2 and rows 5 to 9 at index 3, the
            // record for index 2 must come first; otherwise a caption still stands there and
            // ContinueFrom throws.
            GField* before = index > 0 ? body.fields[index - 1] : nullptr;
            table->ContinueFrom(before && before->m_nKind == GField::Table ? static_cast<GFieldTable*>(before)
                                                                           : nullptr);
            // The table goes into the list only after all checks, so a throw above leaves the
            // placeholder in its slot. The slot is overwritten before the placeholder is released,
            // so the list does not point to a released field.
            body.fields[index] = table.release();
            placeholder->Release();
            break;
        }
        case GField::PageFX: {
            auto effect = std::make_unique<GPageFX>(0, &body);
            effect->LoadRecord(ar);
            const int index = ReadListIndex(ar, body);
            // The list holds a caption where the effect goes.
            GField* placeholder = body.fields[index];
            if (placeholder->m_nKind != GField::Caption || placeholder->m_nPos != effect->m_nPos)
                AfxThrowArchiveException(CArchiveException::badIndex);
            // The list takes ownership of the effect here; until then a throw frees it and the
            // caption stays.
            body.fields[index] = effect.release();
            placeholder->Release();
            break;
        }
        default:
            // Records carry no overall length, so an unknown kind cannot be skipped to reach the
            // next one.
            AfxThrowArchiveException(CArchiveException::badClass);
        }
    }
}

} // namespace fieldlist
