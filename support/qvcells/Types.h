// Kinds, codes and limits shared by the cell engine's classes.
#pragma once

#include "platform/win/WinDef.h"

// Value kinds of CCCellValue.
enum ECValueKind : BYTE {
    VK_EMPTY = 0,
    VK_ERROR = 1,
    VK_TEXT = 2,
    VK_NUMBER = 3,
    VK_REFERENCE = 4,
    VK_CIRCULAR = 5, // the marker a formula in a reference cycle shows
};

// Sub-kinds of a number: its number-format type, or a logical value.
enum ECNumberSubKind : BYTE {
    NSK_GENERAL = 0,
    NSK_CURRENCY = 2,
    NSK_PERCENT = 3,
    NSK_TIME = 6,
    NSK_DATE = 7,
    NSK_LOGICAL = 11,
};

// Error kinds of an error value.
enum ECErrorKind : BYTE {
    EK_NONE = 0,
    EK_REF = 1,   // #REF!
    EK_DIV0 = 2,  // #DIV/0!
    EK_VALUE = 3, // #VALUE!
    EK_NAME = 4,  // #NAME?
    EK_NUM = 5,   // #NUM!
    EK_NA = 6,    // #N/A
    EK_NULL = 7,  // #NULL!
};

// Number-format types of CCNumberFormat.
enum ECNumberFormatType : BYTE {
    NFT_GENERAL = 0,
    NFT_FIXED = 1,
    NFT_CURRENCY = 2,
    NFT_PERCENT = 3,
    NFT_FRACTION = 4,
    NFT_SCIENTIFIC = 5,
    NFT_TIME = 6,
    NFT_DATE = 7,
    NFT_BOOLEAN = 8,
};

// Document items, in the order of the document operations of the cell manager.
enum ECDocRefType : int {
    DRT_CREATEDATE = 0,
    DRT_EDITTIME = 1,
    DRT_PRINTDATE = 2,
    DRT_SAVEDATE = 3,
    DRT_AUTHOR = 4,
    DRT_COMMENTS = 5,
    DRT_FILENAME = 6,
    DRT_FILESIZE = 7,
    DRT_KEYWORDS = 8,
    DRT_NUMCHARS = 9,
    DRT_NUMPAGES = 10,
    DRT_NUMWORDS = 11,
    DRT_SUBJECT = 12,
    DRT_TITLE = 13,
    DRT_REVNUM = 14,
    DRT_PAGE = 15,
    DRT_MERGEREC = 16,
    DRT_MERGECOUNT = 17,
    DRT_COLUMN = 18,
    DRT_ROW = 19,
    DRT_NAME = 20,
    DRT_COUNT = 21,
};

// Reference kinds (CCRef::GetType).
enum ECRefKind : int {
    RK_CELL = 1,
    RK_REGION = 2,
    RK_NAME = 3,
    RK_REMOTE = 4,
    RK_OBJECT = 5,
    RK_3D = 6,
};

// Formula node kinds (CCFormula::GetType).
enum ECFormulaKind : int {
    FK_CONST = 1,
    FK_ARRAY = 2,
    FK_REF = 3,
    FK_OP = 4,        // operator or function call
    FK_CHOOSE = 5,    // a call whose arguments are evaluated on demand (IF, CHOOSE, ...)
    FK_REMOTE = 6,    // a call that reaches another document through the transport
    FK_DOC = 7,       // a document function (an ECDocRefType item)
    FK_REFOP = 8,     // a range operation producing a reference ("!", "..")
};

// Function descriptor kinds (CCFunc::GetType).
enum ECFuncKind : BYTE {
    FNK_PREFIX = 1,
    FNK_POSTFIX = 2,
    FNK_INFIX = 4,
    FNK_REFFUNC = 5,
    FNK_FUNCTION = 8,
};

// Parts of CCCellFormat (the set mask) and of its attributes.
enum : WORD {
    CF_NUMBERFORMAT = 0x001,
    CF_NFTYPE = 0x002,
    CF_NFPRECISION = 0x004,
    CF_NFCOMMAS = 0x008,
    CF_LOCK = 0x010,
    CF_HIDE = 0x020,
    CF_EDITSOURCE = 0x040,
    CF_HIDEERROR = 0x080,
    CF_HIDEZERO = 0x100,
    CF_ALL = 0x1FF,
    CF_STYLE = 0x1F0,
};
enum : BYTE {
    CFA_LOCK = 0x01,
    CFA_HIDE = 0x02,
    CFA_EDITSOURCE = 0x04,
    CFA_HIDEERROR = 0x08,
    CFA_HIDEZERO = 0x10,
};

// Sheet limits: 256 columns, 65,536 rows.
constexpr int CC_MAXCOL = 255;
constexpr int CC_MAXROW = 65535;

// The engine's first and last built-in function identifiers.
constexpr DWORD CC_FIRST_FUNC_ID = 13044;
constexpr DWORD CC_LAST_FUNC_ID = 13307;

// Formula state letters.
constexpr char16_t CC_STATE_FORMULA = u'F';
constexpr char16_t CC_STATE_CIRCULAR = u'C';

// The empty instance-counting base of the engine's value classes.
class CCObject {
public:
    CCObject() { ++s_count; }
    CCObject(const CCObject&) { ++s_count; }
    CCObject& operator=(const CCObject&) = default;
    ~CCObject() { --s_count; }
    // Objects alive now; a leak check for tests.
    static long long InstanceCount() { return s_count; }

private:
    // Every value, format and item is counted: the initial-exec model reads the thread's
    // counter at a fixed offset, where the library's default called the TLS resolver each time.
    static inline thread_local long long s_count __attribute__((tls_model("initial-exec"))) = 0;
};
