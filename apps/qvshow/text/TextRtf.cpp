/*
 * Carries a slide text to RTF and back by loading it into a temporary Rich Edit host and streaming
 * it through a memory buffer. In both directions the host must be created before the helper takes
 * its services, and the buffer stays open while the stream message runs.
 */
#include "apps/qvshow/text/TextRtf.h"

#include "apps/qvshow/text/RichCtrlHelper.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextBuffer.h"
#include "apps/qvshow/text/TextHost.h"
#include "platform/richedit/public/RichEdit.h"

namespace qvshow::rtf {

std::vector<BYTE> FromText(const CPText& text, CPFontTable* fonts, CPSlide* slide)
{
    CPTextHost host;
    if (!host.Create())
        return {};
    CPRichCtrlHelper helper(host.Services());
    helper.SetContext(fonts, slide);
    if (!helper.PushFormats(text, {}))
        return {};
    CPTextBufferImpl buffer;
    const int token = buffer.Open(2);
    EDITSTREAM es{};
    // The cast to the base comes before the conversion to an integer because the base part of an
    // object may lie at another address.
    es.dwCookie = DWORD_PTR(static_cast<IPTextBuffer*>(&buffer));
    es.pfnCallback = StreamToBuffer;
    host.Send(EM_STREAMOUT, SF_RTF, LPARAM(&es));
    buffer.Close(token);
    return buffer.Bytes();
}

bool IntoText(CPText& text, std::span<const BYTE> rtf, CPFontTable* fonts, CPSlide* slide)
{
    if (rtf.empty())
        return false;
    CPTextHost host;
    if (!host.Create())
        return false;
    CPTextBufferImpl buffer;
    if (!buffer.SetBytes(rtf.data(), LONG(rtf.size())))
        return false;
    const int token = buffer.Open(1);
    EDITSTREAM es{};
    es.dwCookie = DWORD_PTR(static_cast<IPTextBuffer*>(&buffer));
    es.pfnCallback = StreamFromBuffer;
    host.Send(EM_STREAMIN, SF_RTF, LPARAM(&es));
    buffer.Close(token);
    CPRichCtrlHelper helper(host.Services());
    helper.SetContext(fonts, slide);
    // Every failure exit comes before the first write to text, so a false return leaves it as it
    // was.
    const std::u16string shown = helper.GetServicesText();
    if (shown.empty())
        return false;
    // The undo history is the caller's: the runs are replaced, not recorded.
    CPText scratch;
    scratch.StoreText(shown);
    helper.ReadBack(scratch, {});
    text.StoreText(shown);
    // Only the character runs come from the RTF; the paragraph runs are the text's own after
    // StoreText.
    text.ReplaceRunsForImport(scratch.CharRuns(), text.ParaRuns());
    return true;
}

} // namespace qvshow::rtf
