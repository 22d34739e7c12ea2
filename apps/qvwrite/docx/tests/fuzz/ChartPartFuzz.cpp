// The chart bridge over any bytes: the bytes as a chart part read into a new chart of the chart
// server (when it is built), and that chart written back into a new part. Damage must end in a
// refusal or a partial chart, never a crash, a hang or a large allocation.
#include "apps/qvwrite/docx/DocxChart.h"

#include "ooxml/oxscopes/Scopes.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Scopes.h"
#include "support/xmlbind/Stream.h"

#include "oxcomplex/ch_ct.h"
#include "tools/fuzz/ScratchDir.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ch = msox::ooxml::dml::_2006::ch;

namespace {

bool ServersReady()
{
    static const bool ready = [] {
        const auto& dir = qvfuzz::ScratchDir("docx_chart_fuzz_");
        ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
        CoInitialize(nullptr);
        bool all = true;
        for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"qvchart"}) {
            HMODULE m = LoadLibraryW(name);
            auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
            all = all && reg && reg() == S_OK;
        }
        return all;
    }();
    return ready;
}

} // namespace

// Each input makes a chart of the chart server, which allocates much: with the sanitizer's
// default quarantine its freed memory alone passes the run's memory limit within a few dozen
// inputs (the live memory stays flat), so the quarantine is kept small.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=32";
}

// Registering the servers writes the registry many times over; done before the first input so
// that its time is not counted against that input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)ServersReady();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    xmlbind::impl::IOCONTEXT ctx{};
    xmlbind::Stream in(std::vector<std::uint8_t>(data, data + size));
    auto* space = ch::C_CT_ChartSpace::create(io->ct_scope());
    const bool loaded = space && xmlbind::sax::load_element_here(io, &ctx, in, space);
    IQVChart* chart = nullptr;
    if (loaded && ServersReady() &&
        SUCCEEDED(CoCreateInstance(CLSID_QVChart, nullptr, CLSCTX_INPROC_SERVER, IID_IQVChart,
                                   reinterpret_cast<void**>(&chart))) &&
        chart) {
        {
            ooxml::CWOOXMLChart reader(space, io);
            (void)reader.LoadChart(chart);
        }
        auto* out = ch::C_CT_ChartSpace::create(io->ct_scope());
        ooxml::CWOOXMLChart writer(out, io);
        if (writer.export_chart(chart)) {
            out->set_element_name(u"http://schemas.openxmlformats.org/drawingml/2006/chart", u"c", u"chartSpace");
            xmlbind::Stream written;
            xmlbind::impl::IOCONTEXT w{};
            (void)xmlbind::sax::save_element(io, &w, nullptr, out, written);
        }
        chart->Release();
    }
    io->destroy();
    return 0;
}
