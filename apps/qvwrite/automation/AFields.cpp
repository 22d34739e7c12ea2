/*
 * Gives scripts the fields of a text body as a collection and wraps each supported field in an
 * object of its own kind. A wrapper keeps the body and the field's index, not the field, and looks
 * the field up again at each call that works on it, checking that its kind still fits. When it
 * doesn't, getters give zero or an empty value and setters leave the fields alone. Most setters
 * bring the value into range, store it, update the field and end in AfterChange, which lays out
 * the paragraph and marks the document as changed. The page effect's plain values change no size,
 * so they skip the layout and only have the views redrawn.
 */
#include "apps/qvwrite/automation/AFields.h"

#include "apps/qvwrite/automation/AObject.h"
#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/fields/PageFX.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "libs/qvow/zoo/PictureImport.h"
#include "platform/com/Guid.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace qvo;

// Each wrapper answers its own id from this list in GetInterfaceHook. Clients built against the
// interfaces carry the same values, so they must not change.
const IID IID_IFields = qvcom::ParseGuidLiteral("24AAFCA1-4060-11D3-A456-0080AD40126B");
const IID IID_IAPicture = qvcom::ParseGuidLiteral("5FBC0D20-53FC-11D3-A457-0080AD40126B");
const IID IID_IPageNumber = qvcom::ParseGuidLiteral("988E1061-4107-11D3-A456-0080AD40126B");
const IID IID_IDateTime = qvcom::ParseGuidLiteral("0FE4A440-4355-11D3-A456-0080AD40126B");
const IID IID_IFootNote = qvcom::ParseGuidLiteral("23556140-53F4-11D3-A457-0080AD40126B");
const IID IID_IACaption = qvcom::ParseGuidLiteral("372370E0-435F-11D3-A456-0080AD40126B");
const IID IID_IAOle = qvcom::ParseGuidLiteral("0B695E21-405C-11D3-A456-0080AD40126B");
const IID IID_IPageFX = qvcom::ParseGuidLiteral("5BE4A040-54B5-11D3-A457-0080AD40126B");

namespace {

constexpr LONG PictureFrameType = 75;
// Picture sides in 0.1 mm.
constexpr double MinSide = 25, MaxSide = 2540;
// CAPicture::Load refuses a longer name.
constexpr size_t MaxPathChars = 259;

// Indexes start at 0: a body with three fields accepts 0, 1 and 2. A missing body or any other
// index gives null, which lets callers pass on a script's number unchecked.
GField* FieldAt(CTextBody* body, LONG index)
{
    if (!body || index < 0 || index >= body->fields.GetCount())
        return nullptr;
    return body->fields[int(index)];
}

// The drawing object of an anchor field that holds a picture.
TPtr<I_the_object> PictureOf(GField* field)
{
    // The kind is tested before the cast, because only an anchor field is a GFieldAnchor. A null
    // field passes through as an empty result, so callers can hand over what Field() returned
    // without a test.
    auto* anchor = field && field->m_nKind == GField::Anchor ? static_cast<GFieldAnchor*>(field) : nullptr;
    TPtr<I_the_object> object = anchor && anchor->impl ? query<I_the_object>(anchor->impl->object()) : TPtr<I_the_object>();
    CWDocument* doc = field && field->m_pBody ? field->m_pBody->document : nullptr;
    if (!object || !doc)
        return {};
    // The shape can be read only with the document's context, hence the test for the document
    // above. An anchor that holds some other drawing gives an empty pointer.
    TPtr<I_shape> shape = object->get_shape(doc->context);
    return shape && shape->get_shape_type() == PictureFrameType ? object : TPtr<I_the_object>();
}

// Lays out the field's paragraph again and marks the document changed.
void AfterChange(GField* field)
{
    // The field must not be null. It has to hold its new values already, since the paragraph is
    // measured from them, and the paragraph is reformatted before the layout of the body is
    // brought up to date.
    CTextBody* body = field->m_pBody;
    body->ReformatParagraphAt(field->GetPos());
    body->UpdateLayout(TRUE);
    if (body->document)
        body->document->SetModifiedFlag(TRUE);
}

} // namespace

// ---- Fields ----

IMPLEMENT_DYNCREATE(CAFields, CCmdTarget)

BEGIN_DISPATCH_MAP(CAFields, CCmdTarget)
    DISP_PROPERTY_EX_ID(CAFields, "Count", 1, GetCount, SetNotSupported, VT_I4)
    DISP_FUNCTION_ID(CAFields, "Item", 2, Item, VT_DISPATCH, VTS_I4)
    DISP_FUNCTION_ID(CAFields, "_NewEnum", DISPID_NEWENUM, NewEnum, VT_UNKNOWN, VTS_NONE)
    DISP_DEFVALUE(CAFields, "Item")
END_DISPATCH_MAP()

CAFields::CAFields() { EnableAutomation(); }
CAFields::~CAFields() = default;

// The new object starts with one reference. GetIDispatch(FALSE) adds none, so that reference
// passes to the caller, whose release frees the object.
IDispatch* CAFields::Create(CTextBody* body)
{
    auto* fields = new CAFields;
    fields->m_pBody = body;
    return fields->GetIDispatch(FALSE);
}

IUnknown* CAFields::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IFields); }

// The one place that decides which wrapper fits a field. Item uses it to choose the class, and the
// wrappers use it later to check that their index still leads to a field of their kind. Zero means
// no wrapper, either because the index is out of range or because the kind isn't offered to
// scripts.
LONG CAFields::WrapperKind(CTextBody* body, LONG index)
{
    GField* field = FieldAt(body, index);
    if (!field)
        return 0;
    if (field->m_nKind == GField::PageNum)
        return KindPageNumber;
    if (field->m_nKind == GField::DateTime)
        return KindDateTime;
    if (field->m_nKind == GField::FootNote)
        return KindFootNote;
    if (field->m_nKind == GField::Caption)
        return KindCaption;
    if (field->m_nKind == GField::Ole)
        return KindOle;
    if (field->m_nKind == GField::PageFX)
        return KindPageFX;
    // A picture has no field kind of its own: it is an anchor whose drawing is a picture, so it
    // takes a look into the object and is tried last.
    return PictureOf(field) ? KindPicture : 0;
}

// Counts all the fields of the body, including those for which Item gives nothing, so the indexes
// stay those of the body's own list.
LONG CAFields::GetCount() { return m_pBody ? LONG(m_pBody->fields.GetCount()) : 0; }

namespace {

// Sets the part that the CAFieldWrapper classes share and passes the new object's first reference
// to the caller, as Create does.
IDispatch* WrapIn(CAFieldWrapper* wrapper, CTextBody* body, LONG index)
{
    wrapper->m_pBody = body;
    wrapper->m_nIndex = index;
    return wrapper->GetIDispatch(FALSE);
}

} // namespace

// Makes a new wrapper at every call, so two calls with the same index give two objects that act on
// the same field. A field of an unsupported kind and an index out of range both give null.
IDispatch* CAFields::Item(LONG index)
{
    auto Wrap = [this](CAFieldWrapper* wrapper, LONG i) { return WrapIn(wrapper, m_pBody, i); };
    switch (WrapperKind(m_pBody, index)) {
    case KindPicture: {
        auto* picture = new CAPicture;
        picture->m_pBody = m_pBody;
        picture->m_nIndex = index;
        return picture->GetIDispatch(FALSE);
    }
    case KindDateTime: {
        auto* date = new CADateTime;
        date->m_pBody = m_pBody;
        date->m_nIndex = index;
        return date->GetIDispatch(FALSE);
    }
    case KindPageNumber: {
        auto* page = new CAPageNumber;
        page->m_pBody = m_pBody;
        page->m_nIndex = index;
        return page->GetIDispatch(FALSE);
    }
    case KindFootNote: return Wrap(new CAFootNote, index);
    case KindCaption: return Wrap(new CACaption, index);
    case KindOle: return Wrap(new CAOle, index);
    case KindPageFX: return Wrap(new CAPageFX, index);
    default: return nullptr;
    }
}

IUnknown* CAFields::NewEnum()
{
    // The elements come from Item, with the same indexes and the same nulls for unsupported kinds.
    return qvwauto::Enumerate(GetCount(), [&](LONG i) { return Item(i); });
}

// ---- Picture ----

IMPLEMENT_DYNCREATE(CAPicture, CCmdTarget)

BEGIN_DISPATCH_MAP(CAPicture, CCmdTarget)
    DISP_PROPERTY_EX_ID(CAPicture, "Type", 1, GetType, SetNotSupported, VT_I4)
    DISP_PROPERTY_EX_ID(CAPicture, "SizeX", 2, GetSizeX, SetSizeX, VT_R4)
    DISP_PROPERTY_EX_ID(CAPicture, "SizeY", 3, GetSizeY, SetSizeY, VT_R4)
    DISP_FUNCTION_ID(CAPicture, "Load", 4, Load, VT_EMPTY, VTS_BSTR)
END_DISPATCH_MAP()

CAPicture::CAPicture() { EnableAutomation(); }
CAPicture::~CAPicture() = default;

IUnknown* CAPicture::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IAPicture); }

// The index is resolved at every call and not kept as a pointer, because fields can be inserted or
// deleted between two calls of a script. The wrapper therefore stands for a position: if another
// picture moves to that index, it acts on that one.
GField* CAPicture::Field()
{
    return CAFields::WrapperKind(m_pBody, m_nIndex) == CAFields::KindPicture ? FieldAt(m_pBody, m_nIndex) : nullptr;
}

LONG CAPicture::GetType() { return CAFields::KindPicture; }

float CAPicture::GetSizeX()
{
    GField* field = Field();
    TPtr<I_anchor> anchor = query<I_anchor>(PictureOf(field));
    // Empty when the index no longer leads to a picture; the size then reads as 0.
    if (!anchor)
        return 0;
    const DRect r = anchor->get_rect(m_pBody->document->context);
    // The rectangle is in 0.1 mm and is rounded to a whole unit before it is turned into the
    // user's measuring unit.
    return ToUserUnits(INT(std::lround(r.x1 - r.x0)));
}

float CAPicture::GetSizeY()
{
    GField* field = Field();
    TPtr<I_anchor> anchor = query<I_anchor>(PictureOf(field));
    if (!anchor)
        return 0;
    const DRect r = anchor->get_rect(m_pBody->document->context);
    return ToUserUnits(INT(std::lround(r.y1 - r.y0)));
}

// Moves only the right or the bottom edge, so the upper left corner and the other side stay as
// they are. The new side is held to 2.5 mm to 254 mm: a value that converts to 10 units becomes
// 25, and 3000 becomes 2540.
void CAPicture::Resize(float value, bool width)
{
    GField* field = Field();
    TPtr<I_anchor> anchor = query<I_anchor>(PictureOf(field));
    if (!anchor)
        return;
    const ctx::c_ctx c = m_pBody->document->context;
    const DRect r = anchor->get_rect(c);
    const double side = std::clamp(double(FromUserUnits(value)), MinSide, MaxSide);
    if (width)
        anchor->set_rect(c, r.x0, r.y0, r.x0 + side, r.y1);
    else
        anchor->set_rect(c, r.x0, r.y0, r.x1, r.y0 + side);
    AfterChange(field);
}

void CAPicture::SetSizeX(float value) { Resize(value, true); }
void CAPicture::SetSizeY(float value) { Resize(value, false); }

// Puts another picture into the existing object. The size that comes with the file is not used, so
// the new picture fills the old frame. An empty or too long name, or a file that doesn't load,
// leaves the old picture in place.
void CAPicture::Load(LPCTSTR file)
{
    GField* field = Field();
    TPtr<I_the_object> object = PictureOf(field);
    if (!object || !file)
        return;
    const std::u16string name(file);
    if (name.empty() || name.size() > MaxPathChars)
        return;
    LONG picture = 0;
    TDPoint<double> size{};
    if (load_image(name, 0, picture, size) != ok || !picture)
        return;
    // Reached only with a valid handle, so a failed load never replaces the picture.
    object->set_marker(m_pBody->document->context, picture);
    AfterChange(field);
}

// ---- PageNumber ----

IMPLEMENT_DYNCREATE(CAPageNumber, CCmdTarget)

BEGIN_DISPATCH_MAP(CAPageNumber, CCmdTarget)
    DISP_PROPERTY_ID(CAPageNumber, "Type", 1, m_nType, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageNumber, "Format", 2, GetFormat, SetFormat, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageNumber, "StartAt", 3, GetStartAt, SetStartAt, VT_I4)
END_DISPATCH_MAP()

CAPageNumber::CAPageNumber() { EnableAutomation(); }
CAPageNumber::~CAPageNumber() = default;

IUnknown* CAPageNumber::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IPageNumber); }

// Checks the kind as well as the index, which the casts to GPageNum below depend on.
GField* CAPageNumber::Field()
{
    return CAFields::WrapperKind(m_pBody, m_nIndex) == CAFields::KindPageNumber ? FieldAt(m_pBody, m_nIndex)
                                                                                 : nullptr;
}

// The text is made again first, so the layout that follows measures the new number.
void CAPageNumber::Refresh(GField* field)
{
    field->Update();
    AfterChange(field);
}

LONG CAPageNumber::GetFormat()
{
    GField* field = Field();
    return field ? LONG(static_cast<GPageNum*>(field)->m_nStyle) : 0;
}

void CAPageNumber::SetFormat(LONG value)
{
    if (GField* field = Field()) {
        // The same range of 0 to 9 as for a page number inserted by the document: 12 becomes 9.
        static_cast<GPageNum*>(field)->m_nStyle = BYTE(std::clamp<LONG>(value, 0, 9));
        Refresh(field);
    }
}

LONG CAPageNumber::GetStartAt()
{
    GField* field = Field();
    return field ? LONG(static_cast<GPageNum*>(field)->m_nStart) : 0;
}

void CAPageNumber::SetStartAt(LONG value)
{
    if (GField* field = Field()) {
        // A negative start is stored as 0.
        static_cast<GPageNum*>(field)->m_nStart = INT(std::max<LONG>(value, 0));
        Refresh(field);
    }
}

// ---- DateTime ----

IMPLEMENT_DYNCREATE(CADateTime, CCmdTarget)

BEGIN_DISPATCH_MAP(CADateTime, CCmdTarget)
    DISP_PROPERTY_ID(CADateTime, "Type", 1, m_nType, VT_I4)
    DISP_PROPERTY_EX_ID(CADateTime, "UseTime", 2, GetUseTime, SetUseTime, VT_I4)
    DISP_PROPERTY_EX_ID(CADateTime, "UseDate", 3, GetUseDate, SetUseDate, VT_I4)
    DISP_PROPERTY_EX_ID(CADateTime, "TimeFormat", 4, GetTimeFormat, SetTimeFormat, VT_I4)
    DISP_PROPERTY_EX_ID(CADateTime, "DateFormat", 5, GetDateFormat, SetDateFormat, VT_I4)
END_DISPATCH_MAP()

CADateTime::CADateTime() { EnableAutomation(); }
CADateTime::~CADateTime() = default;

IUnknown* CADateTime::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IDateTime); }

// The casts to GDateTime in this class rely on this check; a null result stays null through the
// cast.
GField* CADateTime::Field()
{
    return CAFields::WrapperKind(m_pBody, m_nIndex) == CAFields::KindDateTime ? FieldAt(m_pBody, m_nIndex) : nullptr;
}

// The order matters: the picture is built from the flags and formats, the text from the picture,
// and the layout from the text. Every setter of this class ends here.
void CADateTime::Refresh(GField* field)
{
    static_cast<GDateTime*>(field)->BuildPicture();
    field->Update();
    AfterChange(field);
}

LONG CADateTime::GetUseTime()
{
    GField* field = Field();
    return field ? LONG(static_cast<GDateTime*>(field)->m_bTime) : 0;
}

void CADateTime::SetUseTime(LONG value)
{
    auto* date = static_cast<GDateTime*>(Field());
    if (!date)
        return;
    // The time can't be switched off while the date is off, since the field would then show
    // nothing. With the date at 0, writing 0 leaves the time at 1. A script that changes from time
    // to date has to switch the date on first.
    date->m_bTime = value != 0 || !date->m_bDate ? 1 : 0;
    Refresh(date);
}

LONG CADateTime::GetUseDate()
{
    GField* field = Field();
    return field ? LONG(static_cast<GDateTime*>(field)->m_bDate) : 0;
}

void CADateTime::SetUseDate(LONG value)
{
    auto* date = static_cast<GDateTime*>(Field());
    if (!date)
        return;
    // The mirror of SetUseTime: the date stays on while the time is off.
    date->m_bDate = value != 0 || !date->m_bTime ? 1 : 0;
    Refresh(date);
}

LONG CADateTime::GetTimeFormat()
{
    GField* field = Field();
    return field ? LONG(static_cast<GDateTime*>(field)->m_nTimeStyle) : 0;
}

void CADateTime::SetTimeFormat(LONG value)
{
    if (auto* date = static_cast<GDateTime*>(Field())) {
        // The format is stored even while the time isn't shown, and takes effect once it is
        // switched on.
        date->m_nTimeStyle = SHORT(std::clamp<LONG>(value, 0, 3));
        Refresh(date);
    }
}

LONG CADateTime::GetDateFormat()
{
    GField* field = Field();
    return field ? LONG(static_cast<GDateTime*>(field)->m_nDateStyle) : 0;
}

void CADateTime::SetDateFormat(LONG value)
{
    if (auto* date = static_cast<GDateTime*>(Field())) {
        // Held to 0 to 13, so 20 selects format 13.
        date->m_nDateStyle = SHORT(std::clamp<LONG>(value, 0, 13));
        Refresh(date);
    }
}

// ---- the wrappers' common part ----

GField* CAFieldWrapper::FieldOfKind(LONG kind) const
{
    // Null unless the field at the index has exactly this kind. The callers cast the result
    // straight to the class of that kind and depend on this.
    return CAFields::WrapperKind(m_pBody, m_nIndex) == kind ? FieldAt(m_pBody, m_nIndex) : nullptr;
}

// ---- Ole ----

IMPLEMENT_DYNCREATE(CAOle, CCmdTarget)

BEGIN_DISPATCH_MAP(CAOle, CCmdTarget)
    DISP_PROPERTY_ID(CAOle, "Type", 1, m_nType, VT_I4)
    DISP_PROPERTY_EX_ID(CAOle, "SizeX", 2, GetSizeX, SetSizeX, VT_R4)
    DISP_PROPERTY_EX_ID(CAOle, "SizeY", 3, GetSizeY, SetSizeY, VT_R4)
END_DISPATCH_MAP()

CAOle::CAOle() { EnableAutomation(); }
CAOle::~CAOle() = default;

IUnknown* CAOle::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IAOle); }

// The width is kept in whole units of 0.1 mm and is converted only for the script.
float CAOle::GetSizeX()
{
    auto* ole = static_cast<GOle*>(FieldOfKind(CAFields::KindOle));
    return ole ? ToUserUnits(ole->m_nWidth) : 0.0f;
}

float CAOle::GetSizeY()
{
    auto* ole = static_cast<GOle*>(FieldOfKind(CAFields::KindOle));
    return ole ? ToUserUnits(ole->m_nHeight) : 0.0f;
}

void CAOle::SetSizeX(float value) { Resize(value, true); }
void CAOle::SetSizeY(float value) { Resize(value, false); }

// Changes one side and keeps the other, without holding the proportions.
void CAOle::Resize(float value, bool width)
{
    auto* ole = static_cast<GOle*>(FieldOfKind(CAFields::KindOle));
    // NaN and infinity have no whole number to convert to, so they are refused before the
    // conversion.
    if (!ole || !std::isfinite(value))
        return;
    // Held to 1 to 2540 units, that is 0.1 mm to 254 mm.
    const INT side = std::clamp<INT>(FromUserUnits(value), 1, INT(MaxSide));
    (width ? ole->m_nWidth : ole->m_nHeight) = side;
    // The embedded item gets both sides, as it takes its size as a whole. A field that has no item
    // just changes its own size.
    if (CQVOleRectItem* item = ole->GetItem())
        item->SetSize(CSize(ole->m_nWidth, ole->m_nHeight));
    ole->Update();
    AfterChange(ole);
}

// ---- FootNote ----

IMPLEMENT_DYNCREATE(CAFootNote, CCmdTarget)

BEGIN_DISPATCH_MAP(CAFootNote, CCmdTarget)
    DISP_PROPERTY_EX_ID(CAFootNote, "Format", 1, GetFormat, SetFormat, VT_I2)
    DISP_PROPERTY_EX_ID(CAFootNote, "ForPage", 2, GetForPage, SetForPage, VT_BOOL)
    DISP_PROPERTY_EX_ID(CAFootNote, "StartAt", 3, GetStartAt, SetStartAt, VT_I4)
    DISP_PROPERTY_EX_ID(CAFootNote, "Type", 4, GetType, SetNotSupported, VT_I4)
END_DISPATCH_MAP()

CAFootNote::CAFootNote() { EnableAutomation(); }
CAFootNote::~CAFootNote() = default;

IUnknown* CAFootNote::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IFootNote); }

// One note's format or start can change the numbers of the others, so every footnote of the body
// is updated, not just this one. The headers and footers are laid out before that, and the
// caller's note is laid out last. As a side effect the caret ends up right behind the note.
void CAFootNote::Refresh(GField* field)
{
    CTextBody* body = m_pBody;
    CWDocument* doc = body->document;
    if (doc)
        doc->LayoutHeadersFooters(0);
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (body->fields[i]->m_nKind == GField::FootNote)
            body->fields[i]->Update();
    body->SetCaret(field->GetPos() + 1);
    AfterChange(field);
}

SHORT CAFootNote::GetFormat()
{
    auto* note = static_cast<GFootNote*>(FieldOfKind(CAFields::KindFootNote));
    // A negative stored style reads as 0, so a script only sees values from 0 up.
    return note ? SHORT(std::max(0, note->m_nNumStyle)) : 0;
}

void CAFootNote::SetFormat(SHORT value)
{
    auto* note = static_cast<GFootNote*>(FieldOfKind(CAFields::KindFootNote));
    const INT style = std::clamp<INT>(value, 0, 3);
    // Writing the value already there stops here, so it neither moves the caret nor marks the
    // document as changed. The other setters of this class do the same.
    if (!note || note->m_nNumStyle == style)
        return;
    note->m_nNumStyle = style;
    Refresh(note);
}

BOOL CAFootNote::GetForPage()
{
    auto* note = static_cast<GFootNote*>(FieldOfKind(CAFields::KindFootNote));
    return note && note->m_bRestartEachPage;
}

void CAFootNote::SetForPage(BOOL value)
{
    auto* note = static_cast<GFootNote*>(FieldOfKind(CAFields::KindFootNote));
    // Any nonzero value becomes 1, so the -1 that automation uses for true compares equal to a
    // stored 1.
    const INT restart = value ? 1 : 0;
    if (!note || note->m_bRestartEachPage == restart)
        return;
    note->m_bRestartEachPage = restart;
    Refresh(note);
}

LONG CAFootNote::GetStartAt()
{
    auto* note = static_cast<GFootNote*>(FieldOfKind(CAFields::KindFootNote));
    return note ? LONG(note->m_nFixedNumber) : 0;
}

void CAFootNote::SetStartAt(LONG value)
{
    auto* note = static_cast<GFootNote*>(FieldOfKind(CAFields::KindFootNote));
    // Negative numbers become 0 before the comparison, so -3 on a note that already has 0 changes
    // nothing.
    const INT start = INT(std::max<LONG>(value, 0));
    if (!note || note->m_nFixedNumber == start)
        return;
    note->m_nFixedNumber = start;
    Refresh(note);
}

LONG CAFootNote::GetType() { return CAFields::KindFootNote; }

// ---- Caption ----

IMPLEMENT_DYNCREATE(CACaption, CCmdTarget)

BEGIN_DISPATCH_MAP(CACaption, CCmdTarget)
    DISP_PROPERTY_ID(CACaption, "Type", 1, m_nType, VT_I4)
    DISP_PROPERTY_EX_ID(CACaption, "Label", 2, GetLabel, SetLabel, VT_BSTR)
    DISP_PROPERTY_EX_ID(CACaption, "Format", 3, GetFormat, SetFormat, VT_I4)
    DISP_PROPERTY_EX_ID(CACaption, "StartAt", 4, GetStartAt, SetStartAt, VT_I4)
    DISP_PROPERTY_EX_ID(CACaption, "AutoCaption", 5, GetAutoCaption, SetAutoCaption, VT_I4)
END_DISPATCH_MAP()

CACaption::CACaption() { EnableAutomation(); }
CACaption::~CACaption() = default;

IUnknown* CACaption::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IACaption); }

// Update runs on an emptied text and before the layout, so the paragraph is measured with the new
// number and label.
void CACaption::Refresh(GField* field)
{
    auto* caption = static_cast<GCaption*>(field);
    caption->m_strText.Empty(); // the number text is made again
    caption->Update();
    AfterChange(caption);
}

BSTR CACaption::GetLabel()
{
    auto* caption = static_cast<GCaption*>(FieldOfKind(CAFields::KindCaption));
    // A wrapper whose caption is gone returns an allocated empty string, not null; in both cases
    // the caller frees the result.
    return caption ? caption->m_strLabel.AllocSysString() : SysAllocString(u"");
}

void CACaption::SetLabel(LPCTSTR value)
{
    auto* caption = static_cast<GCaption*>(FieldOfKind(CAFields::KindCaption));
    // A null string counts as an empty label.
    const CString label(value ? value : u"");
    if (!caption || caption->m_strLabel == label)
        return;
    caption->m_strLabel = label;
    Refresh(caption);
}

LONG CACaption::GetFormat()
{
    auto* caption = static_cast<GCaption*>(FieldOfKind(CAFields::KindCaption));
    return caption ? LONG(caption->m_nNumStyle) : 0;
}

void CACaption::SetFormat(LONG value)
{
    auto* caption = static_cast<GCaption*>(FieldOfKind(CAFields::KindCaption));
    // The comparison uses the clamped value: writing 7 to a caption that already has style 3
    // changes nothing.
    const INT style = INT(std::clamp<LONG>(value, 0, 3));
    if (!caption || caption->m_nNumStyle == style)
        return;
    caption->m_nNumStyle = style;
    Refresh(caption);
}

LONG CACaption::GetStartAt()
{
    auto* caption = static_cast<GCaption*>(FieldOfKind(CAFields::KindCaption));
    return caption ? LONG(caption->m_nFixedNumber) : 0;
}

void CACaption::SetStartAt(LONG value)
{
    auto* caption = static_cast<GCaption*>(FieldOfKind(CAFields::KindCaption));
    // Held to 0 to 999, so 1500 becomes 999.
    const INT start = INT(std::clamp<LONG>(value, 0, 999));
    if (!caption || caption->m_nFixedNumber == start)
        return;
    caption->m_nFixedNumber = start;
    Refresh(caption);
}

// Reads the application's option and not this caption, so all caption wrappers give the same
// answer, even one whose field is gone.
LONG CACaption::GetAutoCaption() { return CWOptions::Get().m_bAutoCaption ? 1 : 0; }

// Writes the option for the whole application. Only the caption behind this wrapper is refreshed,
// and the option is changed even when that caption no longer exists.
void CACaption::SetAutoCaption(LONG value)
{
    const BOOL on = value != 0;
    if (CWOptions::Get().m_bAutoCaption == on)
        return;
    CWOptions::Get().m_bAutoCaption = on;
    if (GField* caption = FieldOfKind(CAFields::KindCaption))
        Refresh(caption);
}

// ---- PageFX ----

IMPLEMENT_DYNCREATE(CAPageFX, CCmdTarget)

BEGIN_DISPATCH_MAP(CAPageFX, CCmdTarget)
    DISP_PROPERTY_EX_ID(CAPageFX, "Type", 1, GetType, SetNotSupported, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "SizeX", 2, GetSizeX, SetSizeX, VT_R4)
    DISP_PROPERTY_EX_ID(CAPageFX, "SizeY", 3, GetSizeY, SetSizeY, VT_R4)
    DISP_PROPERTY_EX_ID(CAPageFX, "BackTexture", 4, GetBackTexture, SetBackTexture, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "BodyTexture", 5, GetBodyTexture, SetBodyTexture, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "BodyGradient", 6, GetBodyGradient, SetBodyGradient, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "BackGradient", 7, GetBackGradient, SetBackGradient, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "BodyStartColor", 8, GetBodyStartColor, SetBodyStartColor, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "BodyEndColor", 9, GetBodyEndColor, SetBodyEndColor, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "BackStartColor", 10, GetBackStartColor, SetBackStartColor, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "BackEndColor", 11, GetBackEndColor, SetBackEndColor, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "BackFillType", 12, GetBackFillType, SetBackFillType, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "BodyFillType", 13, GetBodyFillType, SetBodyFillType, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "Shape", 14, GetShape, SetShape, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "ShadowBlur", 15, GetShadowBlur, SetShadowBlur, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "ShadowDarkness", 16, GetShadowDarkness, SetShadowDarkness, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "ShadowXOffset", 17, GetShadowXOffset, SetShadowXOffset, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "ShadowYOffset", 18, GetShadowYOffset, SetShadowYOffset, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "BorderWidth", 19, GetBorderWidth, SetBorderWidth, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "BorderColor", 20, GetBorderColor, SetBorderColor, VT_I4)
    DISP_PROPERTY_EX_ID(CAPageFX, "BorderPosition", 21, GetBorderPosition, SetBorderPosition, VT_I4)
END_DISPATCH_MAP()

CAPageFX::CAPageFX() { EnableAutomation(); }
CAPageFX::~CAPageFX() = default;

IUnknown* CAPageFX::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IPageFX); }

// Null when the index no longer leads to a page effect. Every caller tests for it before touching
// the effect.
GPageFX* CAPageFX::Effect() const { return static_cast<GPageFX*>(FieldOfKind(CAFields::KindPageFX)); }

LONG CAPageFX::GetType() { return CAFields::KindPageFX; }

float CAPageFX::GetSizeX()
{
    GPageFX* effect = Effect();
    return effect ? ToUserUnits(effect->m_nWidth) : 0.0f;
}

float CAPageFX::GetSizeY()
{
    GPageFX* effect = Effect();
    return effect ? ToUserUnits(effect->m_nHeight) : 0.0f;
}

void CAPageFX::SetSizeX(float value) { Resize(value, true); }
void CAPageFX::SetSizeY(float value) { Resize(value, false); }

// SetSize takes both sides, so the one that isn't changed is passed back as it stands.
void CAPageFX::Resize(float value, bool width)
{
    GPageFX* effect = Effect();
    if (!effect || !std::isfinite(value))
        return;
    const INT side = FromUserUnits(value);
    effect->SetSize(width ? side : effect->m_nWidth, width ? effect->m_nHeight : side);
    // Set before Update, so that the effect's image is made anew for the new size and not reused.
    effect->m_fx.m_bRegenerate = 1;
    effect->Update();
    AfterChange(effect);
}

namespace {

// The bounds of one value, both included. EffectRanges below is indexed by CAPageFX::Value, so its
// rows have to follow the order of that enumeration. A row left out at the end would be filled
// with zeros and clamp its value to 0.
struct EffectRange {
    LONG low, high;
};

// The range each value is written clamped to; an empty range stores any value.
constexpr EffectRange EffectRanges[CAPageFX::ValueCount] = {
    {0, 35}, {0, 35}, {0, 6}, {0, 6}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 2}, {1, 2},
    {0, 23}, {0, 15}, {0, 100}, {-20, 20}, {-20, 20}, {0, 10}, {1, 0}, {0, 2},
};

// The effect's member behind each plain value; the textures and gradients go through setters.
int* PlainMember(CFX& fx, CAPageFX::Value which)
{
    // Returns the address, so GetValue and SetValue share one mapping. The shadow names are offset
    // from the members: ShadowBlur is kept in m_nShadowRadius and ShadowDarkness in m_nShadowBlur.
    // Null stands for a value that is no plain member.
    switch (which) {
    case CAPageFX::BackFillType: return &fx.m_nBackFill;
    case CAPageFX::BodyFillType: return &fx.m_nBodyFill;
    case CAPageFX::Shape: return &fx.m_nCurShape;
    case CAPageFX::ShadowBlur: return &fx.m_nShadowRadius;
    case CAPageFX::ShadowDarkness: return &fx.m_nShadowBlur;
    case CAPageFX::ShadowXOffset: return &fx.m_nShadowX;
    case CAPageFX::ShadowYOffset: return &fx.m_nShadowY;
    case CAPageFX::BorderWidth: return &fx.m_nBorderWidth;
    case CAPageFX::BorderPosition: return &fx.m_nBorderPos;
    default: return nullptr;
    }
}

// Colours are kept apart from the plain values because their members are COLORREF, not int. Null
// means that the value isn't a colour, and the callers then try PlainMember.
COLORREF* ColourMember(CFX& fx, CAPageFX::Value which)
{
    switch (which) {
    case CAPageFX::BodyStartColor: return &fx.m_clrBody1;
    case CAPageFX::BodyEndColor: return &fx.m_clrBody2;
    case CAPageFX::BackStartColor: return &fx.m_clrBack1;
    case CAPageFX::BackEndColor: return &fx.m_clrBack2;
    case CAPageFX::BorderColor: return &fx.m_clrBorder;
    default: return nullptr;
    }
}

// Scripts number the textures from 0, while the effect stores them from this base: 5 is kept as
// 4005.
constexpr int TextureBase = 4000;

} // namespace

// Reads any of the effect's values through one path: textures and gradients directly, then the
// colours, then the plain members. A value outside the enumeration and a vanished effect both give
// 0.
LONG CAPageFX::GetValue(Value which)
{
    GPageFX* effect = Effect();
    if (!effect || which < 0 || which >= ValueCount)
        return 0;
    CFX& fx = effect->m_fx;
    switch (which) {
    case BackTexture: return fx.m_nBackTexture;
    case BodyTexture: return fx.m_nBodyTexture;
    case BodyGradient: return fx.m_nBodyGradient;
    case BackGradient: return fx.m_nBackGradient;
    default: break;
    }
    if (COLORREF* colour = ColourMember(fx, which))
        return LONG(*colour);
    int* member = PlainMember(fx, which);
    return member ? *member : 0;
}

// Brings the value into range, compares it with the stored one and writes it only when it differs.
// Everything after the switch depends on that comparison.
void CAPageFX::SetValue(Value which, LONG value)
{
    GPageFX* effect = Effect();
    if (!effect || which < 0 || which >= ValueCount)
        return;
    CFX& fx = effect->m_fx;
    const EffectRange range = EffectRanges[which];
    // std::clamp needs low not above high, so the empty ranges have to be skipped and not passed
    // to it. With the range -20 to 20, a value of 35 becomes 20.
    if (range.low <= range.high)
        value = std::clamp(value, range.low, range.high);
    bool changed = false;
    switch (which) {
    case BackTexture:
    case BodyTexture: {
        const int id = TextureBase + int(value);
        int& current = which == BackTexture ? fx.m_nBackTexture : fx.m_nBodyTexture;
        // Compared as a stored id, with the base already added; the setter runs only for a
        // different texture.
        if (id != current) {
            if (which == BackTexture)
                fx.SetBackTexture(id);
            else
                fx.SetBodyTexture(id);
            changed = true;
        }
        break;
    }
    case BodyGradient:
        // The gradients carry no base, so the clamped value is compared and passed on as it is.
        changed = value != fx.m_nBodyGradient;
        if (changed)
            fx.SetBodyGradient(int(value));
        break;
    case BackGradient:
        changed = value != fx.m_nBackGradient;
        if (changed)
            fx.SetBackGradient(int(value));
        break;
    default:
        if (COLORREF* colour = ColourMember(fx, which)) {
            // The comparison has to come before the write, which would otherwise make the two
            // equal.
            changed = COLORREF(value) != *colour;
            *colour = COLORREF(value);
        } else if (int* member = PlainMember(fx, which)) {
            // Choosing fill type 2 on a body without a texture sets texture 4001 as well. A
            // texture that was set earlier is kept.
            changed = value != *member;
            // A textured body needs a texture: the first of the library's.
            if (changed && which == BodyFillType && value == 2 && fx.m_nBodyTexture == 0)
                fx.SetBodyTexture(TextureBase + 1);
            *member = int(value);
        }
        break;
    }
    // An unchanged value doesn't mark the document as changed and causes no redraw.
    if (!changed)
        return;
    // Set before the views are updated, so that their repaint makes the effect's image from the
    // new values.
    fx.m_bRegenerate = 1;
    if (CWDocument* doc = m_pBody->document) {
        doc->SetModifiedFlag(TRUE);
        // The null sender means that no view is left out of the update.
        doc->UpdateAllViews(nullptr);
    }
}
