// The inline objects of a text body for scripts: the Fields collection and the wrappers of
// pictures and page numbers. A wrapper holds its body and the object's index in the body's list
// and checks both (and the object's kind) before each read or write: a stale wrapper reads 0 and
// ignores writes. Wrappers take no reference on the document and must not outlive it.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Dispatch.h"

class CTextBody;
class GField;

// Dispatch interfaces the objects answer with their IDispatch.
extern const IID IID_IFields;
extern const IID IID_IAPicture;
extern const IID IID_IPageNumber;
extern const IID IID_IDateTime;
extern const IID IID_IFootNote;
extern const IID IID_IACaption;
extern const IID IID_IAOle;
extern const IID IID_IPageFX;

class CAFields : public CCmdTarget {
    DECLARE_DYNCREATE(CAFields)
public:
    CAFields();
    ~CAFields() override;
    // A new collection over the body; the caller gets its one reference.
    static IDispatch* Create(CTextBody* body);

    // Field kinds that have a wrapper: a picture is an in-line drawing object holding a picture.
    static constexpr LONG KindPicture = 9, KindPageNumber = 3, KindDateTime = 2, KindOle = 1, KindFootNote = 10,
                          KindCaption = 11, KindPageFX = 13;
    // The wrapper kind of the body's index-th object; 0 when it has none or the index is bad.
    static LONG WrapperKind(CTextBody* body, LONG index);

    LONG GetCount();
    // A new wrapper for the index-th object (0-based); null for other kinds and bad indices.
    IDispatch* Item(LONG index);
    IUnknown* NewEnum();

    CTextBody* m_pBody = nullptr;

protected:
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

class CAPicture : public CCmdTarget {
    DECLARE_DYNCREATE(CAPicture)
public:
    CAPicture();
    ~CAPicture() override;

    LONG GetType();
    // Width and height in the user's unit; a set keeps the other side and clamps to 2.5..254 mm.
    float GetSizeX();
    void SetSizeX(float value);
    float GetSizeY();
    void SetSizeY(float value);
    // A picture file (at most 259 characters) replaces the picture; nothing changes when it does
    // not load.
    void Load(LPCTSTR file);

    CTextBody* m_pBody = nullptr;
    LONG m_nIndex = -1;

protected:
    GField* Field();
    void Resize(float value, bool width);
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

class CAPageNumber : public CCmdTarget {
    DECLARE_DYNCREATE(CAPageNumber)
public:
    CAPageNumber();
    ~CAPageNumber() override;

    // Number format 0..9 (clamped) and start value (negative as 0).
    LONG GetFormat();
    void SetFormat(LONG value);
    LONG GetStartAt();
    void SetStartAt(LONG value);

    CTextBody* m_pBody = nullptr;
    LONG m_nIndex = -1;
    LONG m_nType = CAFields::KindPageNumber;

protected:
    GField* Field();
    void Refresh(GField* field);
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

class CADateTime : public CCmdTarget {
    DECLARE_DYNCREATE(CADateTime)
public:
    CADateTime();
    ~CADateTime() override;

    // Show flags: any value but 0 is on; the last shown part cannot be switched off.
    LONG GetUseTime();
    void SetUseTime(LONG value);
    LONG GetUseDate();
    void SetUseDate(LONG value);
    // Time format 0..3 and date format 0..13, clamped.
    LONG GetTimeFormat();
    void SetTimeFormat(LONG value);
    LONG GetDateFormat();
    void SetDateFormat(LONG value);

    CTextBody* m_pBody = nullptr;
    LONG m_nIndex = -1;
    LONG m_nType = CAFields::KindDateTime;

protected:
    GField* Field();
    void Refresh(GField* field);
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

// A field wrapper's common part: the body and the object's index, checked with its kind.
class CAFieldWrapper : public CCmdTarget {
public:
    CTextBody* m_pBody = nullptr;
    LONG m_nIndex = -1;

protected:
    // The object when the index still names one of the wrapper's kind; null otherwise.
    GField* FieldOfKind(LONG kind) const;
};

class CAOle : public CAFieldWrapper {
    DECLARE_DYNCREATE(CAOle)
public:
    CAOle();
    ~CAOle() override;

    // The object's size in the user's unit; a set keeps the other side.
    float GetSizeX();
    void SetSizeX(float value);
    float GetSizeY();
    void SetSizeY(float value);

    LONG m_nType = CAFields::KindOle;

protected:
    void Resize(float value, bool width);
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

class CAFootNote : public CAFieldWrapper {
    DECLARE_DYNCREATE(CAFootNote)
public:
    CAFootNote();
    ~CAFootNote() override;

    // Number format 0..3; restart on each page; start number (negative as 0). Writing the
    // current value changes nothing.
    SHORT GetFormat();
    void SetFormat(SHORT value);
    BOOL GetForPage();
    void SetForPage(BOOL value);
    LONG GetStartAt();
    void SetStartAt(LONG value);
    LONG GetType();

protected:
    // The notes are numbered and placed again and the caret goes after the note.
    void Refresh(GField* field);
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

class CACaption : public CAFieldWrapper {
    DECLARE_DYNCREATE(CACaption)
public:
    CACaption();
    ~CACaption() override;

    BSTR GetLabel();
    void SetLabel(LPCTSTR value);
    // Number format 0..3 and start number 0..999, clamped.
    LONG GetFormat();
    void SetFormat(LONG value);
    LONG GetStartAt();
    void SetStartAt(LONG value);
    // The process-wide automatic-caption switch.
    LONG GetAutoCaption();
    void SetAutoCaption(LONG value);

    LONG m_nType = CAFields::KindCaption;

protected:
    void Refresh(GField* field);
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

class GPageFX;

// A text effect in the line. Values are clamped to their ranges and written only when they
// differ; every change has the effect's image made again when next drawn.
class CAPageFX : public CAFieldWrapper {
    DECLARE_DYNCREATE(CAPageFX)
public:
    CAPageFX();
    ~CAPageFX() override;

    // The effect values a script reaches, in dispatch order from BackTexture.
    enum Value : int {
        BackTexture, BodyTexture, BodyGradient, BackGradient, BodyStartColor, BodyEndColor, BackStartColor,
        BackEndColor, BackFillType, BodyFillType, Shape, ShadowBlur, ShadowDarkness, ShadowXOffset,
        ShadowYOffset, BorderWidth, BorderColor, BorderPosition, ValueCount
    };
    // 0 for a stale wrapper; writes to one change nothing.
    LONG GetValue(Value which);
    void SetValue(Value which, LONG value);

    LONG GetType();
    // Width and height in the user's unit; a set keeps the other side (2.5..254 mm).
    float GetSizeX();
    void SetSizeX(float value);
    float GetSizeY();
    void SetSizeY(float value);

#define QVW_PAGEFX_VALUE(name)                                   \
    LONG Get##name() { return GetValue(name); }                  \
    void Set##name(LONG value) { SetValue(name, value); }
    QVW_PAGEFX_VALUE(BackTexture)
    QVW_PAGEFX_VALUE(BodyTexture)
    QVW_PAGEFX_VALUE(BodyGradient)
    QVW_PAGEFX_VALUE(BackGradient)
    QVW_PAGEFX_VALUE(BodyStartColor)
    QVW_PAGEFX_VALUE(BodyEndColor)
    QVW_PAGEFX_VALUE(BackStartColor)
    QVW_PAGEFX_VALUE(BackEndColor)
    QVW_PAGEFX_VALUE(BackFillType)
    QVW_PAGEFX_VALUE(BodyFillType)
    QVW_PAGEFX_VALUE(Shape)
    QVW_PAGEFX_VALUE(ShadowBlur)
    QVW_PAGEFX_VALUE(ShadowDarkness)
    QVW_PAGEFX_VALUE(ShadowXOffset)
    QVW_PAGEFX_VALUE(ShadowYOffset)
    QVW_PAGEFX_VALUE(BorderWidth)
    QVW_PAGEFX_VALUE(BorderColor)
    QVW_PAGEFX_VALUE(BorderPosition)
#undef QVW_PAGEFX_VALUE

protected:
    GPageFX* Effect() const;
    void Resize(float value, bool width);
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};
