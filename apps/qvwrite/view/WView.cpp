/*
 * Shows a document's pages in a scrolling window and prints them to paper, label sheets or PDF.
 * Both ways use the document's own page drawing: OnDraw maps the visible pages onto the window,
 * OnPrint maps one page onto the printer. OnPrepareDC swaps in the device's resolution and scale.
 * A print job runs OnPreparePrinting, OnBeginPrinting, PrintPageList and OnEndPrinting in that
 * order, and m_nPrinting keeps the screen from repainting meanwhile. Lengths are tenths of a
 * millimetre; y grows downward in the document and upward while a page draws itself.
 */
#include "apps/qvwrite/view/WView.h"
#include "platform/mfcui/LeftOut.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/dialogs/PrnDlg.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/QvoCmd.h"
#include "apps/qvwrite/drawing/ViewPageGeometry.h"
#include "apps/qvwrite/drawing/ViewStub.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/frames/SpellWalk.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/ScriptFontSwitcher.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/FindReplacePanes.h"
#include "apps/qvwrite/view/HitTest.h"
#include "apps/qvwrite/view/ImeManager.h"
#include "apps/qvwrite/view/PictureRectItem.h"
#include "apps/qvwrite/view/RulerBar.h"
#include "apps/qvwrite/view/ServerItem.h"
#include "apps/qvwrite/view/Tool.h"

#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/mail/SendMail.h"
#include "libs/qvcore/view/PrintJob.h"
#include "support/qvshare/pdf/PrintToPdf.h"
#include "libs/qvctrls/grid/PictureGrid.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PrintHook.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfc/Document.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/MdiChildWnd.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Display.h"
#include "platform/user/TestInput.h"
#include "platform/win/CodePage.h"
#include "platform/win/File.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Path.h"
#include "platform/win/Process.h"
#include "platform/win/WinBase.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <string_view>
#include <thread>
#include <utility>
#include <exception>
#include <vector>


namespace {

constexpr UINT IdsNothingToPrint = 14808;
// Break labels are 2.8 mm high.
constexpr int BreakLabelHeight = 28;
constexpr UINT IdsPagePrintFailed = 14848;
constexpr UINT IdsNormalStyle = 14783;
constexpr UINT IdsPrintStartFailed = 61702;
constexpr UINT IdsMergeSourceFailed = 23400;
constexpr UINT IdsPdfDriverMissing = 23579;
constexpr UINT IdsPdfFilter = 23496;
constexpr UINT IdsPdfDialogTitle = 23497;
constexpr UINT CmdExportPdf = 45080;
constexpr UINT CmdSendAsPdf = 45182;
constexpr UINT CmdEditCopy = 38512, CmdEditCut = 38513, CmdEditPaste = 38521, CmdSelectAll = 38525;
constexpr UINT CmdCancel = 38506;
constexpr UINT CmdPopUpCut = 38593, CmdPopUpCopy = 38592, CmdPopUpPaste = 38599;
constexpr UINT CmdEditFind = 38516, CmdEditReplace = 38524;
constexpr UINT CmdBold = 38535, CmdItalic = 38545, CmdUnderline = 38559;
constexpr UINT CmdZoomIn = 38623, CmdZoomOut = 38624;
constexpr UINT CmdEditUndo = 57643, CmdEditRedo = 57644;
constexpr const char16_t* PdfPrinterName = u"Morvo Driver";
// Length of an empty body: the terminating characters only.
constexpr int EmptyBodyLength = 3;

// The view that GetActiveWView falls back on when no frame has an active one. Creation, activation
// and screen painting set it, and the destructor of the view it names clears it, so it does not
// outlive that view.
CWView* g_lastActivated = nullptr;

using qvcore::print::AskPrintFileName;
using qvcore::print::IsPrintingToPdf;
using qvcore::print::MainWindowDisabled;

} // namespace

// Set by OnPreparePrinting for the job at hand and read by OnFilePrint. Both are shared by all
// views, so each job that is prepared with success sets them afresh before it starts.
int CWView::s_nProgramCopies = 1;
BOOL CWView::s_bProgramCollates = FALSE;
// Jobs that ran to their end, PDF exports included. The counter below takes those among them that
// had to leave parts of the document out.
int CWView::s_nJobsPrinted = 0;
int CWView::s_nJobsLeftOut = 0;

IMPLEMENT_DYNCREATE(CWView, CQVScrollView)

BEGIN_MESSAGE_MAP(CWView, CQVScrollView)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_COMMAND(ID_FILE_PRINT, &CWView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CWView::OnFilePrint)
    ON_COMMAND(CmdExportPdf, &CWView::OnExportPdf)
    ON_COMMAND(CmdSendAsPdf, &CWView::OnSendAsPdf)
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_CHAR()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(WM_INPUTLANGCHANGE, &CWView::OnInputLangChangeMessage)
    ON_WM_SIZE()
    ON_WM_CONTEXTMENU()
    ON_WM_SETCURSOR()
    ON_UPDATE_COMMAND_UI(CmdEditUndo, &CWView::OnUpdateEditUndo)
    ON_UPDATE_COMMAND_UI(CmdEditRedo, &CWView::OnUpdateEditRedo)
    ON_COMMAND_RANGE(38664, 38668, &CWView::OnSpellingChoice)
    ON_COMMAND(38661, &CWView::OnAddToDictionary)
    ON_COMMAND(38660, &CWView::OnMenuBeep)
    ON_COMMAND(38662, &CWView::OnMenuBeep)
    ON_UPDATE_COMMAND_UI(CmdEditCopy, &CWView::OnUpdateEditCopy)
    ON_UPDATE_COMMAND_UI(CmdPopUpCopy, &CWView::OnUpdateEditCopy)
    ON_UPDATE_COMMAND_UI(CmdEditCut, &CWView::OnUpdateEditCopy)
    ON_UPDATE_COMMAND_UI(CmdPopUpCut, &CWView::OnUpdateEditCopy)
    ON_UPDATE_COMMAND_UI(CmdEditPaste, &CWView::OnUpdateEditPaste)
    ON_UPDATE_COMMAND_UI(CmdPopUpPaste, &CWView::OnUpdateEditPaste)
    ON_COMMAND(CmdCancel, &CWView::OnCancel)
    ON_COMMAND(CmdEditCopy, &CWView::OnEditCopy)
    ON_COMMAND(CmdPopUpCopy, &CWView::OnEditCopy)
    ON_COMMAND(CmdEditCut, &CWView::OnEditCut)
    ON_COMMAND(CmdPopUpCut, &CWView::OnEditCut)
    ON_COMMAND(CmdEditPaste, &CWView::OnEditPaste)
    ON_COMMAND(CmdPopUpPaste, &CWView::OnEditPaste)
    ON_COMMAND(CmdSelectAll, &CWView::OnEditSelectAll)
    ON_COMMAND(CmdEditUndo, &CWView::OnEditUndo)
    ON_COMMAND(CmdEditRedo, &CWView::OnEditRedo)
    ON_COMMAND(CmdEditFind, &CWView::OnEditFind)
    ON_COMMAND(CmdEditReplace, &CWView::OnEditReplace)
    ON_COMMAND(CmdBold, &CWView::OnFormatBold)
    ON_COMMAND(CmdItalic, &CWView::OnFormatItalic)
    ON_COMMAND(CmdUnderline, &CWView::OnFormatUnderline)
    ON_COMMAND(38556, &CWView::OnFormatStrikeOut)
    ON_UPDATE_COMMAND_UI(CmdBold, &CWView::OnUpdateFormatEffect)
    ON_UPDATE_COMMAND_UI(CmdItalic, &CWView::OnUpdateFormatEffect)
    ON_UPDATE_COMMAND_UI(CmdUnderline, &CWView::OnUpdateFormatEffect)
    ON_UPDATE_COMMAND_UI(38556, &CWView::OnUpdateFormatEffect)
    ON_COMMAND_RANGE(38548, 38551, &CWView::OnFormatAlign)
    ON_UPDATE_COMMAND_UI_RANGE(38548, 38551, &CWView::OnUpdateFormatAlign)
    ON_COMMAND(38702, &CWView::OnTextColor)
    ON_COMMAND(38985, &CWView::OnTextColorAuto)
    ON_UPDATE_COMMAND_UI(38985, &CWView::OnUpdateTextColorAuto)
    ON_COMMAND(38987, &CWView::OnTextColorMore)
    ON_NOTIFY(100, 38986, &CWView::OnTextColorGallery)
    ON_NOTIFY(1224, 38986, &CWView::OnTextColorPreview)
    ON_NOTIFY(100, 39026, &CWView::OnTextColorSelector)
    ON_UPDATE_COMMAND_UI(38702, &CWView::OnUpdateTextColor)
    ON_UPDATE_COMMAND_UI(38986, &CWView::OnUpdateTextColorGallery)
    ON_UPDATE_COMMAND_UI(39026, &CWView::OnUpdateTextColorSelector)
    ON_UPDATE_COMMAND_UI(38631, &CWView::OnUpdateFontColor)
    ON_COMMAND(42041, &CWView::OnClearFormatting)
    ON_COMMAND_RANGE(38703, 38710, &CWView::OnQuickStyle)
    ON_UPDATE_COMMAND_UI_RANGE(38703, 38710, &CWView::OnUpdateQuickStyle)
    ON_COMMAND(38711, &CWView::OnCustomStyle)
    ON_UPDATE_COMMAND_UI(38711, &CWView::OnUpdateCustomStyle)
    ON_COMMAND_RANGE(38712, 38715, &CWView::OnLineSpacing)
    ON_UPDATE_COMMAND_UI_RANGE(38712, 38715, &CWView::OnUpdateLineSpacing)
    ON_COMMAND_RANGE(38742, 38746, &CWView::OnInsertTocPreset)
    ON_COMMAND(38908, &CWView::OnInsertTocDefault)
    ON_NOTIFY(2027, 42308, &CWView::OnFontSizeQuery)
    ON_NOTIFY(2028, 42308, &CWView::OnFontSizeSet)
    ON_NOTIFY(2029, 42307, &CWView::OnFontNameSet)
    ON_NOTIFY(100, 42307, &CWView::OnFontNameExecute)
    ON_NOTIFY(100, 42308, &CWView::OnFontSizeExecute)
    ON_UPDATE_COMMAND_UI(42307, &CWView::OnUpdateFontName)
    ON_UPDATE_COMMAND_UI(42308, &CWView::OnUpdateFontSize)
    ON_COMMAND_RANGE(38883, 38887, &CWView::OnChangeCase)
    ON_COMMAND(38625, &CWView::OnWordCount)
    ON_COMMAND(38613, &CWView::OnEditUndoList)
    ON_COMMAND(38602, &CWView::OnEditRedoList)
    ON_UPDATE_COMMAND_UI(38613, &CWView::OnUpdateEditUndo)
    ON_UPDATE_COMMAND_UI(38602, &CWView::OnUpdateEditRedo)
    ON_COMMAND(38543, &CWView::OnFormatFont)
    ON_COMMAND(38906, &CWView::OnFormatFont)
    ON_COMMAND(38595, &CWView::OnFormatFont)
    ON_COMMAND(38552, &CWView::OnFormatParagraph)
    ON_COMMAND(38900, &CWView::OnFormatParagraph)
    ON_COMMAND(38598, &CWView::OnFormatParagraph)
    ON_COMMAND(38716, &CWView::OnFormatParagraph)
    ON_COMMAND(38558, &CWView::OnFormatTabs)
    ON_COMMAND(38536, &CWView::OnFormatBorder)
    ON_COMMAND(38555, &CWView::OnFormatShading)
    ON_COMMAND(38541, &CWView::OnFormatColumns)
    ON_COMMAND(38554, &CWView::OnReformatSelection)
    ON_COMMAND(38557, &CWView::OnFormatStyles)
    ON_COMMAND(38901, &CWView::OnFormatStyles)
    ON_COMMAND(38508, &CWView::OnFormatStyles)
    ON_COMMAND(38655, &CWView::OnLabels)
    ON_COMMAND(38596, &CWView::OnFrameEntry)
    ON_COMMAND(38544, &CWView::OnFormatFrame)
    ON_COMMAND(38676, &CWView::OnFrameDelete)
    ON_COMMAND(38689, &CWView::OnFrameUnlink)
    ON_UPDATE_COMMAND_UI(38689, &CWView::OnUpdateFrameUnlink)
    ON_COMMAND(38872, &CWView::OnFormatPainter)
    ON_UPDATE_COMMAND_UI(38872, &CWView::OnUpdateFormatPainter)
    ON_COMMAND(38688, &CWView::OnFrameLinkMode)
    ON_UPDATE_COMMAND_UI(38688, &CWView::OnUpdateFrameLinkMode)
    ON_COMMAND(38514, &CWView::OnEditDateTimeField)
    ON_COMMAND(38520, &CWView::OnEditPageNumField)
    ON_COMMAND(38510, &CWView::OnEditCaption)
    ON_COMMAND(38518, &CWView::OnEditFootnote)
    ON_COMMAND(38511, &CWView::OnEditObject)
    ON_COMMAND(38526, &CWView::OnEditPageFX)
    ON_UPDATE_COMMAND_UI(38526, &CWView::OnUpdateEditPageFX)
    ON_COMMAND(38585, &CWView::OnInsertPageFX)
    ON_COMMAND(38663, &CWView::OnInsertHyperlink)
    ON_COMMAND(38574, &CWView::OnInsertFormField)
    ON_COMMAND(38902, &CWView::OnInsertFormField)
    ON_COMMAND(38577, &CWView::OnInsertMailMergeField)
    ON_COMMAND(38608, &CWView::OnToolsMailMerge)
    ON_COMMAND(45026, &CWView::OnToolsMailMerge)
    ON_UPDATE_COMMAND_UI(38608, &CWView::OnUpdateToolsMailMerge)
    ON_UPDATE_COMMAND_UI(45026, &CWView::OnUpdateToolsMailMerge)
    ON_COMMAND(38609, &CWView::OnMailMergeToNewDoc)
    ON_UPDATE_COMMAND_UI(38609, &CWView::OnUpdateMailMergeToNewDoc)
    ON_COMMAND(38580, &CWView::OnInsertPicture)
    ON_COMMAND(42020, &CWView::OnInsertPicture)
    ON_COMMAND(38751, &CWView::OnInsertPicture)
    ON_COMMAND(57856, &CWView::OnInsertObject)
    ON_COMMAND(42043, &CWView::OnInsertObject)
    ON_COMMAND(38597, &CWView::OnInsertObject)
    ON_COMMAND_RANGE(38573, 38573, &CWView::OnInsertClassObject)
    ON_COMMAND_RANGE(38583, 38583, &CWView::OnInsertClassObject)
    ON_COMMAND_RANGE(38626, 38626, &CWView::OnInsertClassObject)
    ON_COMMAND(38584, &CWView::OnInsertObjectFromFile)
    ON_COMMAND(38576, &CWView::OnInsertFrame)
    ON_COMMAND(38567, &CWView::OnInsertCallout)
    ON_UPDATE_COMMAND_UI_RANGE(38821, 38824, &CWView::OnUpdateParaMeasure)
    ON_NOTIFY_RANGE(100, 38821, 38824, &CWView::OnMeasureEnter) // the command bars' execute notification
    ON_NOTIFY_RANGE(4104, 38821, 38824, &CWView::OnMeasureSpin)
    ON_NOTIFY_RANGE(4105, 38821, 38824, &CWView::OnMeasureSpin)
    ON_COMMAND(38645, &CWView::OnTableInsertRowsDialog)
    ON_COMMAND(38646, &CWView::OnTableInsertColumnsDialog)
    ON_COMMAND(38860, &CWView::OnTableInsertColumnsDialog)
    ON_COMMAND_RANGE(38647, 38648, &CWView::OnTableDeleteRowsOrColumns)
    ON_COMMAND(38649, &CWView::OnTableDelete)
    ON_COMMAND_RANGE(38650, 38652, &CWView::OnTableSelect)
    ON_COMMAND(38654, &CWView::OnTableCellSize)
    ON_COMMAND(38907, &CWView::OnTableCellSize)
    ON_UPDATE_COMMAND_UI(38645, &CWView::OnUpdateTableInCell)
    ON_UPDATE_COMMAND_UI(38646, &CWView::OnUpdateTableInCell)
    ON_UPDATE_COMMAND_UI(38860, &CWView::OnUpdateTableInCell)
    ON_UPDATE_COMMAND_UI(38647, &CWView::OnUpdateTableDeleteRows)
    ON_UPDATE_COMMAND_UI(38648, &CWView::OnUpdateTableDeleteColumns)
    ON_UPDATE_COMMAND_UI_RANGE(38649, 38652, &CWView::OnUpdateTableInCell)
    ON_UPDATE_COMMAND_UI(38654, &CWView::OnUpdateTableInCell)
    ON_UPDATE_COMMAND_UI_RANGE(38851, 38852, &CWView::OnUpdateCellMeasure)
    ON_NOTIFY_RANGE(100, 38851, 38852, &CWView::OnMeasureEnter)
    ON_NOTIFY_RANGE(4104, 38851, 38852, &CWView::OnMeasureSpin)
    ON_NOTIFY_RANGE(4105, 38851, 38852, &CWView::OnMeasureSpin)
    ON_COMMAND(38658, &CWView::OnToolsGrammar)
    ON_UPDATE_COMMAND_UI(38658, &CWView::OnUpdateToolsGrammar)
    ON_COMMAND(38612, &CWView::OnToolsThesaurus)
    ON_COMMAND(38653, &CWView::OnToolsHyphenate)
    ON_UPDATE_COMMAND_UI(38653, &CWView::OnUpdateToolsHyphenate)
    ON_COMMAND(43200, &CWView::OnToolsSpellingOptions)
    ON_COMMAND(38611, &CWView::OnToolsSpelling)
    ON_COMMAND(42055, &CWView::OnToolsSpelling)
    ON_UPDATE_COMMAND_UI(38612, &CWView::OnUpdateToolsThesaurus)
    ON_COMMAND(38693, &CWView::OnTextToTable)
    ON_COMMAND(38691, &CWView::OnInsertChart)
    ON_COMMAND(57605, &CWView::OnFilePageSetup)
    ON_COMMAND(38903, &CWView::OnFilePageSetup)
    ON_COMMAND(57606, &CWView::OnFilePrintSetup)
    ON_UPDATE_COMMAND_UI(38693, &CWView::OnUpdateTextToTable)
    ON_COMMAND(38791, &CWView::OnPortrait)
    ON_COMMAND(38792, &CWView::OnLandscape)
    ON_COMMAND_RANGE(38793, 38794, &CWView::OnPaperSize)
    ON_COMMAND_RANGE(38923, 38925, &CWView::OnPaperSize)
    ON_COMMAND_RANGE(38926, 38929, &CWView::OnMarginPreset)
    ON_COMMAND_RANGE(38796, 38798, &CWView::OnColumns)
    ON_COMMAND_RANGE(39011, 39014, &CWView::OnFrameOrder)
    ON_COMMAND_RANGE(38779, 38779, &CWView::OnFrameOrder)
    ON_COMMAND_RANGE(38781, 38781, &CWView::OnFrameOrder)
    ON_COMMAND_RANGE(38801, 38801, &CWView::OnFrameOrder)
    ON_COMMAND_RANGE(38880, 38880, &CWView::OnFrameOrder)
    ON_UPDATE_COMMAND_UI_RANGE(39011, 39014, &CWView::OnUpdateFrameOrder)
    ON_UPDATE_COMMAND_UI_RANGE(38779, 38779, &CWView::OnUpdateFrameOrder)
    ON_UPDATE_COMMAND_UI_RANGE(38781, 38781, &CWView::OnUpdateFrameOrder)
    ON_UPDATE_COMMAND_UI_RANGE(38801, 38801, &CWView::OnUpdateFrameOrder)
    ON_UPDATE_COMMAND_UI_RANGE(38880, 38880, &CWView::OnUpdateFrameOrder)
    ON_COMMAND(38578, &CWView::OnInsertPageBreak)
    ON_COMMAND(38760, &CWView::OnInsertPageBreak)
    ON_COMMAND(38695, &CWView::OnInsertSectionBreak)
    ON_COMMAND(38571, &CWView::OnInsertDateTime)
    ON_COMMAND(38570, &CWView::OnInsertDateTime)
    ON_COMMAND(38582, &CWView::OnInsertTime)
    ON_COMMAND(38657, &CWView::OnShowMarks)
    ON_UPDATE_COMMAND_UI(38657, &CWView::OnUpdateShowMarks)
    ON_COMMAND(38720, &CWView::OnGrowFont)
    ON_COMMAND(38721, &CWView::OnShrinkFont)
    ON_COMMAND(38719, &CWView::OnSuperscript)
    ON_COMMAND(38718, &CWView::OnSubscript)
    ON_UPDATE_COMMAND_UI_RANGE(38718, 38719, &CWView::OnUpdateScriptPosition)
    ON_COMMAND(38622, &CWView::OnViewZoom)
    ON_COMMAND(38904, &CWView::OnViewZoom)
    ON_COMMAND(CmdZoomIn, &CWView::OnZoomIn)
    ON_COMMAND(CmdZoomOut, &CWView::OnZoomOut)
    ON_UPDATE_COMMAND_UI(CmdZoomIn, &CWView::OnUpdateZoomIn)
    ON_UPDATE_COMMAND_UI(CmdZoomOut, &CWView::OnUpdateZoomOut)
    // Tables and lists.
    ON_COMMAND(38995, &CWView::OnTableProperties)
    ON_COMMAND(38898, &CWView::OnTableProperties)
    ON_COMMAND(38905, &CWView::OnTableProperties)
    ON_UPDATE_COMMAND_UI(38995, &CWView::OnUpdateTableCommand)
    ON_UPDATE_COMMAND_UI(38898, &CWView::OnUpdateTableCommand)
    ON_UPDATE_COMMAND_UI(38694, &CWView::OnUpdateTableCommand)
    ON_COMMAND(38694, &CWView::OnTableToText)
    ON_COMMAND(38553, &CWView::OnFormatPromote)
    ON_COMMAND(38600, &CWView::OnFormatPromote)
    ON_COMMAND(38542, &CWView::OnFormatDemote)
    ON_COMMAND(38594, &CWView::OnFormatDemote)
    ON_COMMAND(38538, &CWView::OnFormatBullets)
    ON_COMMAND(38546, &CWView::OnFormatNumbering)
    ON_COMMAND(38601, &CWView::OnListRestart)
    ON_COMMAND_RANGE(38537, 38537, &CWView::OnBulletsNumberingCommand)
    ON_COMMAND_RANGE(39046, 39046, &CWView::OnBulletsNumberingCommand)
    ON_COMMAND_RANGE(39048, 39048, &CWView::OnBulletsNumberingCommand)
    ON_UPDATE_COMMAND_UI(38538, &CWView::OnUpdateListToggle)
    ON_UPDATE_COMMAND_UI(38546, &CWView::OnUpdateListToggle)
    ON_UPDATE_COMMAND_UI(38600, &CWView::OnUpdateListLevel)
    ON_UPDATE_COMMAND_UI(38594, &CWView::OnUpdateListLevel)
    ON_UPDATE_COMMAND_UI(38601, &CWView::OnUpdateListLevel)
    ON_COMMAND_RANGE(38972, 38972, &CWView::OnViewColourDefault)
    ON_COMMAND_RANGE(38974, 38974, &CWView::OnViewColourDefault)
    ON_COMMAND_RANGE(38976, 38976, &CWView::OnViewColourDefault)
    ON_COMMAND_RANGE(38982, 38984, &CWView::OnViewColourMore)
    ON_UPDATE_COMMAND_UI(38972, &CWView::OnUpdateViewColourDefault)
    ON_UPDATE_COMMAND_UI(38974, &CWView::OnUpdateViewColourDefault)
    ON_UPDATE_COMMAND_UI(38976, &CWView::OnUpdateViewColourDefault)
    ON_NOTIFY_RANGE(100, 38973, 38973, &CWView::OnViewColourGallery)
    ON_NOTIFY_RANGE(100, 38975, 38975, &CWView::OnViewColourGallery)
    ON_NOTIFY_RANGE(100, 38977, 38977, &CWView::OnViewColourGallery)
    ON_NOTIFY_RANGE(1224, 38973, 38973, &CWView::OnViewColourPreview)
    ON_NOTIFY_RANGE(1224, 38975, 38975, &CWView::OnViewColourPreview)
    ON_NOTIFY_RANGE(1224, 38977, 38977, &CWView::OnViewColourPreview)
    ON_NOTIFY_RANGE(1224, 38979, 38979, &CWView::OnViewColourPreview)
    ON_UPDATE_COMMAND_UI(38973, &CWView::OnUpdateViewColourGallery)
    ON_UPDATE_COMMAND_UI(38975, &CWView::OnUpdateViewColourGallery)
    ON_UPDATE_COMMAND_UI(38977, &CWView::OnUpdateViewColourGallery)
    ON_COMMAND(38978, &CWView::OnPageBackgroundNone)
    ON_UPDATE_COMMAND_UI(38978, &CWView::OnUpdatePageBackgroundNone)
    ON_NOTIFY(100, 38979, &CWView::OnPageBackgroundGallery)
    ON_UPDATE_COMMAND_UI(38979, &CWView::OnUpdatePageBackgroundGallery)
    ON_COMMAND(38980, &CWView::OnPageBackgroundMore)
    ON_COMMAND(38547, &CWView::OnPageBackgroundDialog)
    ON_COMMAND(38981, &CWView::OnPageBackgroundDialog)
    ON_COMMAND_RANGE(38834, 38836, &CWView::OnZoomPreset)
    ON_UPDATE_COMMAND_UI_RANGE(38834, 38836, &CWView::OnUpdateZoomPreset)
    ON_COMMAND(38629, &CWView::OnBorders)
    ON_COMMAND_RANGE(38500, 38505, &CWView::OnBorderSides)
    ON_COMMAND_RANGE(38931, 38939, &CWView::OnBorderLine)
    ON_COMMAND(38940, &CWView::OnBorderNone)
    ON_COMMAND(38639, &CWView::OnTableInsert)
    ON_UPDATE_COMMAND_UI(38639, &CWView::OnUpdateTableInsert)
    ON_COMMAND(38641, &CWView::OnTableMergeCells)
    ON_UPDATE_COMMAND_UI(38641, &CWView::OnUpdateTableMergeCells)
    ON_COMMAND(38642, &CWView::OnTableSplitCell)
    ON_UPDATE_COMMAND_UI(38642, &CWView::OnUpdateTableSplitCell)
    ON_COMMAND(38643, &CWView::OnTableSplit)
    ON_UPDATE_COMMAND_UI(38643, &CWView::OnUpdateTableSplit)
    ON_COMMAND(38644, &CWView::OnTableJoinNext)
    ON_UPDATE_COMMAND_UI(38644, &CWView::OnUpdateTableJoinNext)
    ON_UPDATE_COMMAND_UI(38686, &CWView::OnUpdateTableContextInsert)
    ON_UPDATE_COMMAND_UI(38687, &CWView::OnUpdateTableContextDelete)
    ON_COMMAND_RANGE(38856, 38857, &CWView::OnTableInsertRows)
    ON_COMMAND_RANGE(38858, 38859, &CWView::OnTableInsertColumns)
    ON_COMMAND(38989, &CWView::OnTableInsertCustom)
    ON_COMMAND_RANGE(38853, 38854, &CWView::OnTableDistribute)
    ON_UPDATE_COMMAND_UI_RANGE(38853, 38854, &CWView::OnUpdateTableRowColumn)
    ON_UPDATE_COMMAND_UI_RANGE(38856, 38859, &CWView::OnUpdateTableRowColumn)
    ON_UPDATE_COMMAND_UI(38847, &CWView::OnUpdateTableRowColumn)
    ON_UPDATE_COMMAND_UI(38989, &CWView::OnUpdateTableRowColumn)
    ON_NOTIFY(100, 38970, &CWView::OnCellHeightType) // the command bars' execute notification
    ON_UPDATE_COMMAND_UI(38970, &CWView::OnUpdateCellHeightType)
    ON_COMMAND(38617, &CWView::OnViewHeader)
    ON_COMMAND(38560, &CWView::OnViewHeader)
    ON_COMMAND(38752, &CWView::OnViewHeader)
    ON_COMMAND(38615, &CWView::OnViewFooter)
    ON_COMMAND(38534, &CWView::OnViewFooter)
    ON_COMMAND(38753, &CWView::OnViewFooter)
    ON_COMMAND(38614, &CWView::OnCloseHeaderFooter)
    ON_UPDATE_COMMAND_UI(38617, &CWView::OnUpdateHeaderFooter)
    ON_UPDATE_COMMAND_UI(38560, &CWView::OnUpdateHeaderFooter)
    ON_UPDATE_COMMAND_UI(38752, &CWView::OnUpdateHeaderFooter)
    ON_UPDATE_COMMAND_UI(38615, &CWView::OnUpdateHeaderFooter)
    ON_UPDATE_COMMAND_UI(38534, &CWView::OnUpdateHeaderFooter)
    ON_UPDATE_COMMAND_UI(38753, &CWView::OnUpdateHeaderFooter)
    ON_UPDATE_COMMAND_UI(38614, &CWView::OnUpdateHeaderFooter)
    ON_COMMAND(38579, &CWView::OnInsertPageNumber)
    ON_COMMAND(38572, &CWView::OnInsertDocTitle)
    ON_COMMAND(38581, &CWView::OnInsertSymbol)
    ON_COMMAND(38690, &CWView::OnInsertTOC)
    ON_COMMAND(38747, &CWView::OnInsertTOC)
    ON_COMMAND(38692, &CWView::OnInsertIndexEntry)
    ON_COMMAND(38575, &CWView::OnInsertFootnote)
    ON_UPDATE_COMMAND_UI(38575, &CWView::OnUpdateInsertFootnote)
    ON_COMMAND(38568, &CWView::OnInsertCaption)
    ON_COMMAND(38539, &CWView::OnFormatCaption)
    ON_COMMAND(38569, &CWView::OnInsertColumnBlock)
    ON_COMMAND(38988, &CWView::OnInsertOptionalHyphen)
    ON_COMMAND(38675, &CWView::OnEnvelopes)
    ON_COMMAND(38522, &CWView::OnEditPasteLink)
    ON_UPDATE_COMMAND_UI(38522, &CWView::OnUpdateEditPaste)
    ON_COMMAND(38515, &CWView::OnEditDelete)
    ON_UPDATE_COMMAND_UI(38515, &CWView::OnUpdateEditDelete)
    ON_COMMAND(38517, &CWView::OnEditFindNext)
    ON_UPDATE_COMMAND_UI(38517, &CWView::OnUpdateEditFindNext)
    ON_COMMAND(38909, &CWView::OnBorderColor)
    ON_NOTIFY(100, 38724, &CWView::OnBorderColorPicked)
    ON_COMMAND(38795, &CWView::OnMorePaperSizes)
    ON_COMMAND(39037, &CWView::OnMorePaperSizes)
    ON_COMMAND(38540, &CWView::OnFormatChangeCase)
    ON_COMMAND(38591, &CWView::OnFormatChangeCase)
    ON_COMMAND(38561, &CWView::OnHeaderFooterOptions)
    ON_COMMAND(39051, &CWView::OnHeaderFooterOptions)
    ON_UPDATE_COMMAND_UI(38791, &CWView::OnUpdatePageLayout)
    ON_UPDATE_COMMAND_UI(38792, &CWView::OnUpdatePageLayout)
    ON_UPDATE_COMMAND_UI_RANGE(38793, 38795, &CWView::OnUpdatePageLayout)
    ON_UPDATE_COMMAND_UI_RANGE(38923, 38929, &CWView::OnUpdatePageLayout)
    ON_UPDATE_COMMAND_UI(57605, &CWView::OnUpdatePageLayout)
    ON_COMMAND(57609, &CWView::OnPrintPreviewKey)
    ON_COMMAND(38519, &CWView::OnEditGoto)
    ON_COMMAND(38910, &CWView::OnShadeColor)
    ON_COMMAND(38911, &CWView::OnShadeColor)
    ON_UPDATE_COMMAND_UI(38544, &CWView::OnUpdateFormatFrame)
    ON_COMMAND(42389, &CWView::OnZoomSlider)
    ON_COMMAND(9948, &CWView::OnEnabledOnly)
    ON_COMMAND(38627, &CWView::OnEnabledOnly)
    ON_COMMAND(38630, &CWView::OnEnabledOnly)
    ON_COMMAND(38634, &CWView::OnEnabledOnly)
    ON_COMMAND(38635, &CWView::OnEnabledOnly)
    ON_COMMAND(38696, &CWView::OnEnabledOnly)
    ON_COMMAND(38698, &CWView::OnEnabledOnly)
    ON_COMMAND(38699, &CWView::OnEnabledOnly)
    ON_COMMAND(38723, &CWView::OnEnabledOnly)
    ON_COMMAND(38731, &CWView::OnEnabledOnly)
    ON_COMMAND(38523, &CWView::OnEditPasteSpecial)
    ON_NOTIFY(2258, 42389, &CWView::OnZoomSliderNotify)
END_MESSAGE_MAP()

LRESULT CWView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The drawing layer sees each message first, then the input method, then the framework.
    // Whichever of the first two takes a message also supplies its result, and the handlers of the
    // message map do not run for it.
    LRESULT result = 0;
    if (RouteToDrawingLayer(message, wParam, lParam, &result))
        return result;
    if (m_pIME && m_pIME->Dispatch(message, wParam, lParam, &result))
        return result;
    // A wheel turn relayed by a window without wheel messages ("MSH_WHEELSUPPORT_MSG", the delta
    // in wParam) goes to the focus window and its parents as WM_MOUSEWHEEL.
    if (message == qvctrls::WheelSupportMessage())
        return qvctrls::RelayWheelSupport(m_hWnd, wParam, lParam);
    return CQVScrollView::WindowProc(message, wParam, lParam);
}

CWView::~CWView()
{
    if (g_lastActivated == this)
        g_lastActivated = nullptr;
    // The frame keeps no view that is gone.
    if (CWCustomFrameData* data = GetCustomFrameData(); data && data->GetActiveView() == this)
        data->SetActiveView(nullptr);
    ReleaseSpellProvider();
}

// Tells the frame's shared data which view its panes follow. Creation, focus and each painting of
// the screen call it, so a view that shows itself without being activated is followed too.
void CWView::MakeFrameCurrentView()
{
    if (CWCustomFrameData* data = GetCustomFrameData())
        data->SetActiveView(this);
    else
        CWCustomFrameData::LastZoomText() = u"GGG";
}

// Null while no document is attached or when it is of another class; callers have to test it.
CWDocument* CWView::GetWDocument() const { return dynamic_cast<CWDocument*>(m_pDocument); }

int CWView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CQVScrollView::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_pTool = std::make_unique<CWTool>(this);
    m_pDoc = GetWDocument();
    MakeFrameCurrentView();
    // The screen's resolution is the normal value of these members. OnPrepareDC puts a printer's
    // in their place while it prepares a DC for paper and brings the former values back before it
    // returns.
    if (HDC screen = ::GetDC(nullptr)) {
        m_nDpiX = GetDeviceCaps(screen, LOGPIXELSX);
        m_nDpiY = GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
    }
    g_lastActivated = this;
    TakeLastZoom();
    m_dropTarget.Register(this);
    m_pIME = std::make_unique<CWIMMgr>(this);
    CreateSpellProvider();
    return SetUpDrawingLayer();
}

CWView* CWView::GetLastActivatedView() { return g_lastActivated; }

void CWView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    if (auto* main = dynamic_cast<CWMainFrame*>(AfxGetMainWnd())) {
        // The main frame answers with itself when no child window is active, so the flag is 1 only
        // while a document window is.
        main->m_bPanesEnabled = main->GetActiveFrame() != main ? 1 : 0;
        if (main->m_nPendingZoom >= 0)
            main->UpdateZoomDisplay(main->m_nPendingZoom);
    }
    // The keyboard's language may have changed while another window had it.
    const WORD lang = LOWORD(reinterpret_cast<ULONG_PTR>(::GetKeyboardLayout(0)));
    const UINT codePage = ScriptFontSwitcher::AnsiCodePageOfLanguage(lang);
    CHARSETINFO info{};
    // With TCI_SRCCODEPAGE the first argument is the code page's number dressed as a pointer, not
    // an address, hence the cast. Code page 1251, for example, yields the Russian character set,
    // 204. An unknown code page fails and leaves the input character set as it was.
    if (::TranslateCharsetInfo(reinterpret_cast<DWORD*>(uintptr_t(codePage)), &info, TCI_SRCCODEPAGE))
        OnInputLangChange(int(info.ciCharset), nullptr);
    // The ribbon's contextual tabs belong to the view that becomes active, not to the last one.
    if (bActivate && pActivateView == this)
        ShowContextualTabs();
    // A view whose own window is the active window is done here. The test for a window comes
    // first, since GetActiveWindow may answer null and a view without a window would then match
    // it.
    if (pActivateView && pActivateView->m_hWnd && pActivateView->m_hWnd == ::GetActiveWindow())
        return;
    CQVScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
    // Null when the view that becomes active is of another class or there is none. The frame's
    // data then names no view, while g_lastActivated keeps the last one for commands that still
    // need a view.
    auto* activated = dynamic_cast<CWView*>(pActivateView);
    if (CWCustomFrameData* data = GetCustomFrameData()) {
        data->SetActiveView(activated);
        // The type pane names the document shown, not the one opened last.
        if (bActivate && activated && activated->m_pDoc)
            data->SetDocumentTypePane(activated->m_pDoc->typeCode);
    } else
        CWCustomFrameData::LastZoomText() = u"GGG";
    if (activated)
        g_lastActivated = activated;
    UpdateScrollSizes();
    if (bActivate) {
        if (HasVisibleSplitPane() || HasVisibleVSplitPane())
            UpdateRulers();
        UpdateCaret(FALSE);
    }
}

// Gives the text's pending format the character set of the keyboard's new language. The
// application remembers the character set, so a change between two layouts that share one does
// nothing. Each path answers 1, whether or not anything changed.
int CWView::OnInputLangChange(int charset, HKL locale)
{
    auto* app = dynamic_cast<CWApp*>(AfxGetApp());
    CTextBody* body = m_pDoc ? m_pDoc->GetActiveBody() : nullptr;
    if (!app || charset == app->m_nInputCharset)
        return 1;
    app->m_nInputCharset = charset;
    if (!body)
        return 1;
    // Without a selection the format is read from the word around the caret, so what is typed next
    // keeps the look of its surroundings and only the character set differs.
    int start = body->selStart, end = body->selEnd;
    if (start == end)
        body->GetWordBounds(body->caretPos, start, end);
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle format;
    body->GetRangeFontStyle(start, end, style, named, format);
    format.SetCharSet(BYTE(charset));
    body->SetPendingFontStyle(format, TRUE);
    if (body->scriptRules)
        body->scriptRules->SetInputLanguageAndApply(INT(LOWORD(reinterpret_cast<ULONG_PTR>(locale))), BYTE(charset));
    return 1;
}

LRESULT CWView::OnInputLangChangeMessage(WPARAM wParam, LPARAM lParam)
{
    return OnInputLangChange(int(wParam), reinterpret_cast<HKL>(lParam));
}

void CWView::OnSetFocus(CWnd* pOldWnd)
{
    CQVScrollView::OnSetFocus(pOldWnd);
    MakeFrameCurrentView();
    // An object being edited in place with its own window keeps the typing.
    if (auto* item = m_pDoc ? dynamic_cast<COleClientItem*>(m_pDoc->GetInPlaceActiveItem(this)) : nullptr;
        item && item->GetItemState() == COleClientItem::activeUIState)
        if (CWnd* window = item->GetInPlaceWindow(); window && window->GetSafeHwnd()) {
            window->SetFocus();
            return;
        }
    UpdateCaret(TRUE);
}

void CWView::RepositionInPlaceItem()
{
    if (auto* item = m_pDoc ? dynamic_cast<COleClientItem*>(m_pDoc->GetInPlaceActiveItem(this)) : nullptr)
        item->SetItemRects();
}

// One caret serves all windows of a thread, so a view gives it up with the focus. OnSetFocus
// brings it back through UpdateCaret.
void CWView::OnKillFocus(CWnd* pNewWnd)
{
    ::DestroyCaret();
    CQVScrollView::OnKillFocus(pNewWnd);
}

// A minimised window reports a size of 0 and skips the zoom, which has no area to work with then.
// The rectangles of an object edited in place are set in either case, since they depend on where
// the view lies.
void CWView::OnSize(UINT nType, int cx, int cy)
{
    CQVScrollView::OnSize(nType, cx, cy);
    if (m_pDoc && cx > 0 && cy > 0)
        ApplyZoom(FALSE);
    RepositionInPlaceItem();
}

// TRUE tells Windows that the background is done. OnDraw paints the pages and then the workspace
// around them, so erasing first would only add flicker.
BOOL CWView::OnEraseBkgnd(CDC*) { return TRUE; }

// Leaves one entry more than there are pages: the top of each page and, last, the top a further
// page would have. With a gap of 50 and two pages 2970 high the entries are 50, 3070 and 6090.
// OnDraw compares the size with the page count plus one to see whether the list still fits, so the
// extra entry has to stay.
void CWView::RebuildPageTops()
{
    // Each page's top in the document plane: a gap above every page.
    m_pageTops.assign(1, m_nPageGap);
    for (int page = 0; m_pDoc && page < m_nPageCount; ++page)
        m_pageTops.push_back(m_pageTops.back() + PageFormat(PageFormatOfPage(*m_pDoc, page)).Height() + m_nPageGap);
}

// The count comes first, because the loop over the page tops runs up to it; the scroll sizes and
// the drawing layer follow once both are current. A document without a main body counts as having
// no pages.
void CWView::RefreshPages()
{
    m_nPageCount = m_pDoc && m_pDoc->GetMainBody() ? m_pDoc->GetPageCount() : 0;
    RebuildPageTops();
    UpdateScrollSizes();
    DrawingPagesChanged();
}

void CWView::StartAtDocumentStart()
{
    CTextBody* main = m_pDoc ? m_pDoc->GetMainBody() : nullptr;
    // A caret that already stands in another body, a header for instance, is left where it is.
    if (!main || (m_pDoc->GetActiveBody() && m_pDoc->GetActiveBody() != main))
        return;
    // A reader's inserts carry the caret past each object put at it: after a document's
    // opening table the caret stood on the page where that table ends, and the view opened there.
    const INT recording = m_pDoc->recordUndo;
    // Undo recording is off while the caret is placed, so that opening a document leaves no step
    // to undo. The former value comes back rather than a fixed one, as recording may have been off
    // already.
    m_pDoc->recordUndo = 0;
    main->SetSelection(0, 0);
    main->SetCaret(0);
    m_pDoc->recordUndo = recording;
}

// Lays the text out before the pages are counted and counts them before the framework's own
// initial update. The rulers and the zoom come after that, since adding the rulers lays the frame
// out again and changes the room the view has. The caret is placed last, at the final scale and
// scroll position.
void CWView::OnInitialUpdate()
{
    if (m_pDoc == nullptr)
        m_pDoc = GetWDocument();
    if (m_pDoc && m_pDoc->GetMainBody())
        m_pDoc->LayoutAllBodies();
    // A background the document read before it had a view.
    if (m_pDoc && m_pDoc->TakePageBackground(m_pageBackground))
        OnPageBackgroundLoaded();
    // The template marks an embedding only after the window exists.
    if (m_pDoc && m_pDoc->IsEmbedded())
        TakeLastZoom();
    RefreshPages();
    CQVScrollView::OnInitialUpdate();
    // The first view of a new document starts a new search, at the document's start.
    bool first = false;
    if (m_pDoc) {
        POSITION pos = m_pDoc->GetFirstViewPosition();
        m_pDoc->GetNextView(pos);
        // GetNextView moves the position on and leaves null after the last view. Null after a
        // single step therefore means that this is the document's only view; a second window on
        // the same document keeps its caret and the running search.
        first = pos == nullptr;
        if (first) {
            ResetFrameSearch();
            StartAtDocumentStart();
        }
    }
    // The frame's rulers, made once with the first view of the frame.
    if (CFrameWnd* frame = GetParentFrame(); frame && !GetHRuler()) {
        // A ruler that gets no window is deleted here, as no window exists that could take care of
        // it. The view goes on without it.
        auto* vertical = new CWVRulerBar;
        if (!vertical->Create(frame, WS_CHILD | WS_VISIBLE | CBRS_LEFT, CWVRulerBar::Id))
            delete vertical;
        auto* horizontal = new CWHRulerBar;
        if (!horizontal->Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, CWHRulerBar::Id))
            delete horizontal;
        frame->RecalcLayout();
    }
    ApplyZoom(FALSE);
    // The frame is not laid out yet: the view's client may be a sliver, which a caret a few
    // lines down already leaves, and the scroll kept to it hid the first page's top.
    if (first)
        ScrollToDevicePosition(CPoint(0, 0));
    UpdateCaret(TRUE);
}

void CWView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // Hint 1 carries only a zoom text. It changes the scale and not the pages, so the page count
    // and the layout are left alone.
    if (lHint == 1) {
        if (const auto* zoom = dynamic_cast<const CWZoomTextHint*>(pHint))
            SetZoomByName(zoom->m_text);
        return;
    }
    // While refreshes are held only the wish for one is noted. Whoever lowers the count has to
    // look at viewUpdateWanted, or the views keep showing the old pages.
    if (m_pDoc && m_pDoc->viewRefreshHeld > 0) {
        m_pDoc->viewUpdateWanted = 1;
        return;
    }
    RefreshPages();
    CQVScrollView::OnUpdate(pSender, lHint, pHint);
}

namespace {

// Finds the section through the first character of the page's first line. A page without lines is
// looked up at position 0, and a search that finds nothing counts as the first section, so the
// result can be used as an index.
int SectionOfPage(CWDocument& doc, int page)
{
    CTextBody* main = doc.GetMainBody();
    int first = 0, end = 0, pos = 0;
    if (main && main->GetFrameLines(page, first, end) && first < main->lines.GetCount())
        pos = main->lines[first].start;
    return std::max(0, doc.FindSectionAt(pos));
}

} // namespace

// The view's layers inside a page: the column lines over each of the page's own frames and, on
// the screen, the paper again under each frame anchored in the main text, which so hides what
// lies beneath it.
class CWView::PageLayers final : public CPagePaintHooks {
public:
    PageLayers(CWView& view, bool screen) : m_view(view), m_screen(screen) {}
    ~PageLayers() override;
    void AfterPageFrame(HDC dc, int page) override { m_view.DrawColumnLines(dc, page); }
    void ClearUnderFrame(HDC dc, int page, CFrame& frame) override
    {
        if (m_screen)
            m_view.ClearUnderFrame(dc, page, frame);
    }

private:
    CWView& m_view;
    bool m_screen;
};

CWView::PageLayers::~PageLayers() = default;

const PageFormat& CWView::PageFormatOfPage(CWDocument& doc, int page)
{
    return doc.GetSection(SectionOfPage(doc, page)).Effective();
}

// Paints for the window and also for a container that wants a picture of the embedded document;
// the flag screen tells the two apart. Each page gets its paper, its text and its selection, then
// come the drawing layer, the workspace in whatever is left, and the object trackers. The
// workspace comes so late because the area each page covers is known only after its paper was
// painted.
void CWView::OnDraw(CDC* pDC)
{
    // No repaint of the screen while this view prints.
    if (m_nPrinting != 0 && !pDC->IsPrinting())
        return;
    if (!m_pDoc || !m_pDoc->GetMainBody())
        return;
    // The pages as the text is laid out now, even before the view was told.
    if (const int pages = m_pDoc->GetPageCount(); pages != m_nPageCount || m_pageTops.size() != size_t(pages) + 1) {
        m_nPageCount = pages;
        RebuildPageTops();
    }
    RECT clip{};
    GetClipBox(pDC->GetSafeHdc(), &clip);
    // GetClipBox gives four zeros when nothing of the window needs painting.
    if (clip.left == 0 && clip.top == 0 && clip.right == 0 && clip.bottom == 0)
        return;
    // The screen's decorations (workspace, marks, selection, greying) neither on paper nor in a
    // container's picture.
    const bool container = CWServerItem::IsDrawingForContainer() != FALSE;
    const bool screen = !pDC->IsPrinting() && !container;
    // The view being painted is the one the frame's panes and commands without an active
    // window follow.
    if (screen) {
        MakeFrameCurrentView();
        g_lastActivated = this;
    }
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    CRect logicalClient = client;
    pDC->DPtoLP(&logicalClient);
    // The vertical part comes from the position in the document and not from the scroll bar, whose
    // range may be scaled for long documents. Taking the bar's value would shift patterns against
    // the text.
    const CPoint scroll(GetDeviceScrollPosition().x, ToDevice(m_nScrollY, FALSE));
    // The drawing layer is told of the pass for the window and for a container's picture alike,
    // but not for a printer's DC. Each begun pass is ended below, before the layer itself is
    // painted.
    const bool drawingPass = !pDC->IsPrinting();
    if (drawingPass)
        BeginDrawingPass();

    // On the screen all layers go to one bitmap of the client's size, copied once: no flicker.
    CDC memory;
    CBitmap bitmap;
    CBitmap* oldBitmap = nullptr;
    CDC* draw = pDC;
    if (screen && m_bScreenLayout && !client.IsRectEmpty() && memory.CreateCompatibleDC(pDC) &&
        bitmap.CreateCompatibleBitmap(pDC, client.Width(), client.Height())) {
        // From here the drawing goes to the bitmap. OnPrepareDC gives the memory DC the same
        // scrolled origin as the window's, so the code below need not know which of the two it
        // paints on. When the DC or the bitmap cannot be made, the window is painted directly.
        oldBitmap = memory.SelectObject(&bitmap);
        m_pPaintBitmap = &bitmap;
        OnPrepareDC(&memory);
        IntersectClipRect(memory.GetSafeHdc(), clip.left, clip.top, clip.right, clip.bottom);
        draw = &memory;
    }
    const HDC dc = draw->GetSafeHdc();
    // Pattern brushes stay fixed to the document while it scrolls.
    auto mod8 = [](int v) { return ((v % 8) + 8) % 8; };
    // A pattern brush repeats after 8 pixels, so only the scroll position modulo 8 counts. C++
    // keeps the sign in a remainder, and mod8 turns it into 0 to 7: -3 becomes 5. A scroll of 10
    // puts the origin at 7 - 2 = 5. Without this the patterns of freshly scrolled strips would not
    // meet those already on the screen.
    SetBrushOrgEx(dc, 7 - mod8(scroll.x), 7 - mod8(scroll.y), nullptr);

    const int k = ZoomScale();
    const int outerSaved = SaveDC(dc);
    std::vector<RECT> painted;
    for (int page = 0; page < m_nPageCount; ++page) {
        // On the screen only the pages in the window; of those, the ones the clip reaches.
        if (screen && m_hWnd && !IsPageVisible(page))
            continue;
        PageFormat f = PageFormatOfPage(*m_pDoc, page);
        // The page's corners in unscrolled pixels; pages outside the clip are skipped.
        int left = 0, top = GetPageOffset(page), right = f.Width(), bottom = top + f.Height();
        // Unscrolled pixels: the scroll position sits in the DC's viewport origin. The clip box is
        // in the same coordinates, which is why the two can be compared directly.
        const POINT origin{ToDevice(m_nPageLeft + left, TRUE), ToDevice(top, FALSE)};
        const RECT paper{origin.x, origin.y, ToDevice(m_nPageLeft + right, TRUE), ToDevice(bottom, FALSE)};
        if (paper.bottom < clip.top || paper.top > clip.bottom)
            continue;
        // Kept for later: the paper together with its outline and shadow, which the workspace must
        // not paint over.
        const RECT covered = PaintPaper(dc, paper, top, f.Width(), f.Height(), screen);
        const int saved = SaveDC(dc);
        POINT viewport{};
        GetViewportOrgEx(dc, &viewport);
        // Document units with y growing upward, as the pages draw themselves.
        SetMapMode(dc, MM_ANISOTROPIC);
        // One document unit becomes DeviceScale / k pixels. The negative vertical extent turns y
        // around, so a point 100 below the page's top has the logical y -100.
        SetWindowExtEx(dc, k, k, nullptr);
        SetViewportExtEx(dc, DeviceScale(TRUE), -DeviceScale(FALSE), nullptr);
        SetViewportOrgEx(dc, viewport.x + origin.x, viewport.y + origin.y, nullptr);
        // The part of the page to repaint, in page units: a pixel more on each side for the
        // rounding.
        const RECT repaint{FromDevice(clip.left - 1 - origin.x, TRUE), FromDevice(clip.top - 1 - origin.y, FALSE),
                           FromDevice(clip.right + 1 - origin.x, TRUE), FromDevice(clip.bottom + 1 - origin.y, FALSE)};
        PageLayers layers(*this, screen);
        // The pages' text draws for this view: its zoom, its composition, its screen.
        m_pDoc->DrawPage(dc, page, &layers, this, screen ? &repaint : nullptr);
        if (screen)
            PaintSelection(dc, page);
        RestoreDC(dc, saved);
        if (drawingPass)
            ReportDrawingAreas(page);
        painted.push_back(covered);
    }
    if (drawingPass) {
        EndDrawingPass();
        PaintDrawingLayer(dc);
    }
    // The workspace fills what no page covers.
    if (screen) {
        // With the pages cut out of the clip, the fill below reaches only the space between and
        // around them.
        for (const RECT& r : painted)
            ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
        // The mask drops the top byte, which GDI would read as a palette flag and not as part of
        // the colour.
        HBRUSH workspace = CreateSolidBrush(CWOptions::Get().m_colours[1] & 0xFFFFFF);
        FillRect(dc, &logicalClient, workspace);
        DeleteObject(workspace);
    }
    // Also lifts the exclusions made for the workspace, so the trackers can be drawn over pages
    // and workspace alike.
    RestoreDC(dc, outerSaved);
    if (screen)
        PaintObjectTrackers(draw);
    if (draw == &memory) {
        // Both origins go back to 0 so that (0, 0) names the bitmap's own corner in the copy. The
        // target DC is still scrolled, which is why it takes the client area in logical
        // coordinates.
        memory.SetWindowOrg(0, 0);
        memory.SetViewportOrg(0, 0);
        pDC->BitBlt(logicalClient.left, logicalClient.top, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
        // GDI does not delete a bitmap that is selected into a DC, so the old one goes back first.
        // The member is cleared before the bitmap it points to disappears.
        memory.SelectObject(oldBitmap);
        m_pPaintBitmap = nullptr;
        bitmap.DeleteObject();
        memory.DeleteDC();
    }
    // The caret follows what was painted, unless an object is being edited in place.
    if (!container && !(m_pDoc->GetInPlaceActiveItem(this)))
        UpdateCaret(FALSE);
}

// Paints what lies beneath a page's text and answers the area that was covered: the bare paper for
// a printer or a container, the paper with outline and shadow on the screen. OnDraw uses it for
// whole pages and ClearUnderFrame for the piece under one frame.
RECT CWView::PaintPaper(HDC dc, const RECT& paper, int top, int width, int height, bool screen)
{
    // The page colour of the options on the screen; white paper on a printer.
    HBRUSH paperBrush = !screen ? nullptr : CreateSolidBrush(CWOptions::Get().m_colours[0] & 0xFFFFFF);
    FillRect(dc, &paper, paperBrush ? paperBrush : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (paperBrush)
        DeleteObject(paperBrush);
    if (!screen)
        return paper;
    // The background reaches one pixel beyond the paper on each side, which the outline drawn
    // after it covers. So no gap shows between the two when the scale rounds.
    RECT around = paper;
    InflateRect(&around, 1, 1);
    DrawPageBackground(dc, around, DeviceScale(TRUE), ZoomScale());
    return DrawPageFrame(dc, paper, top, width, height);
}

// Paints the page's paper once more, clipped to the frame, so that text and frames already drawn
// beneath it disappear. The whole paper is painted and not just a box, because the page background
// then falls exactly where it lies on the rest of the page.
void CWView::ClearUnderFrame(HDC dc, int page, CFrame& frame)
{
    if (!m_pDoc)
        return;
    const int saved = SaveDC(dc);
    // The frame's and the page's corners in device pixels, through the page's own mapping.
    SetWindowOrgEx(dc, 0, 0, nullptr);
    RECT r{};
    frame.GetPageRect(page, r, FALSE);
    // Two opposite corners of the frame, with y negated for the upward mapping, and the page's own
    // corner as the third point. One conversion takes all three to device pixels under the same
    // mapping.
    POINT p[3] = {{r.left, -r.top}, {r.right, -r.bottom}, {0, 0}};
    LPtoDP(dc, p, 3);
    // The mapping turns y around, so which corner ends up on top is settled only after the
    // conversion.
    RECT box{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y)};
    // A frame whose tracker shows is cleared out to the tracker's handles.
    const int grow = frame.trackerShown && m_pDoc->GetActiveBody() == frame.contentBody ? 8 : 1;
    InflateRect(&box, grow, grow);
    PageFormat f = PageFormatOfPage(*m_pDoc, page);
    const int top = GetPageOffset(page);
    const RECT paper{ToDevice(m_nPageLeft, TRUE), ToDevice(top, FALSE), ToDevice(m_nPageLeft + f.Width(), TRUE),
                     ToDevice(top + f.Height(), FALSE)};
    // Back in the view's unscrolled pixels, with the page's corner where the page's mapping
    // puts it.
    const POINT shift{p[2].x - paper.left, p[2].y - paper.top};
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, shift.x, shift.y, nullptr);
    IntersectClipRect(dc, box.left - shift.x, box.top - shift.y, box.right - shift.x, box.bottom - shift.y);
    PaintPaper(dc, paper, top, f.Width(), f.Height(), true);
    RestoreDC(dc, saved);
}

RECT CWView::DrawPageFrame(HDC dc, const RECT& paper, int top, int width, int height)
{
    // A drop shadow 0.8 mm wide right of and below the page, the corners it leaves in the
    // workspace colour, and a one-pixel outline around the paper.
    const int right = ToDevice(m_nPageLeft + width + ShadowWidth, TRUE);
    const int bottom = ToDevice(top + height + ShadowWidth, FALSE);
    const int shadowLeft = ToDevice(m_nPageLeft + ShadowWidth, TRUE), shadowTop = ToDevice(top + ShadowWidth, FALSE);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT rightStrip{paper.right, shadowTop, right, bottom}, belowStrip{shadowLeft, paper.bottom, paper.right, bottom};
    FillRect(dc, &rightStrip, black);
    FillRect(dc, &belowStrip, black);
    HBRUSH gap = CreateSolidBrush(CWOptions::Get().m_colours[1] & 0xFFFFFF);
    const RECT rightCorner{paper.right, paper.top - 1, right, shadowTop}, belowCorner{paper.left - 1, paper.bottom, shadowLeft, bottom};
    FillRect(dc, &rightCorner, gap);
    FillRect(dc, &belowCorner, gap);
    DeleteObject(gap);
    const RECT outline{paper.left - 1, paper.top - 1, paper.right + 1, paper.bottom + 1};
    FrameRect(dc, &outline, black);
    // At a small zoom the shadow can round to less than a pixel, while the outline always takes
    // one. The larger of the two keeps the outline inside the reported area, so the workspace does
    // not wipe it out.
    return RECT{paper.left - 1, paper.top - 1, std::max(right, paper.right + 1), std::max(bottom, paper.bottom + 1)};
}

namespace {

// The column lines stop short of a block's bottom by 2.5 mm and the height of the tallest object
// standing in the first line of one of its columns; 0 without such objects.
int ColumnLineShortening(CTextBody& body, const ColumnBlock& block, int columns, int page)
{
    // -1 tells a block without objects, which gets no shortening, from one whose tallest object
    // has the height 0, which still gets 25. An object 300 high shortens the line by 325.
    int tallest = -1;
    for (int c = 0; c < columns; ++c) {
        const int line = block.firstLine[c];
        // A column without a first line has nothing to measure, and the last line entry has no
        // successor whose start could bound its fields.
        if (line < 0 || line + 1 >= body.lines.GetCount())
            continue;
        // The fields are in the order of their positions, so the walk starts at the first one at
        // or after the line's start and ends at the first one of the next line.
        const int start = body.lines[line].start, next = body.lines[line + 1].start;
        for (int i = body.LowerBoundField(start); i < body.fields.GetCount() && body.fields[i]->GetPos() < next; ++i) {
            GField* field = body.fields[i];
            const BYTE kind = field->m_nKind;
            if (kind != GField::Ole && kind != GField::Image && kind != GField::PageFX && kind != GField::FieldMSG)
                continue;
            SIZE size{};
            int ascent = 0;
            field->Measure(size, nullptr, ascent, page);
            tallest = std::max<int>(tallest, size.cy);
        }
    }
    return tallest < 0 ? 0 : 25 + tallest;
}

} // namespace

void CWView::DrawColumnLines(HDC dc, int page)
{
    if (!m_pDoc)
        return;
    PageFormat f = PageFormatOfPage(*m_pDoc, page);
    CTextBody* main = m_pDoc->GetMainBody();
    // The main text has one frame for each page, so its frame index is the page. A header or
    // footer is laid out once and uses frame 0 on whichever page it is drawn; when it is switched
    // off its body is null and the loop skips it.
    const std::pair<CTextBody*, int> bodies[] = {
        {main, page},
        {f.HeaderOn() ? m_pDoc->GetPageHeaderBody(page) : nullptr, 0},
        {f.FooterOn() ? m_pDoc->GetPageFooterBody(page) : nullptr, 0},
    };
    const int saved = SaveDC(dc);
    // Page coordinates from the page's corner, as the frames draw.
    SetWindowOrgEx(dc, 0, 0, nullptr);
    // A pen of width 0 is one pixel wide under any mapping, so the lines do not grow with the
    // zoom.
    HPEN pen = CreatePen(PS_SOLID, 0, CWOptions::Get().m_colours[8] & 0xFFFFFF);
    SelectObject(dc, pen);
    for (const auto& [body, frame] : bodies) {
        int first = 0, end = 0;
        if (!body || !body->GetFrameLines(frame, first, end))
            continue;
        const POINT origin = GetFrameOrigin(body, page);
        const int x0 = origin.x, y0 = origin.y - GetPageOffset(page);
        // The last entry of columnBlocks only closes the list and is no block of its own, which
        // also makes reading the entry after a real block valid.
        const int blocks = body->columnBlocks.GetCount() - 1;
        const int frameBlock = body->frameStarts[frame];
        const int nextFrameBlock = std::min(body->frameStarts[frame + 1], blocks);
        for (int k = std::max(frameBlock, 0); k < nextFrameBlock; ++k) {
            const ColumnBlock& b = body->columnBlocks[k];
            const int columns = std::min(b.Columns(), 6);
            if (columns < 2 || !b.separator || b.firstLine[0] < 0)
                continue;
            // The block reaches as low as its longest column.
            const int from = std::max<int>(b.firstLine[0], first);
            const int to = std::min<int>(k + 1 < blocks ? body->columnBlocks[k + 1].firstLine[0] : end, end);
            if (from >= to)
                continue;
            const int top = body->GetLineOriginInFrame(from, frame).y;
            int bottom = top;
            for (int a = from; a < to; ++a)
                bottom = std::max<int>(bottom, body->GetLineOriginInFrame(a, frame).y + body->lines[a].height);
            bottom -= ColumnLineShortening(*body, b, columns, page);
            if (bottom <= top)
                continue;
            // Adds up widths and gaps in 64 bits, as extreme values could leave the range of an
            // int, and clamps the result for GDI. With columns 800 wide and gaps of 100 the lines
            // stand 850 and 1750 from the frame's left edge, in the middle of each gap.
            LONGLONG x = x0;
            for (int c = 0; c + 1 < columns; ++c) {
                x += b.columns[c][0];
                const int middle = int(std::clamp<LONGLONG>(x + b.columns[c][1] / 2, INT_MIN, INT_MAX));
                MoveToEx(dc, middle, -(y0 + top), nullptr);
                LineTo(dc, middle, -(y0 + bottom));
                x += b.columns[c][1];
            }
        }
    }
    // Takes the pen out of the DC, without which GDI would not delete it.
    RestoreDC(dc, saved);
    DeleteObject(pen);
}

// One setting for all views of the program; OnShowMarks refreshes those of its own document right
// away.
BOOL CWView::s_bShowMarks = FALSE;

void CWView::OnShowMarks()
{
    s_bShowMarks = !s_bShowMarks;
    if (m_pDocument)
        m_pDocument->UpdateAllViews(nullptr);
    Invalidate(FALSE);
}

void CWView::OnUpdateShowMarks(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(s_bShowMarks ? 1 : 0);
}

// Moves the window origin so that a body can draw from (0, 0) wherever its frame stands on the
// page. A frame 200 from the left and 250 below the page's top gives the origin (-200, 250).
// Without a valid body or position the origin is the page's corner, and without a valid line it is
// the frame's.
void CWView::SetDCOrigin(CTextBody* body, HDC dc, int position, int page, int line, int frame) const
{
    int x = 0, y = 0;
    if (body && position >= 0 && m_pDoc) {
        const bool main = body == m_pDoc->GetMainBody();
        // A frame given by the caller wins. Otherwise the main text uses the page as its frame
        // index, and any other body its frame 0.
        const int index = frame >= 0 ? frame : main ? page : 0;
        const POINT o = GetFrameOrigin(body, page);
        x = o.x;
        y = o.y - GetPageOffset(page);
        if (line >= 0 && line < body->lines.GetCount() - 1) {
            const POINT l = body->GetLineOriginInFrame(line, index);
            x += l.x;
            y += l.y;
        }
    }
    // Flow y grows downward, the page's mapping upward.
    SetWindowOrgEx(dc, -x, y, nullptr);
}

// Centres the label in the given width with dots on both sides. In a width of 1700, a label of 300
// and dots of 10 leave room for (1700 - 300) / 2 / 10 = 70 dots a side. A label wider than the
// room gets no dots and starts at the left edge.
void CWView::PaintBreakLabel(HDC dc, int left, int width, int baseline, UINT label)
{
    CString text;
    text.LoadString(label);
    HFONT font = CreateFontW(-BreakLabelHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Tahoma");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE labelSize{}, dotSize{};
    const std::u16string middle = u" " + std::u16string(text.GetString(), size_t(text.GetLength())) + u" ";
    GetTextExtentPoint32W(dc, middle.c_str(), int(middle.size()), &labelSize);
    GetTextExtentPoint32W(dc, u"\u00B7", 1, &dotSize);
    // As many dots on each side as fill the room the label leaves.
    const int dots = dotSize.cx > 0 ? std::clamp((width - labelSize.cx) / 2 / dotSize.cx, 0, 2000) : 0;
    const std::u16string side(size_t(dots), u'\u00B7');
    const std::u16string shown = side + middle + side;
    SIZE shownSize{};
    // Measured again, since the division above drops what is less than a whole dot; the rest is
    // shared between both ends.
    GetTextExtentPoint32W(dc, shown.c_str(), int(shown.size()), &shownSize);
    TextOutW(dc, left + std::max((width - shownSize.cx) / 2, 0), baseline, shown.c_str(), int(shown.size()));
    SelectObject(dc, old);
    DeleteObject(font);
}

// Runs while the page's mapping is still set and after its text was drawn, so the marking lies
// over the letters. OnDraw calls it for the screen only.
void CWView::PaintSelection(HDC dc, int page)
{
    CTextBody* body = GetCaretBody();
    if (!body || body->selStart == body->selEnd)
        return;
    const bool main = body == m_pDoc->GetMainBody();
    const int frame = main ? page : 0;
    // The same header or footer can appear on many pages; its selection is marked only on the one
    // the user works on.
    if (!main && page != m_nCurPage)
        return;
    int first = 0, end = 0;
    if (!body->GetFrameLines(frame, first, end))
        return;
    const int saved = SaveDC(dc);
    // The line -1 puts the origin at the frame's corner and not at a line, since a selection can
    // span many lines.
    SetDCOrigin(body, dc, body->lines[first].start, page, -1, frame);
    body->DrawSelection(dc, first, end, body->selStart, body->selEnd, frame, page);
    RestoreDC(dc, saved);
}

// Prepares a DC for the screen or for paper and leaves the view's zoom and resolution on paper as
// they were before. For a printer it also decides, through m_bContinuePrinting, whether the page
// asked for still exists. PrintPageList calls it twice for each page and relies on that answer.
void CWView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    const BOOL printer = pDC && pDC->IsPrinting();
    int record = 0;
    // The paper is set first, because changing it can change the device figures that are read
    // further down.
    if (printer && pInfo && m_pDoc)
        SetPrinterPageFormat(m_pDoc->FindPrintedPage(int(pInfo->m_nCurPage) - 1, record), pInfo, pDC);
    // The device's resolution, and on paper the unzoomed scale, only while this DC is prepared.
    const int dpiX = m_nDpiX, dpiY = m_nDpiY;
    const float zoom = m_fZoom;
    // The device's figures are the printer's in a preview too (its attribute DC).
    const HDC dc = pDC ? pDC->m_hAttribDC : nullptr;
    if (dc) {
        // At least 1, since the figures serve as divisors below and a DC may report 0.
        m_nDpiX = std::max(GetDeviceCaps(dc, LOGPIXELSX), 1);
        m_nDpiY = std::max(GetDeviceCaps(dc, LOGPIXELSY), 1);
    }
    const bool paper = printer || m_nPrinting > 0;
    if (paper) {
        // The strip the printer cannot reach, from device pixels to tenths of a millimetre: 100
        // pixels at 600 dpi are 100 * 254 / 600, rounded to 42, or 4.2 mm.
        if (dc)
            m_printableOffset = POINT{MulDiv(GetDeviceCaps(dc, PHYSICALOFFSETX), 254, m_nDpiX),
                                      MulDiv(GetDeviceCaps(dc, PHYSICALOFFSETY), 254, m_nDpiY)};
        m_fZoom = 1.0f;
    }
    // Stays as set after the call, unlike the zoom. OnDraw reads it to decide whether to paint
    // through a bitmap, and preparing a DC for the screen turns it on again.
    m_bScreenLayout = !paper;
    CQVScrollView::OnPrepareDC(pDC, pInfo);
    // A document of exactly 65,535 pages has the count the framework takes for "not known".
    if (printer && pInfo && m_pDoc && pInfo->GetMaxPage() == 0xFFFF &&
        pInfo->m_nCurPage <= UINT(std::max(m_pDoc->GetPrintedPageCount(), 1)))
        pInfo->m_bContinuePrinting = TRUE;
    // The vertical bar may be scaled: the origin follows the position in the document.
    if (pDC && !pDC->IsPrinting())
        pDC->SetViewportOrg(-GetDeviceScrollPosition());
    // The DC itself keeps the scroll view's pixels: the page painting maps each page itself,
    // with y growing upward as the pages draw. Text measured for the view matches its scale.
    PrepareMapping(GetMeasureIC());
    // The base class and PrepareMapping above had to see the printer's figures; from here the
    // members describe the screen again.
    if (paper) {
        m_fZoom = zoom;
        m_nDpiX = dpiX;
        m_nDpiY = dpiY;
    }
    // Pages past the last one end the job (a merge prints the pages once per record).
    if (pInfo && !pInfo->m_bPreview && m_pDoc &&
        pInfo->m_nCurPage > UINT(std::max(m_pDoc->GetPrintedPageCount(), std::max(m_nPageCount, 1))))
        pInfo->m_bContinuePrinting = FALSE;
}

// Sets the paper of one page on the printer's DC before the page is started. The settings come
// from the print dialog or, when it has none, from m_pOwnMode, which the PDF export supplies. With
// neither, the printer keeps the paper it has.
void CWView::SetPrinterPageFormat(int page, CPrintInfo* pInfo, CDC* pDC)
{
    if (!pInfo || !pInfo->m_pPD || !m_pDoc || page < 0)
        return;
    DEVMODEW* mode = pInfo->m_pPD->GetDevMode();
    const bool own = mode == nullptr;
    if (own)
        mode = m_pOwnMode;
    if (!mode)
        return;
    // GetDevMode locks the dialog's settings block, so each way out below has to unlock it; the
    // view's own settings are plain memory and need nothing.
    auto unlock = [&] {
        if (!own)
            GlobalUnlock(pInfo->m_pPD->m_pd.hDevMode);
    };
    PageFormat f = PageFormatOfPage(*m_pDoc, page);
    // A label section prints on its sheet, the labels placed on it.
    if (SectionRecord& section = m_pDoc->GetSection(SectionOfPage(*m_pDoc, page)); section.alternative)
        f = section.format;
    const INT width = f.Width(), height = f.Height();
    // The comparison is more than a saving. OnPrepareDC runs again after StartPage, when ResetDC
    // is not allowed any more, and by then the size matches and nothing is done. OnBeginPrinting
    // sets both members to 0, so the first page of a job does set its paper.
    if (width == m_lastPaperWidth && height == m_lastPaperHeight) {
        unlock();
        return;
    }
    // The section's page size is handed over as given, in its own orientation: a landscape
    // section's format is already wider than high.
    mode->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_ORIENTATION;
    mode->dmPaperSize = DMPAPER_USER;
    // Portrait here means that the driver should not turn the page itself. An A4 landscape section
    // passes 2970 by 2100, and turning that once more would put it upright again.
    mode->dmOrientation = DMORIENT_PORTRAIT;
    mode->dmPaperWidth = SHORT(width);
    mode->dmPaperLength = SHORT(height);
    pDC->ResetDC(mode);
    unlock();
    m_lastPaperWidth = width;
    m_lastPaperHeight = height;
}

// Checks that there is something to print, lays the text out, runs the dialog or its silent
// counterpart and settles who makes the copies. FALSE ends the command, either after a message,
// after a cancelled dialog or because the PDF export takes over.
BOOL CWView::OnPreparePrinting(CPrintInfo* pInfo)
{
    if (!m_pDoc)
        return FALSE;
    const BOOL toPdf = IsPrintingToPdf();
    if (toPdf) {
        // One body with more than the terminating characters is enough, and the loop stops at it.
        bool empty = true;
        for (int i = 0; i < m_pDoc->GetBodyCount() && empty; ++i)
            empty = m_pDoc->GetBody(i)->GetTextLength() <= EmptyBodyLength;
        if (empty) {
            AfxMessageBox(IdsNothingToPrint);
            return FALSE;
        }
    }
    // A merge without records would print its fields unfilled: nothing is printed.
    if (m_pDoc->IsMailMerge() && !m_pDoc->HasMergeRecords()) {
        if (m_pDoc->IsActiveDataSource())
            AfxMessageBox(CString(u"The mail-merge data source holds no records: nothing was printed."),
                          MB_OK | MB_ICONEXCLAMATION);
        else
            AfxMessageBox(IdsMergeSourceFailed, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The layout has to be current before the pages are counted, as the count becomes the highest
    // page the dialog accepts.
    m_pDoc->LayoutAllBodiesUnlessCurrent();
    RefreshPages();
    // Every section's pages, once per merge record.
    const UINT total = UINT(std::max(m_pDoc->GetPrintedPageCount(), 1));
    // The program's print dialog: a typed page list, the current page, odd or even pages.
    if (!toPdf && !pInfo->m_bDirect && !pInfo->m_bPreview && dynamic_cast<CPrnDlg*>(pInfo->m_pPD) == nullptr) {
        // The print information owns its dialog, so the framework's one is deleted before the
        // program's takes its place, which is then deleted the same way. Direct printing, a
        // preview and the PDF route keep what they have.
        delete pInfo->m_pPD;
        pInfo->m_pPD = new CPrnDlg(this);
    }
    // Without this flag the dialog reports in nCopies the copies that are left for the program to
    // make, which the reckoning below depends on.
    pInfo->m_pPD->m_pd.Flags &= ~DWORD(PD_USEDEVMODECOPIESANDCOLLATE);
    pInfo->SetMinPage(1);
    pInfo->SetMaxPage(total);
    // A script's print shows no dialog.
    const bool scripted = m_pDoc->automationPrint.active != FALSE;
    if (toPdf || scripted)
        pInfo->m_bDirect = TRUE;
    const BOOL result = DoPreparePrinting(pInfo);
    // The program's own PDF printer chosen in the dialog: the PDF export does the job.
    if (result && !toPdf && pInfo->m_pPD->GetDeviceName().CompareNoCase(PdfPrinterName) == 0) {
        // Posted and not called: the print command ends first and gives up its own print
        // information, then the export starts with a fresh one.
        PostMessage(WM_COMMAND, CmdExportPdf, 0);
        return FALSE;
    }
    if (result && scripted) {
        m_pDoc->ApplyAutomationPrintRequest(*pInfo->m_pPD);
        PRINTDLG& pd = pInfo->m_pPD->m_pd;
        // This DC was made before the script's request changed the settings, so it is replaced by
        // one made from them.
        if (pd.hDC)
            ::DeleteDC(pd.hDC);
        pd.hDC = pInfo->m_pPD->CreatePrinterDC();
    }
    if (result) {
        // Copies the printer does not collate itself are made by the program.
        s_nProgramCopies = 1;
        s_bProgramCollates = FALSE;
        PRINTDLG& pd = pInfo->m_pPD->m_pd;
        if (!pInfo->m_bPreview) {
            // Three collated copies on a printer that does not collate make the program run
            // through the pages three times, and dmCopies goes to 1 so that the printer does not
            // make nine. Without collation the program repeats each page only when the printer is
            // set to a single copy. When the printer makes several itself, the program's count
            // stays 1.
            const int copies = pInfo->m_bDirect ? 1 : std::max<int>(pd.nCopies, 1);
            if (DEVMODEW* mode = pInfo->m_pPD->GetDevMode()) {
                const int deviceCopies = std::max<int>(mode->dmCopies, 1);
                const bool collate = (pd.Flags & PD_COLLATE) != 0;
                if (mode->dmCollate != DMCOLLATE_TRUE && collate) {
                    s_bProgramCollates = TRUE;
                    s_nProgramCopies = pInfo->m_bDirect ? deviceCopies : copies;
                    mode->dmCopies = 1;
                } else if (deviceCopies == 1) {
                    s_nProgramCopies = copies;
                }
                GlobalUnlock(pd.hDevMode);
            } else {
                s_nProgramCopies = copies;
            }
        }
    }
    return result;
}

namespace {

// While a page prints, white text of the normal style prints black when the screen's page colour
// is black (white text on a dark page there, on white paper here); the colour comes back after.
class NormalStyleInk {
public:
    // The colour is changed in the document's own style table, so pages drawn while this object
    // lives show it. The object keeps a pointer into that table: the styles must not be added to
    // or removed meanwhile, and it has to live until the drawing is over.
    explicit NormalStyleInk(CWDocument& doc)
    {
        CString name;
        name.LoadString(IdsNormalStyle);
        if (name.IsEmpty())
            return;
        for (const NamedStyleEntry& e : doc.namedStyles)
            if (lstrcmpiW(e.name, name.GetString()) == 0) {
                // A style may name no font entry, or one outside the table; the ink then stays as
                // it is. The search ends at the first style of that name either way.
                if (e.font >= 0 && size_t(e.font) < doc.fontStyles.size())
                    m_colour = &doc.fontStyles[size_t(e.font)].value.m_crColor;
                break;
            }
        if (!m_colour)
            return;
        m_saved = *m_colour;
        // Only pure white on a pure black page colour is changed. Other light colours print as
        // they are.
        if (m_saved == 0xFFFFFF && CWOptions::Get().m_colours[0] == 0)
            *m_colour = 0;
    }
    ~NormalStyleInk()
    {
        if (m_colour)
            *m_colour = m_saved;
    }
    NormalStyleInk(const NormalStyleInk&) = delete;
    NormalStyleInk& operator=(const NormalStyleInk&) = delete;

private:
    COLORREF* m_colour = nullptr;
    COLORREF m_saved = 0;
};

} // namespace

void CWView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    // While the count is above 0, OnDraw leaves the screen alone and OnPrepareDC treats each DC as
    // paper. OnEndPrinting has to follow each call of this method, or the view would stop
    // painting.
    ++m_nPrinting;
    // No page has this size, so the first one of the job sets its paper even when the last job
    // ended with the same one.
    m_lastPaperWidth = m_lastPaperHeight = 0;
    if (m_pDoc) {
        // Field cells that read the document (its page count above all) show what they held
        // when last calculated, often before the pages were laid out: a printout shows them
        // current.
        for (int i = 0; i < m_pDoc->GetBodyCount(); ++i)
            if (CTextBody* body = m_pDoc->GetBody(i))
                body->RecalculateFieldCells();
        m_pDoc->LockLayout(0);
    }
    CQVScrollView::OnBeginPrinting(pDC, pInfo);
}

void CWView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    // Undoes OnBeginPrinting in the reverse order: the framework first, then the layout lock, then
    // the count. The test keeps the count from going below 0 when an end comes without a
    // beginning.
    CQVScrollView::OnEndPrinting(pDC, pInfo);
    if (m_pDoc)
        m_pDoc->LockLayout(1);
    if (m_nPrinting > 0)
        --m_nPrinting;
}

int CWView::s_nPagesPrinting = 0;

// Prints one page of the job, which may be a plain page, a page filled with one merge record or a
// sheet of labels. A record that cannot be read sets m_bPrintFailed, which PrintPageList takes as
// the end of the job. Whatever a record changed in the text is put back before the method returns.
void CWView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    if (!m_pDoc || !pInfo)
        return;
    struct PagePrinting {
        // Counted in an object so that the early returns below lower the count as well.
        PagePrinting() { ++s_nPagesPrinting; }
        ~PagePrinting() { --s_nPagesPrinting; }
    } printing;
    m_bPrintingPage = TRUE;
    int record = 0;
    // A merge prints the document's pages once for each record, so the number of the printed page
    // is split into a page of the document and a record. The record counts from 0 here, while the
    // data source counts from 1.
    const int page = m_pDoc->FindPrintedPage(int(pInfo->m_nCurPage) - 1, record);
    const bool merge = m_pDoc->HasMergeRecords() != FALSE;
    CTextBody* main = m_pDoc->GetMainBody();
    const HDC dc = pDC->GetSafeHdc();
    // The page's units are set through the DC object, not on the handle: a preview's DC draws
    // on the screen with the printer's mapping scaled to it, which it keeps only when told
    // through its own calls. The pages then keep the anisotropic mapping they find.
    const int savedMapping = pDC->SaveDC();
    if (pDC->GetMapMode() != MM_ANISOTROPIC)
        pDC->SetMapMode(MM_LOMETRIC);
    struct RestoreMapping {
        CDC* dc;
        int saved;
        ~RestoreMapping() { dc->RestoreDC(saved); }
    } restoreMapping{pDC, savedMapping};
    // A record that cannot be read ends the job: no copy shows another record's values.
    if (merge && main && !m_pDoc->ActiveDataSourceDoRecord(DWORD(record + 1))) {
        m_bPrintFailed = TRUE;
        m_bPrintingPage = FALSE;
        AfxMessageBox(IdsMergeSourceFailed, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // In a document with labels the printed pages are sheets. Only a sheet that belongs to a label
    // section is handled here; the sheets of its other sections go on below as ordinary pages.
    if (m_pDoc->HasLabelSections()) {
        int sheet = 0;
        const int section = m_pDoc->SheetToSection(int(pInfo->m_nCurPage) - 1, sheet);
        if (m_pDoc->GetSection(section).alternative) {
            NormalStyleInk ink(*m_pDoc);
            PrintLabelSheet(dc, section, sheet);
            m_bPrintingPage = FALSE;
            return;
        }
    }
    PrintBackground(dc, m_pageBackground, m_nDpiX, m_nDpiY);
    NormalStyleInk ink(*m_pDoc);
    const int saved = SaveDC(dc);
    // Filling in a record replaces text and can move the caret and the selection, so their places
    // are noted before.
    const int caret = main ? main->caretPos : 0, selStart = main ? main->selStart : 0, selEnd = main ? main->selEnd : 0;
    try {
        if (merge && main) {
            main->FillMergeRecord(record + 1, 1);
            // The values change the lines: the pages are laid out for this record.
            m_pDoc->LayoutAllBodies();
        }
        m_pDoc->DrawPage(dc, page);
        DrawColumnLines(dc, page);
    } catch (const std::exception&) {
        AfxMessageBox(IdsPagePrintFailed);
    } catch (CException* e) {
        e->Delete();
        AfxMessageBox(IdsPagePrintFailed);
    }
    // Reached after an exception too, since both handlers above fall through to it. The fields
    // come back before the layout, and the noted positions are held before the three terminating
    // characters, in case the text is now shorter than it was.
    if (merge && main) {
        main->RestoreMergeFields();
        m_pDoc->LayoutAllBodies();
        main->SetSelection(std::min(selStart, main->GetTextLength() - 3), std::min(selEnd, main->GetTextLength() - 3));
        main->SetCaret(std::min(caret, main->GetTextLength() - 3));
    }
    RestoreDC(dc, saved);
    m_bPrintingPage = FALSE;
}

// Fills one sheet with labels, row by row. Labels are numbered from 1 through all sheets of the
// section, and the number alone decides which record and which page a cell shows. So any sheet can
// be printed by itself, without those before it. Each label is drawn as a full page whose viewport
// was moved to the cell.
void CWView::PrintLabelSheet(HDC dc, int section, int sheet)
{
    SectionRecord& sec = m_pDoc->GetSection(section);
    CTextBody* main = m_pDoc->GetMainBody();
    if (!main)
        return;
    int first = 0, next = 0;
    m_pDoc->GetSectionPages(section, first, next);
    const LONGLONG pages = std::max(next - first, 1);
    const bool merge = m_pDoc->HasMergeRecords() != FALSE;
    const LONGLONG records = merge ? std::max(m_pDoc->GetMergeRecordCount(), 1) : 1;
    // A count of 0, a negative one or 0x7FFFFFFF is taken as 1, so a damaged or unset value still
    // gives a sheet with a cell and no division by zero.
    auto count = [](INT n) { return n > 0 && n != 0x7FFFFFFF ? LONGLONG(n) : 1; };
    const LONGLONG cols = count(sec.LabelColumns()), rows = count(sec.LabelRows());
    LONGLONG perRecord = sec.LabelsPerRecord();
    // Without a usable number a mail merge gives each record one label, and a plain document fills
    // the sheet with the same label.
    if (perRecord < 1)
        perRecord = m_pDoc->IsMailMerge() ? 1 : cols * rows;
    // The cells to leave empty at the start, for a sheet whose first labels are already used.
    const LONGLONG skip = sec.SkipFlag() ? std::max(sec.SkipCount(), 0) : 0;
    // The number of the last label there is to print. The products are reckoned in 64 bits, as
    // records times pages times labels can leave the range of an int.
    const LONGLONG last = skip + perRecord * records * pages;
    const PageFormat& sheetFormat = sec.format;
    const PageFormat& label = sec.labelFormat;
    const int caret = main->caretPos, selStart = main->selStart, selEnd = main->selEnd;
    // The labels on the sheets before this one. With 8 rows of 3, the second sheet (sheet 1)
    // starts from 24 and its first cell becomes label 25.
    m_nLabelIndex = rows * cols * sheet;
    bool failed = false, filled = false;
    try {
        for (m_nLabelRow = 0; m_nLabelRow < rows && !failed; ++m_nLabelRow)
            for (m_nLabelCol = 0; m_nLabelCol < cols; ++m_nLabelCol) {
                // Past the last label the rest of the sheet stays empty. The inner break leaves
                // only this row, so the row counter is moved to its end to stop the outer loop as
                // well.
                if (++m_nLabelIndex > last) {
                    m_nLabelRow = int(rows);
                    break;
                }
                if (m_nLabelIndex <= skip)
                    continue;
                // Records follow one another, each for perRecord labels; then the next page.
                const LONGLONG n = (m_nLabelIndex - skip - 1) / perRecord;
                // Two cells skipped, two labels a record and three records: label 7 has n = (7 - 2
                // - 1) / 2 = 2, the third record on the first page. Label 9 has n = 3, which is
                // the first record again, now on the second page. The limit holds n to the pages
                // the section has.
                const int record = int(n % records);
                const int page = first + int(std::min<LONGLONG>(n / records, pages - 1));
                if (merge) {
                    if (!m_pDoc->ActiveDataSourceDoRecord(DWORD(record + 1))) {
                        failed = true;
                        break;
                    }
                    main->FillMergeRecord(record + 1, 1);
                    filled = true;
                    // Laid out for each label, because the values of a record can wrap differently
                    // from those of the one before.
                    m_pDoc->LayoutAllBodies();
                }
                // The sheet's margin plus the labels and gaps before this cell. With a margin of
                // 100, labels 600 wide and gaps of 30, the third column starts at 100 + 630 * 2 =
                // 1360.
                const int x = sheetFormat.w[4] + (label.w[2] + sec.LabelGapH()) * m_nLabelCol;
                const int y = sheetFormat.w[5] + (label.w[3] + sec.LabelGapV()) * m_nLabelRow;
                const int saved = SaveDC(dc);
                SetMapMode(dc, MM_LOMETRIC);
                SetWindowOrgEx(dc, 0, 0, nullptr);
                // The label's page at its cell (logical y runs upward): the page drawing sets the
                // window origin itself, so the cell moves the viewport.
                POINT cell[2] = {{0, 0}, {x, -y}};
                LPtoDP(dc, cell, 2);
                // The step to the cell is converted to device units as the difference of two
                // points, so whatever origin the DC already has cancels out.
                OffsetViewportOrgEx(dc, cell[1].x - cell[0].x, cell[1].y - cell[0].y, nullptr);
                // The origin is now the label's corner, so the clip starts at 0. It keeps text
                // that is too long for its label from running into the neighbouring ones.
                IntersectClipRect(dc, 0, -label.w[3], label.w[2], 0);
                m_pDoc->DrawPage(dc, page);
                DrawColumnLines(dc, page);
                RestoreDC(dc, saved);
                // The fields are restored before the next label is filled. The flag goes down only
                // after that, so an exception in between is still cleaned up after the loop.
                if (filled) {
                    main->RestoreMergeFields();
                    filled = false;
                    m_pDoc->LayoutAllBodies();
                }
                if (sec.LabelOutlines()) {
                    // Drawn after the label's own clip and viewport were undone, hence in sheet
                    // coordinates: the outline lies on the label's edge, where the clip would cut
                    // part of it away.
                    const int outline = SaveDC(dc);
                    SetMapMode(dc, MM_LOMETRIC);
                    SetWindowOrgEx(dc, 0, 0, nullptr);
                    POINT at{};
                    MoveToEx(dc, x, -y, &at);
                    LineTo(dc, x + label.w[2], -y);
                    LineTo(dc, x + label.w[2], -(y + label.w[3]));
                    LineTo(dc, x, -(y + label.w[3]));
                    LineTo(dc, x, -y);
                    MoveToEx(dc, at.x, at.y, nullptr);
                    RestoreDC(dc, outline);
                }
            }
    } catch (const std::exception&) {
        AfxMessageBox(IdsPagePrintFailed);
    } catch (CException* e) {
        e->Delete();
        AfxMessageBox(IdsPagePrintFailed);
    }
    // Only an exception can leave a record filled in here; the ordinary way through the loop has
    // restored it already.
    if (filled) {
        main->RestoreMergeFields();
        m_pDoc->LayoutAllBodies();
    }
    if (merge) {
        main->SetSelection(std::min(selStart, main->GetTextLength() - 3), std::min(selEnd, main->GetTextLength() - 3));
        main->SetCaret(std::min(caret, main->GetTextLength() - 3));
    }
    // Tells that no label is being printed now.
    m_nLabelCol = m_nLabelRow = -1;
    if (failed) {
        // A record that cannot be read ends the job: no label shows another record's values.
        m_bPrintFailed = TRUE;
        AfxMessageBox(IdsMergeSourceFailed, MB_OK | MB_ICONEXCLAMATION);
    }
}

// Runs a whole print job for the menu, for direct printing and for printing from the command line.
// It does the framework's work itself, so that it can print the page list of the program's dialog
// and make the copies the printer does not.
void CWView::OnFilePrint()
{
    CPrintInfo printInfo;
    const MSG* msg = GetCurrentMessage();
    // Both print commands share this handler, so the message being handled tells which of them was
    // given.
    const bool directCommand = msg && msg->message == WM_COMMAND && LOWORD(msg->wParam) == ID_FILE_PRINT_DIRECT;
    if (directCommand || IsPrintingToPdf()) {
        CWinApp* app = AfxGetApp();
        CCommandLineInfo* cmd = app ? app->m_pCmdInfo : nullptr;
        // The command line names the printer in this case. Its DC is made up front, and a failure
        // is reported before anything is laid out.
        if (cmd && cmd->m_nShellCommand == CCommandLineInfo::FilePrintTo) {
            printInfo.m_pPD->m_pd.hDC =
                ::CreateDCW(cmd->m_strDriverName, cmd->m_strPrinterName, cmd->m_strPortName, nullptr);
            if (!printInfo.m_pPD->m_pd.hDC) {
                AfxMessageBox(IdsPrintStartFailed);
                return;
            }
        }
        printInfo.m_bDirect = TRUE;
    }
    if (!OnPreparePrinting(&printInfo) || !printInfo.m_pPD->m_pd.hDC)
        return;

    CString output;
    if ((printInfo.m_pPD->m_pd.Flags & PD_PRINTTOFILE) && !printInfo.m_bDocObject && !AskPrintFileName(output))
        return;
    CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
    if (title.IsEmpty())
        if (CFrameWnd* frame = GetParentFrame())
            frame->GetWindowText(title);
    title = title.Left(31);
    DOCINFOW info{};
    info.cbSize = sizeof info;
    // DOCINFOW only points at the strings, so title and output must stay unchanged until StartDoc
    // has read them.
    info.lpszDocName = title.GetString();
    info.lpszOutput = output.IsEmpty() ? nullptr : output.GetString();

    CDC printer;
    printer.Attach(printInfo.m_pPD->m_pd.hDC);
    printer.m_bPrinting = TRUE;
    OnBeginPrinting(&printer, &printInfo);
    printer.SetAbortProc(qvcore::print::AbortProc);
    bool failed = false;
    {
        // Lives just for this block: the main window takes input again before the message boxes
        // below appear.
        MainWindowDisabled disabled;
        if (printer.StartDoc(&info) <= 0) {
            failed = true;
        } else {
            // The range from the dialog's page numbers comes first. The program's own dialog then
            // narrows it by its typed list, the current page or odd and even pages. The view
            // counts pages from 0 and the dialog from 1.
            std::vector<UINT> pages = PageRange(printInfo);
            if (const auto* chosen = dynamic_cast<const CPrnDlg*>(printInfo.m_pPD))
                pages = chosen->PagesToPrint(pages, UINT(std::max(m_nCurPage, 0) + 1), printInfo.GetMaxPage());
            // Collated copies repeat the whole list (1 2 3 1 2 3), the others repeat each page (1
            // 1 2 2 3 3). One of the two counts is therefore 1.
            failed = !PrintPageList(printer, printInfo, pages,
                                    s_bProgramCollates ? s_nProgramCopies : 1,
                                    s_bProgramCollates ? 1 : s_nProgramCopies);
            if (failed)
                printer.AbortDoc();
            else if (printer.EndDoc() <= 0)
                failed = true;
        }
    }
    OnEndPrinting(&printer, &printInfo);
    const HDC dc = printer.Detach(); // the print information deletes the DC
    if (!failed) {
        ++s_nJobsPrinted;
        ReportPartsLeftOut();
    } else if (!qv::gdi::PrintJobRefused(dc)) // the printer said why
        AfxMessageBox(IdsPrintStartFailed);
}

// Called after a finished job only. All the parts are gathered into one message, so a document
// with many of them does not bring up a box for each.
void CWView::ReportPartsLeftOut()
{
    const std::vector<std::u16string> parts = m_pDoc ? m_pDoc->PartsLeftOutOfPages() : std::vector<std::u16string>{};
    if (parts.empty())
        return;
    ++s_nJobsLeftOut;
    std::u16string text = u"These parts of the document did not fit their pages and were left out of the print:";
    for (const std::u16string& part : parts)
        text += u"\n" + part;
    qvmfc::ReportContentLeftOut(text);
}

// Both ends are held within the pages there are. A range given backward prints backward: from 5 to
// 3 gives 5, 4, 3. The end is tested after a page was added, so the list has at least one page and
// the counter does not run past the end.
std::vector<UINT> CWView::PageRange(CPrintInfo& info)
{
    const UINT lo = info.GetMinPage(), hi = std::max(lo, info.GetMaxPage());
    const UINT from = std::clamp(info.GetFromPage(), lo, hi);
    const UINT to = std::clamp(info.GetToPage(), lo, hi);
    std::vector<UINT> pages;
    for (UINT p = from;; p = from <= to ? p + 1 : p - 1) {
        pages.push_back(p);
        if (p == to)
            break;
    }
    return pages;
}

BOOL CWView::PrintPageList(CDC& printer, CPrintInfo& info, const std::vector<UINT>& pages, int runs, int copies)
{
    // Printing changes no reference: the main text's notes are listed once for all the pages
    // (each page listing them again walked every table's cells, so a long document's print grew
    // with the square of its pages). A merge lays the pages out again for each record and lists
    // them again; so does a job that already has its list.
    struct Listed {
        // The document points at notes that live on this method's stack, so each return has to
        // take the pointer out again. doc stays null when the list was not set here, and another
        // job's list is then left alone.
        CWDocument* doc = nullptr;
        CWDocument::PrintedNotes notes;
        ~Listed()
        {
            if (doc)
                doc->printedNotes = nullptr;
        }
    } listed;
    if (m_pDoc && !m_pDoc->printedNotes && !m_pDoc->HasMergeRecords())
        if (CTextBody* main = m_pDoc->GetMainBody()) {
            listed.notes.notes = GFootNote::NotesOf(*main);
            listed.doc = m_pDoc;
            m_pDoc->printedNotes = &listed.notes;
        }
    // Nor does it change which section holds a header: each header frame a page draws had
    // looked its section up by walking every section.
    struct SteadySections {
        bool held = false;
        ~SteadySections()
        {
            // Released only when this call took the hold, on whichever way the method ends.
            if (held)
                CFrame::HoldSections(FALSE);
        }
    } steady;
    if (m_pDoc && !m_pDoc->HasMergeRecords()) {
        CFrame::HoldSections(TRUE);
        steady.held = true;
    }
    for (int run = 0; run < runs; ++run)
        for (UINT page : pages) {
            // Leaves the current run only; a further collated run starts over at the first page.
            if (page > info.GetMaxPage())
                break;
            for (int copy = 0; copy < copies; ++copy) {
                info.m_nCurPage = page;
                // Before StartPage, since only here the paper can still change and a page past the
                // end can be turned down without a blank sheet coming out. Being told to stop is
                // no failure, hence TRUE.
                OnPrepareDC(&printer, &info);
                if (!info.m_bContinuePrinting)
                    return TRUE;
                info.m_rectDraw.SetRect(0, 0, printer.GetDeviceCaps(HORZRES), printer.GetDeviceCaps(VERTRES));
                printer.DPtoLP(&info.m_rectDraw);
                if (printer.StartPage() <= 0)
                    return FALSE;
                // Once more, because StartPage can set the DC's attributes back and the mapping
                // would be lost. The paper is unchanged, so no second reset takes place.
                OnPrepareDC(&printer, &info);
                m_bPrintFailed = FALSE;
                OnPrint(&printer, &info);
                // A page that failed is not ended, so the caller can abort the job with it. The
                // abort procedure comes last and notices a cancel between two pages.
                if (m_bPrintFailed || printer.EndPage() <= 0 || !qvcore::print::AbortProc(printer.GetSafeHdc(), 0))
                    return FALSE;
            }
        }
    return TRUE;
}

// ---- PDF export ----

DWORD CWView::s_nPdfWaitMs = 30000;

void CWView::OnExportPdf() { ExportPdf(FALSE); }
void CWView::OnSendAsPdf() { ExportPdf(TRUE); }

// Replaces the characters a file name cannot hold, and the full stop too, so that the end of a
// title is not taken for the file's extension: "Report 1/2.doc" becomes "Report 1_2_doc".
CString CWView::ProposedPdfName(const CString& title)
{
    CString name = title.Left(31);
    for (int i = 0; i < name.GetLength(); ++i)
        if (std::u16string_view(u"/\\:*?\"><|.").find(name[i]) != std::u16string_view::npos)
            name.SetAt(i, u'_');
    return name;
}

void CWView::AdjustPdfOptions(PDFOptions& options, BOOL xps, BOOL concatenate)
{
    if (xps)
        CQVApp::DiscardMultilanguageOption(options);
    if (concatenate)
        CQVApp::SetPDFConcatOptions(options);
}

// Size and orientation come from the first section, the paper code from the section the user is
// in. An A4 landscape page is stored as 2970 by 2100 and handed over as 2100 by 2970 with the
// landscape mark. Without sections the defaults of PdfPaper stand.
CWView::PdfPaper CWView::GetPdfPaper() const
{
    PdfPaper paper;
    if (!m_pDoc || m_pDoc->GetSectionCount() == 0)
        return paper;
    PageFormat first = m_pDoc->GetSection(0).Effective();
    const bool portrait = first.Orientation() != 0;
    paper.orientation = portrait ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
    // A landscape format is stored already turned; the driver turns the paper itself.
    paper.width = portrait ? first.Width() : first.Height();
    paper.height = portrait ? first.Height() : first.Width();
    const int section = std::clamp(GetCurrentSection(), 0, m_pDoc->GetSectionCount() - 1);
    paper.code = SectionPaperCode(m_pDoc->GetSection(section).Effective());
    return paper;
}

BOOL CWView::WaitForPdf(const CString& path, long long since, DWORD timeoutMs)
{
    return qvcore::print::WaitForFile(path, since, timeoutMs);
}

// Prints the document into a PDF file through the program's own driver and then waits for that
// file. The DC is made twice: the first one lets the preparation and the file dialog run, the
// second is made after the chosen options were given to the driver. A cancelled dialog or a failed
// step ends the export on the spot.
void CWView::ExportPdf(BOOL sendMail)
{
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    if (!app || !m_pDoc)
        return;
    // The first section's page; each printed page then takes its own section's paper.
    const PdfPaper paper = GetPdfPaper();
    CPrintInfo printInfo;
    if (!app->LoadPDFDriver()) {
        CString text;
        if (text.LoadString(IdsPdfDriverMissing))
            AfxMessageBox(text);
        return;
    }
    struct DriverSession {
        // Unloads the driver on each return from here on, so the many early ways out need no
        // cleaning up of their own.
        CQVApp* app;
        ~DriverSession() { app->UnloadPDFDriver(); }
    } session{app};
    printInfo.m_pPD->m_pd.hDC = app->CreatePDFDC(paper.orientation, paper.width, paper.height, paper.code);
    if (!printInfo.m_pPD->m_pd.hDC)
        return;
    // Direct printing and the file flag keep the usual print dialog away; the file's name is asked
    // for further down.
    printInfo.m_bDirect = TRUE;
    printInfo.m_pPD->m_pd.Flags |= PD_PRINTTOFILE;
    if (!OnPreparePrinting(&printInfo))
        return;

    CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
    if (title.IsEmpty())
        if (CFrameWnd* frame = GetParentFrame())
            frame->GetWindowText(title);
    CString filter, caption;
    filter.LoadString(IdsPdfFilter);
    caption.LoadString(IdsPdfDialogTitle);
    CXPrintToPDFDlg dialog(FALSE, u"pdf", ProposedPdfName(title), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                           this);
    dialog.SetTitle(caption);
    dialog.m_hPDFLib = app->GetPDFLibrary();
    dialog.m_bSendMail = sendMail;
    if (dialog.DoModal() != IDOK)
        return;
    PDFOptions options = dialog.GetOptions();
    AdjustPdfOptions(options, dialog.m_bXPS, dialog.m_bConcatenate);
    const CString path = dialog.GetPathName(), fileName = dialog.GetFileName();
    // Noted before the job starts and handed to the wait below, where it separates the new file
    // from an older one of the same name.
    const long long started = static_cast<long long>(std::time(nullptr));

    title = title.Left(31);
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = title.GetString();
    info.lpszOutput = path.GetString();

    app->ApplyPDFPrintOptions(options);
    // A second DC with the size given explicitly replaces the first.
    HDC dc = app->CreatePDFDC(paper.orientation, paper.width, paper.height, 0);
    // The first DC is deleted only once the second exists, so a failure here leaves the print
    // information with the DC it had.
    if (!dc)
        return;
    ::DeleteDC(printInfo.m_pPD->m_pd.hDC);
    printInfo.m_pPD->m_pd.hDC = dc;
    CDC printer;
    printer.Attach(dc);
    printer.m_bPrinting = TRUE;
    DEVMODEW ownMode{};
    ownMode.dmSize = sizeof ownMode;
    // SetPrinterPageFormat uses this block when the print information has no printer settings, so
    // each page can still take its section's size. It is a local variable, so the member is
    // cleared again after OnEndPrinting.
    m_pOwnMode = &ownMode;

    app->EnablePDFPrinter();
    OnBeginPrinting(&printer, &printInfo);
    printer.SetAbortProc(qvcore::print::AbortProc);
    bool complete = false;
    {
        MainWindowDisabled disabled;
        if (printer.StartDoc(&info) > 0) {
            // The export makes one copy in one run, whatever an earlier print job left in the
            // static copy counts.
            if (PrintPageList(printer, printInfo, PageRange(printInfo), 1, 1))
                complete = printer.EndDoc() > 0;
            else
                printer.AbortDoc();
        } else if (!qv::gdi::PrintJobRefused(printer.GetSafeHdc())) {
            AfxMessageBox(IdsPrintStartFailed);
        }
    }
    OnEndPrinting(&printer, &printInfo);
    m_pOwnMode = nullptr;
    if (complete && options.bEncrypt)
        app->SetEncryption(path, options);
    // The DC goes back to the print information, which deletes it; without this the CDC object
    // would delete it too.
    printer.Detach();
    if (!complete)
        return;
    // The driver writes the file when the job ends; a file that does not come ends the wait
    // after its bound, with a message, instead of blocking the program.
    if (!WaitForPdf(path, started, s_nPdfWaitMs)) {
        CString text;
        text.Format(u"The PDF file %s was not written.", path.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ++s_nJobsPrinted;
    ReportPartsLeftOut();
    qvcore::print::AfterPdfWritten(path, fileName, dialog.m_bSendMail, dialog.m_bXPS, options.bOpenAfterSave);
}

// Looks at the active document window first, then at the main frame's own view. When neither shows
// a view of this class, a preview for example, the last one activated or painted answers. The
// result is null when no view is left.
CWView* GetActiveWView()
{
    CWnd* main = AfxGetMainWnd();
    if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(main))
        if (CMDIChildWnd* child = mdi->MDIGetActive())
            if (auto* view = dynamic_cast<CWView*>(child->GetActiveView()))
                return view;
    if (auto* frame = dynamic_cast<CFrameWnd*>(main))
        if (auto* view = dynamic_cast<CWView*>(frame->GetActiveView()))
            return view;
    return CWView::GetLastActivatedView();
}
