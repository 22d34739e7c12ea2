// The implementations that put an embedded object on a slide: any server's object, a chart of
// the chart server, a page-effect control. The slide object's picture-frame drawing gives the
// object its place and shows the object's last picture from the image pool; the container item
// lives in the document's item list and is deleted with its implementation.
#pragma once

#include "apps/qvshow/doc/CntrItem.h"
#include "apps/qvshow/doc/SlideObject.h"

#include <string>
#include <vector>

struct IQVChart;
struct IQVDataSource;
struct IOleObject;
struct IStorage;
class CPObjectFactory;
class CView;

class CPOleObject : public I_cntrit_sink {
public:
    // Takes the item (may be null for the kinds that make their own).
    CPOleObject(CPSlideObject* holder, CPCntrItem* item);
    virtual ~CPOleObject();
    CPOleObject(const CPOleObject&) = delete;
    CPOleObject& operator=(const CPOleObject&) = delete;

    virtual CPImplKind Kind() const { return CPImplKind::Ole; }
    // False without an item or when the kind's server interface is missing.
    virtual bool Initialize();
    // A copy bound to `holder` with a clone of the item and its own copy of the picture; null
    // when the item cannot be cloned.
    virtual std::unique_ptr<CPOleObject> CloneFor(CPSlideObject* holder) const;
    // A chart stays running when deactivated; any other object is closed (saved when changed).
    virtual bool CloseOnDeactivate() const;

    // The commands the object adds to the context menu; none when several objects are selected.
    virtual std::vector<UINT> ContextCommands(bool severalSelected) const;
    // The object's own context commands (chart format and data, page-effect properties), run
    // modally; false for a command the kind does not offer or when it cannot run.
    virtual bool RunCommand(UINT command);
    // A double click (kind 2) on the body (hit 9) activates the object in the view: 0, handled;
    // anything else 1.
    int OnClick(int kind, int hit, CView* view);

    CPCntrItem* Item() const { return m_item; }
    CPSlideObject* Holder() const { return m_holder; }
    // In place in the view (verb show); false without an item.
    bool Activate(CView* view, LPMSG message);
    void Deactivate();
    bool IsEditing() const { return m_editing; }
    // After the drawing moved: the item takes the drawing's box.
    void SyncItemRect();

    // ---- I_cntrit_sink ----
    void OnPresentationChanged(HENHMETAFILE picture) override;
    void GetItemRect(RECT* rect) override;
    void SetItemRect(const RECT* rect) override;
    void OnItemGone() override { m_item = nullptr; }
    void OnItemDeactivated() override { m_editing = false; }

protected:
    // A new item of the class in the holder's document; null when it cannot be made.
    CPCntrItem* NewItem(REFCLSID clsid) const;
    // The holder's picture copied into `target`'s attribute 260 as a separate pool image.
    void CopyPictureTo(CPSlideObject* target) const;

    CPSlideObject* m_holder; // not counted: the holder owns this implementation
    CPCntrItem* m_item;      // the document's list holds it; deleted with this object
    bool m_editing = false;
};

class CPChartObject : public CPOleObject {
public:
    using CPOleObject::CPOleObject;
    ~CPChartObject() override;
    CPImplKind Kind() const override { return CPImplKind::Chart; }
    // Without an item a new chart is made and given the starting data sheet.
    bool Initialize() override;
    std::unique_ptr<CPOleObject> CloneFor(CPSlideObject* holder) const override;
    // Three series of three categories: 4, 5, 6 / 4, 5, 6 / 7, 8, 9, as a column chart.
    bool InitNewChart();
    // Chart format (40245) and chart data (40247).
    std::vector<UINT> ContextCommands(bool severalSelected) const override;
    bool RunCommand(UINT command) override;
    IQVChart* Chart() const { return m_chart; }
    IQVDataSource* Data() const { return m_data; }
    // One page of the chart's format sheet: its class, the objects it edits (referenced) and
    // its title (empty: the page's own).
    struct FormatPage {
        CLSID clsid{};
        std::vector<IUnknown*> objects;
        std::u16string title;
        FormatPage() = default;
        FormatPage(const FormatPage&) = delete;
        FormatPage& operator=(const FormatPage&) = delete;
        FormatPage(FormatPage&& other) noexcept;
        FormatPage& operator=(FormatPage&&) = delete;
        ~FormatPage();
    };
    // The pages the chart, its area, plot area, title, legend, value and category axes, its
    // data (with the chart) and each series name, in that order; parts that name none add none.
    std::vector<FormatPage> FormatPages() const;

private:
    bool TakeInterfaces();
    IQVChart* m_chart = nullptr;     // counted
    IQVDataSource* m_data = nullptr; // counted
};

class CPPageFXObject : public CPOleObject {
public:
    using CPOleObject::CPOleObject;
    ~CPPageFXObject() override;
    CPImplKind Kind() const override { return CPImplKind::PageFX; }
    bool Initialize() override;
    std::unique_ptr<CPOleObject> CloneFor(CPSlideObject* holder) const override;
    // The effect's properties (40248).
    std::vector<UINT> ContextCommands(bool severalSelected) const override;
    bool RunCommand(UINT command) override;

private:
    IUnknown* m_control = nullptr; // the control's IQVPageFX, counted
};

namespace qvshow::embedded {

// An object a file or the clipboard brings for `holder`: by flags & 3 made new (0) or loaded
// from a copy of the storage (1); 2 makes nothing. The draw aspect is flags & 0xF. Only the
// suite's own classes run: any other object keeps the picture it came with (S_FALSE), as does
// one that cannot be made. E_INVALIDARG without a holder.
HRESULT Add(CPSlideObject* holder, CPObjectFactory* factory, const CLSID* clsid, ULONG flags, IStorage* storage);
// A linked object for `holder`: the link names the file `source` (neither opened nor run; the
// holder keeps the picture it has) and the class the file names: `clsid` where it is known here,
// else the file's program id, kept to be written back. S_FALSE when the link cannot be made,
// E_INVALIDARG without a holder.
HRESULT AddLink(CPSlideObject* holder, CPObjectFactory* factory, const std::u16string& source, const CLSID* clsid,
                const std::u16string& progId = {});
// The holder's object brought up to date for saving: its class, its draw aspect and the object
// with a reference; S_FALSE (and null) without one.
HRESULT Get(CPSlideObject* holder, CLSID* clsid, ULONG* flags, IOleObject** object);

} // namespace qvshow::embedded
