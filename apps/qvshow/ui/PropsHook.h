// Property-sheet hooks: the host the format pages edit through. A hook copies the selection's
// attributes into a source set, runs the sheet with the pages of the selection's own drawing,
// and applies what the pages wrote (the working set) as one undo step, for Apply and for OK;
// Cancel takes applied changes back.
#pragma once

#include "apps/qvshow/doc/DrawingServer.h"
#include "libs/qvdialogs/units/AttributeSupport.h"
#include "platform/com/OleAuto.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CPSelection;
class CPSlide;
class CPSlideObject;
class CWnd;
struct IAttributeSet;

class CPShowPropsHook : public IQVAttrSupport2, public ISpecifyPropertyPages {
public:
    // Geometry ids of the sets: 32-bit float bits in the value (the scales are integer
    // percentages), -1 or absent meaning not given.
    enum : LONG {
        kLeft = 10001, kRight = 10002, kTop = 10003, kBottom = 10004, kWidth = 10005, kHeight = 10006,
        kScaleX = 10007, kScaleY = 10008, kRotation = 10009, kSlideWidth = 10010, kSlideHeight = 10011,
    };
    enum : UINT { kCaption = 17328, kUnitInches = 16602, kUnitCentimetres = 16603 };
    enum : int { kUndoGroup = 1281 };
    enum : LPARAM { kHintObjectsChanged = 0x10002, kHintSlidesChanged = 0x10003 };

    // The hook for the selected objects, or null (nothing selected, no attribute sets, or the
    // first object's drawing names no pages).
    static CPShowPropsHook* CreateObjectPropsHook(CPSelection* selection);
    // The hook for the selected slides' backgrounds, or null.
    static CPShowPropsHook* CreateSlidePropsHook(CPSelection* selection);

    // The sheet's result (IDOK or another). Changes applied during the sheet are taken back at
    // its end; OK then applies the working set once more as one step.
    INT_PTR RunSheet(CWnd* parent, UINT firstPage);
    // The creator's reference goes; a page still holding the hook or its catcher keeps it alive.
    void Delete() { Release(); }

    // Stands in for the modal sheet: called with the two objects (the hook and its catcher)
    // and the first page, answers the sheet's result. Null restores the real sheet.
    using SheetRunner = std::function<INT_PTR(ULONG count, IUnknown** objects, UINT firstPage)>;
    static void SetSheetRunnerForTesting(SheetRunner runner);

    // IUnknown: counted, the catcher's references included; the creator holds the first.
    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    // IQVAttrSupport
    STDMETHODIMP GetAttributtes(IUnknown** ppSet) override;
    STDMETHODIMP GetCategoryName(REFCLSID, UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return E_NOTIMPL; }
    STDMETHODIMP TranslateColor(DWORD flags, LONG propertyId, DWORD color, DWORD* pColor) override;
    // IQVAttrSupport2: the options ("UnitName", "Pt2Unit").
    STDMETHODIMP HasAttribute(BSTR name) override { return HasOption(name); }
    STDMETHODIMP GetAttributeFlag(BSTR name) override { return IsBoolOption(name); }
    STDMETHODIMP GetAttributeValue(BSTR name, VARIANT* value) override { return GetOption(name, value); }
    // ISpecifyPropertyPages: the pages of the selection's drawing.
    STDMETHODIMP GetPages(CAUUID* pPages) override;

    virtual ~CPShowPropsHook();

    IAttributeSet* SourceSet() const { return m_source; }
    IAttributeSet* WorkingSet() const { return m_working; }
    IQVAttrSupport2* Catcher() { return &m_catcher; }

protected:
    explicit CPShowPropsHook(CPSelection* selection) : m_selection(selection), m_catcher(this) {}
    bool Init();

    virtual DWORD TranslateColorFor(DWORD flags, LONG propertyId, DWORD color) { (void)flags, (void)propertyId; return color; }
    // A reference for the caller, or null.
    virtual ISpecifyPropertyPages* GetSelectionPages() { return nullptr; }
    virtual IAttributeSet* MakeSourceSet() { return nullptr; }
    virtual void ApplyAttributes(IAttributeSet*) {}
    virtual void FillGeometry(IAttributeSet*) {}
    virtual void ApplyGeometry(IAttributeSet*) {}
    virtual HRESULT HasOption(BSTR name);
    virtual HRESULT IsBoolOption(BSTR name);
    virtual HRESULT GetOption(BSTR name, VARIANT* value);

    // A new empty set of the drawing server, or null.
    static IAttributeSet* NewSet();
    // The set's plain ids (geometry ids and counted or owned values left out) with their values.
    static std::vector<std::pair<LONG, LONG_PTR>> PlainAttributes(IAttributeSet* set);

    CPSelection* m_selection;

private:
    // Apply: the working set goes to the selection as one step, replacing an earlier Apply.
    void ApplyNow();
    void ApplyAsOneStep();
    void SetOption(const std::u16string& name, const VARIANT& value);

    class XAttributeCatcher final : public IQVAttrSupport2 {
    public:
        explicit XAttributeCatcher(CPShowPropsHook* hook) : m_hook(hook) {}
        STDMETHODIMP QueryInterface(REFIID iid, void** pp) override;
        STDMETHODIMP_(ULONG) AddRef() override { return m_hook->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return m_hook->Release(); }
        STDMETHODIMP GetAttributtes(IUnknown** ppSet) override;
        STDMETHODIMP GetCategoryName(REFCLSID, UINT*) override { return E_NOTIMPL; }
        STDMETHODIMP Update() override;
        STDMETHODIMP TranslateColor(DWORD, LONG, DWORD, DWORD*) override { return E_NOTIMPL; }
        STDMETHODIMP HasAttribute(BSTR name) override { return m_hook->HasOption(name); }
        STDMETHODIMP GetAttributeFlag(BSTR name) override { return m_hook->IsBoolOption(name); }
        STDMETHODIMP GetAttributeValue(BSTR name, VARIANT* value) override { return m_hook->GetOption(name, value); }

    private:
        CPShowPropsHook* m_hook;
    };

    std::vector<CLSID> m_pages;
    IAttributeSet* m_source = nullptr; // one reference
    std::map<std::u16string, VARIANT> m_options;
    XAttributeCatcher m_catcher;
    IAttributeSet* m_working = nullptr; // one reference
    // Undo steps on the stack when nothing had been applied; the last Apply's step is undone
    // only when it is really there.
    size_t m_stepsBefore = 0;
    bool m_nothingApplied = true;
    std::atomic<ULONG> m_refs{1};
};

class CPShowObjectPropsHook final : public CPShowPropsHook {
public:
    explicit CPShowObjectPropsHook(CPSelection* selection) : CPShowPropsHook(selection) {}

protected:
    DWORD TranslateColorFor(DWORD flags, LONG propertyId, DWORD color) override;
    ISpecifyPropertyPages* GetSelectionPages() override;
    IAttributeSet* MakeSourceSet() override;
    void ApplyAttributes(IAttributeSet* set) override;
    void FillGeometry(IAttributeSet* set) override;
    void ApplyGeometry(IAttributeSet* set) override;

private:
    CPSlideObject* First() const;
    float m_left = 0, m_top = 0, m_right = 0, m_bottom = 0, m_rotation = 0;
};

class CPShowSlidePropsHook final : public CPShowPropsHook {
public:
    explicit CPShowSlidePropsHook(CPSelection* selection) : CPShowPropsHook(selection) {}

protected:
    DWORD TranslateColorFor(DWORD flags, LONG propertyId, DWORD color) override;
    ISpecifyPropertyPages* GetSelectionPages() override;
    IAttributeSet* MakeSourceSet() override;
    void ApplyAttributes(IAttributeSet* set) override;
};
