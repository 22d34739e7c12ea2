/*
 * Defines the runtime class data and message maps that connect command IDs to the handlers of
 * CNoteDoc and CNoteView; 3003 has no entry, so menu updating grays it.
 */
#include "platform/mfcui/tests/FrameTestSupport.h"

namespace frametest {

IMPLEMENT_DYNCREATE(CNoteDoc, CDocument)
BEGIN_MESSAGE_MAP(CNoteDoc, CDocument)
    ON_COMMAND(3010, &CNoteDoc::OnDocCommand)
    ON_UPDATE_COMMAND_UI(3002, &CNoteDoc::OnUpdatePaste)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CNoteView, CView)
BEGIN_MESSAGE_MAP(CNoteView, CView)
    ON_WM_CREATE()
    ON_COMMAND(3001, &CNoteView::OnBold)
    ON_UPDATE_COMMAND_UI(3001, &CNoteView::OnUpdateBold)
    ON_UPDATE_COMMAND_UI(3004, &CNoteView::OnUpdateLabel)
END_MESSAGE_MAP()

} // namespace frametest
