// Forward declarations of the cell engine.
#pragma once

// Declares the engine's class names without their definitions, so a header can use pointers and
// references to them without including the full headers; creating an object, calling a member or
// deriving needs the definition.
class CArchive;

class CCObject;
class CCItem;
class CCCell;
class CCCellValue;
class CCNumberFormat;
class CCCellFormat;
class CCNumberFormatTable;
class CCCellFormatTable;
class CCRef;
class CCRCRef;
class CCRegionRef;
class CCNameRef;
class CCRemoteRef;
class CCRef3D;
class CCObjectRef;
struct CCRefList;
struct SCItemList;
class CCFunc;
class CCRefFunc;
class CCChooseFunc;
class CCRemoteFunc;
class CCDocumentFunc;
// Include Formula.h before deleting one: through an incomplete type the virtual destructor that
// frees the operands is not reliably run.
class CCFormula;
class CCConstFormula;
class CCConstArrayFormula;
class CCRefFormula;
class CCOpFormula;
class CCRefOpFormula;
class CCChooseOpFormula;
class CCRemoteOpFormula;
class CCDocOpFormula;
class CCFormulaList;
class CCBaseEvent;
class CCDestroySheetEvent;
class CCSheetRenameEvent;
class CCBaseBroadcaster;
class CCBaseListener;
class CCEvLiTable;
class CCTransportInterface;
class CCCellManager;
class CCRecalcList;
class CCSheet;
class CCWorkbook;
class CCFindData;
class CCDocOpenRef;
class CCRWBase;
class CCRWExchange;
class CCQVW15Exchange;
class CCQVW15Convert;
class CCPlainSheet;
class CCPlainWorkbook;

namespace cells {
// Must stay inside the namespace, since a global CTX would be a different type from cells::CTX.
class CTX;
class CCTXProvider;
class CCWStream;
class CCText;
} // namespace cells
