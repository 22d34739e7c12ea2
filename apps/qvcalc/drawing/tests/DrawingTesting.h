// Helpers of the drawing layer's tests: a workbook with its sheets' stubs, plain objects with
// an anchor, and a view context that records undo into the sheet.
#pragma once

#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/SceneCache.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/layout/UndoHelp.h"
#include "libs/qvo/objects/TheObject.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Module.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace drawtest {

// Registers the drawing server, the graphics component, the chart server and the drawing
// exchange filter into a registry of the caller's own; false when one is not built.
inline std::filesystem::path& ServersDir()
{
    static std::filesystem::path dir;
    return dir;
}

inline bool RegisterServers()
{
    ServersDir() = std::filesystem::temp_directory_path() / ("qvcalc_drawing_" + std::to_string(::getpid()));
    std::filesystem::create_directories(ServersDir());
    ::setenv("QV_CONFIG_DIR", ServersDir().c_str(), 1);
    CoInitialize(nullptr);
    bool ready = true;
    for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"qvchart", u"pptconv"}) {
        HMODULE m = LoadLibraryW(name);
        auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
        if (!reg || reg() != S_OK)
            ready = false;
    }
    return ready;
}

inline void UnregisterServers()
{
    CoUninitialize();
    ::unsetenv("QV_CONFIG_DIR");
    std::error_code ec;
    std::filesystem::remove_all(ServersDir(), ec);
}

// A chart's picture: the chart drawn into an enhanced metafile 400 by 300 units wide (the caller
// deletes it); null when it does not draw.
inline HENHMETAFILE DrawnChart(IUnknown* chart)
{
    IViewObject* view = nullptr;
    if (!chart || chart->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)) != S_OK)
        return nullptr;
    const RECT frame{0, 0, 10000, 7500};
    HDC meta = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    const RECTL bounds{0, 0, 400, 300};
    const bool drawn =
        meta && view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, meta, &bounds, nullptr, nullptr, 0) == S_OK;
    view->Release();
    HENHMETAFILE emf = meta ? CloseEnhMetaFile(meta) : nullptr;
    if (emf && !drawn) {
        DeleteEnhMetaFile(emf);
        emf = nullptr;
    }
    return emf;
}

// The texts of a picture's text records, in order.
inline std::vector<std::u16string> PictureTexts(HENHMETAFILE emf)
{
    std::vector<std::u16string> texts;
    EnumEnhMetaFile(
        nullptr, emf,
        [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM p) -> int {
            // The character count and the characters' offset follow the record's bounds, graphics
            // mode, scales and reference point.
            if (r->iType == EMR_EXTTEXTOUTW && r->nSize >= 76) {
                const DWORD count = r->dParm[9], offset = r->dParm[10];
                if (offset <= r->nSize && count <= (r->nSize - offset) / 2) {
                    std::u16string text(count, u'\0');
                    std::memcpy(text.data(), reinterpret_cast<const BYTE*>(r) + offset, 2 * count);
                    reinterpret_cast<std::vector<std::u16string>*>(p)->push_back(std::move(text));
                }
            }
            return 1;
        },
        &texts, nullptr);
    return texts;
}

class SheetTest : public booktest::BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        wb = NewBook();
        doc = wb->GetSheet(0);
        stub = calcdraw::GetSheetStub(*doc);
        ASSERT_TRUE(stub);
        c = stub->Context();
        view = qvo::ctx::c_ctx::sub_of(calcdraw::GetDrawingContext(*wb), qvo::ctx::level_view);
        stub->PublishToView(view);
    }
    void TearDown() override
    {
        Close(wb);
        BookTest::TearDown();
    }

    qvo::TPtr<qvo::I_base_object> Object(qvo::DRect r, float angle = 0)
    {
        qvo::TPtr<qvo::I_the_object> o = qvo::create_the_object(c);
        qvo::query<qvo::I_anchor>(o)->set_rect(c, r.x0, r.y0, r.x1, r.y1);
        qvo::query<qvo::I_anchor>(o)->set_angle(c, angle);
        return qvo::query<qvo::I_base_object>(o);
    }
    std::vector<qvo::I_entity*> Order() const
    {
        std::vector<qvo::I_entity*> out;
        for (const auto& o : stub->Objects().items())
            out.push_back(o->identity());
        return out;
    }
    static std::vector<qvo::I_entity*> Ids(std::initializer_list<qvo::TPtr<qvo::I_base_object>> list)
    {
        std::vector<qvo::I_entity*> out;
        for (const auto& o : list)
            out.push_back(o->identity());
        return out;
    }
    qvo::TPtr<qvo::I_objects> Set(std::initializer_list<qvo::TPtr<qvo::I_base_object>> list)
    {
        std::vector<qvo::TPtr<qvo::I_base_object>> v(list);
        return qvo::create_batch_objects(c, qvo::iterators::impl::make_simple<qvo::object_iterator>(v));
    }
    // Runs the edit as one drawing step on the sheet's undo list (named "step").
    template <class Edit>
    void Step(Edit&& edit)
    {
        ASSERT_EQ(qvo::undo::help::record_on(view), qvo::ok);
        edit(view);
        qvo::TPtr<qvo::undo::I_tape> tape = qvo::undo::help::record_off(view);
        ASSERT_EQ(qvo::undo::help::pack_and_pass(view, u"step", {}, tape), qvo::ok);
    }

    CSWorkbook* wb = nullptr;
    CSDoc* doc = nullptr;
    STUB_sheet* stub = nullptr;
    qvo::ctx::c_ctx c = qvo::ctx::c_ctx::local();
    qvo::ctx::c_ctx view = qvo::ctx::c_ctx::local();
};

} // namespace drawtest
