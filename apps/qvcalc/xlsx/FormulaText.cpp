/*
 * Converts formulas between the engine's form and SpreadsheetML text, and rewrites SpreadsheetML
 * text directly when a formula is compared or copied across cells. On the way out, a printer walks
 * the engine's formula tree and appends to one string, adding parentheses where precedence needs
 * them. On the way in, a scanner feeds tokens to a recursive parser, whose tree a translator
 * prints in the engine's spelling, argument order and range notation; a failure at either stage
 * gives an empty result instead of partial text. The relative key and the moved text build no
 * tree: both step through the characters and share one reader of cell references, and both refuse
 * text they cannot handle with certainty.
 */
#include "apps/qvcalc/xlsx/FormulaText.h"

#include "apps/qvcalc/exchange/excel/LaterFunctions.h"

#include "support/qvcells/CellValue.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Sheet.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

// ---- engine → SpreadsheetML ----

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The text between two marks, a mark inside doubled: a string in double quotes, a sheet's
// name in apostrophes.
std::u16string Enclosed(std::u16string_view text, char16_t mark)
{
    std::u16string out(1, mark);
    for (char16_t c : text) {
        out += c;
        if (c == mark)
            out += mark;
    }
    return out + mark;
}

std::u16string InQuotes(std::u16string_view name)
{
    return Enclosed(name, u'\'');
}

// A sheet name needs quotes unless it is a plain identifier that does not read as a cell.
std::u16string QuoteSheet(std::u16string_view name)
{
    // Letters and digits are tested as ASCII only, so a name with an accented letter is quoted, as
    // is an empty name or one that begins with a digit, such as 2010.
    bool plain = !name.empty() && (IsAsciiLetter(name[0]) || name[0] == u'_');
    for (char16_t c : name)
        plain = plain && (IsAsciiLetter(c) || IsDigit(c) || c == u'_');
    if (plain) {
        size_t letters = 0;
        while (letters < name.size() && IsAsciiLetter(name[letters]))
            ++letters;
        // Starts false when nothing follows the letters, so a name of letters alone does not count
        // as a cell.
        bool digits = letters < name.size();
        for (size_t i = letters; i < name.size(); ++i)
            digits = digits && IsDigit(name[i]);
        // Three letters are the most a column has, so Q1 becomes 'Q1' in quotes while Data1, with
        // four letters, stays plain.
        if (letters <= 3 && digits)
            plain = false;
        // Unquoted, these two words would read as logical constants.
        if (name == u"TRUE" || name == u"FALSE")
            plain = false;
    }
    return plain ? std::u16string(name) : InQuotes(name);
}

std::u16string Quoted(std::u16string_view text)
{
    return Enclosed(text, u'"');
}

// Replaces each occurrence from left to right. The search resumes after the inserted text, so a
// replacement that contains the searched text is not replaced again. The searched text must not be
// empty: an empty one is found at every step and the loop would not end.
std::u16string Replace(std::u16string text, std::u16string_view from, std::u16string_view to)
{
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Takes the column and row counted from 0 and writes the row from 1, so column 0 and row 4 with
// only the row absolute give A$5.
std::u16string CellText(int col, int row, bool absCol, bool absRow)
{
    std::u16string out;
    if (absCol)
        out += u'$';
    out += ColumnLetters(col);
    if (absRow)
        out += u'$';
    const std::string digits = std::to_string(row + 1);
    out.append(digits.begin(), digits.end());
    return out;
}

// The bits of abs mark the absolute parts: 1 and 2 for the column and row of a cell or of a
// region's first corner, 4 and 8 for those of the last corner. A region A1 to B3 with abs 5 (1 +
// 4) prints as $A1:$B3. A kind of reference other than cell, region or name gives empty text.
std::u16string RefText(const CCRef* ref, int abs)
{
    switch (ref ? ref->GetType() : 0) {
    case RK_CELL: {
        auto* c = static_cast<const CCRCRef*>(ref);
        return CellText(c->GetCol(), c->GetRow(), abs & 1, abs & 2);
    }
    case RK_REGION: {
        auto* r = static_cast<const CCRegionRef*>(ref);
        return CellText(r->GetFirstCol(), r->GetFirstRow(), abs & 1, abs & 2) + u":" +
               CellText(r->GetLastCol(), r->GetLastRow(), abs & 4, abs & 8);
    }
    case RK_NAME:
        return static_cast<const CCNameRef*>(ref)->GetName().str();
    default:
        return {};
    }
}

// Collects the SpreadsheetML text of one engine formula in a single string. Node picks the printer
// for each kind of formula, and Operation and Args call Node again for operands, so the text grows
// strictly from left to right and nothing already written is changed.
struct Printer {
    cells::CTX& ctx;
    std::u16string out;

    // Numbers print through the invariant context and not through ctx, which keeps the file's text
    // apart from the user's settings. A value of no listed kind prints as an empty string when it
    // stands alone, so that an operand is still present there.
    void Constant(const CCCellValue& v, bool inArray)
    {
        if (v.IsText())
            out += Quoted(v.GetText().view());
        else if (v.IsError())
            out += ErrorLiteral(v.GetError());
        else if (v.IsLogical())
            out += v.GetDouble() != 0 ? u"TRUE" : u"FALSE";
        else if (v.IsNumber())
            out += v.PrintText(cells::invariant_LCTX, 1);
        else if (!inArray)
            out += u"\"\"";
    }

    // Whatever no longer leads to a cell becomes #REF!, which keeps the formula's text complete: a
    // missing reference, a remote one that is not a sheet link, or a sheet id that leads to no
    // sheet.
    void Reference(const CCRefFormula& f)
    {
        const CCRef* ref = f.GetRef();
        if (!ref) {
            out += u"#REF!";
            return;
        }
        if (ref->GetType() == RK_REMOTE) {
            auto* remote = static_cast<const CCRemoteRef*>(ref);
            if (remote->IsSheetLink()) {
                // The item is stored as engine text, so its range sign changes too: A1..B2 becomes
                // A1:B2. The item goes out with its own absolute marks; the formula's flags are
                // not applied here.
                out += QuoteSheet(remote->GetSheetName()) + u"!" + Replace(remote->GetItem().str(), u"..", u":");
                return;
            }
            out += u"#REF!";
            return;
        }
        if (ref->GetType() == RK_3D) {
            auto* r3 = static_cast<const CCRef3D*>(ref);
            // The id is looked up anew at each print, and the cast also gives null when the id
            // belongs to an object other than a sheet.
            auto* sheet = dynamic_cast<CCSheet*>(CCCellManager::FromId(r3->GetSheetId()));
            if (!sheet) {
                out += u"#REF!";
                return;
            }
            // The inner reference holds only the position; the absolute flags belong to the
            // formula around it.
            out += QuoteSheet(sheet->GetSheetName()) + u"!" + RefText(r3->GetRef(), f.GetAbsFlags());
            return;
        }
        out += RefText(ref, f.GetAbsFlags());
    }

    // Writes the chosen arguments in the given order inside parentheses. The tail goes before the
    // closing one as it stands, so it must bring its own comma, as ",0" does.
    void Args(const CCFormulaList& args, std::initializer_list<int> order, std::u16string_view tail = {})
    {
        out += u'(';
        bool first = true;
        for (int i : order) {
            if (!first)
                out += u',';
            first = false;
            Node(args.GetAt(i), 0);
        }
        out += tail;
        out += u')';
    }

    // Puts a comma before each argument, the first included, so it can only continue a list that
    // already has an item.
    void AllArgs(const CCFormulaList& args, int from = 0)
    {
        for (int i = from; i < args.GetCount(); ++i) {
            out += u',';
            Node(args.GetAt(i), 0);
        }
    }

    // SpreadsheetML's names and argument orders of the engine functions that differ.
    bool Mapped(std::u16string_view name, const CCFormulaList& args)
    {
        // Returns false before anything is written, so Operation can then print the call in the
        // ordinary way. Each test includes the argument count, since the orders below hold for
        // that count only. Translator::Call makes the opposite swap for the functions it shares
        // with this list, and the two must change together or a formula will not survive being
        // written and read again.
        const int n = args.GetCount();
        // The engine takes the position first and the list second: its LARGE(2,A1..A9) is written
        // LARGE(A1:A9,2). Further arguments follow unchanged.
        if ((name == u"LARGE" || name == u"SMALL" || name == u"PERCENTILE" || name == u"QUARTILE" ||
             name == u"PERCENTRANK") &&
            n >= 2) {
            out += name;
            out += u'(';
            Node(args.GetAt(1), 0);
            out += u',';
            Node(args.GetAt(0), 0);
            AllArgs(args, 2);
            out += u')';
            return true;
        }
        if (name == u"NORMDIST" && n == 3) {
            out += name;
            Args(args, {0, 1, 2}, u",0");
            return true;
        }
        // The engine keeps the list of values last and SpreadsheetML puts it first: engine
        // arguments a, b, values come out as values, a, b.
        if (name == u"MIRR" && n == 3) {
            out += name;
            Args(args, {2, 0, 1});
            return true;
        }
        // The third argument 0 asks MATCH for an exact match; left out, it would default to 1, a
        // search in sorted data.
        if (name == u"FINDEX" && n == 2) {
            out += u"MATCH";
            Args(args, {0, 1}, u",0");
            return true;
        }
        // The engine takes the amount first and with the opposite sign: its PMT(A1,B1,C1) becomes
        // PMT(B1,C1,-A1).
        if ((name == u"PMT" || name == u"PV" || name == u"FV") && n == 3) {
            out += name;
            out += u'(';
            Node(args.GetAt(1), 0);
            out += u',';
            Node(args.GetAt(2), 0);
            out += u",-";
            // The negation binds tighter than any binary operator: an operand other than a
            // single term keeps its grouping in parentheses.
            const CCFormula* a = args.GetAt(0);
            const bool single = a->GetType() == FK_CONST || a->GetType() == FK_REF || a->GetType() == FK_ARRAY ||
                                (dynamic_cast<const CCOpFormula*>(a) &&
                                 static_cast<const CCOpFormula*>(a)->GetFunc()->GetKind() == FNK_FUNCTION);
            if (!single)
                out += u'(';
            Node(a, 0);
            if (!single)
                out += u')';
            out += u')';
            return true;
        }
        return false;
    }

    // Parent is the precedence of the operator around this one, or 0 where nothing outside can
    // pull an operand away, as in an argument or at the top. Parentheses appear only if this
    // operator binds more loosely than its surroundings: a sum under a product gets them, a
    // product under a sum does not.
    void Operation(const CCOpFormula& f, int parent)
    {
        const CCFunc* func = f.GetFunc();
        const CCFormulaList& args = f.GetArgs();
        const int q = func->GetPrecedence();
        std::u16string_view text = func->GetText();
        const int kind = func->GetKind();
        if (kind == FNK_FUNCTION) {
            if (Mapped(text, args))
                return;
            // Reached when Mapped has written nothing; the name alone may differ here, the
            // arguments keep the engine's order.
            out += StoredNameOfFunction(text);
            out += u'(';
            for (int i = 0; i < args.GetCount(); ++i) {
                if (i)
                    out += u',';
                Node(args.GetAt(i), 0);
            }
            out += u')';
            return;
        }
        const bool paren = q < parent;
        if (paren)
            out += u'(';
        if (kind == FNK_PREFIX) {
            out += text;
            for (int i = 0; i < args.GetCount(); ++i)
                Node(args.GetAt(i), q);
        } else if (kind == FNK_POSTFIX) {
            for (int i = 0; i < args.GetCount(); ++i)
                Node(args.GetAt(i), q);
            out += text;
        } else {
            // The engine's range operator is two dots, SpreadsheetML's a colon.
            if (text == u"..")
                text = u":";
            for (int i = 0; i < args.GetCount(); ++i) {
                const CCFormula* a = args.GetAt(i);
                // Operators group from the left, so a first operand of equal precedence needs no
                // parentheses: (a-b)-c prints as a-b-c. Only later operands go through the
                // grouping test below.
                if (i == 0) {
                    Node(a, q);
                    continue;
                }
                out += text;
                // a - (b - c): an equal-precedence right operand keeps its grouping.
                auto* op = dynamic_cast<const CCOpFormula*>(a);
                const bool group = op && op->GetFunc()->GetKind() != FNK_FUNCTION &&
                                   op->GetFunc()->GetKind() != FNK_PREFIX &&
                                   op->GetFunc()->GetKind() != FNK_POSTFIX && op->GetFunc()->GetPrecedence() == q;
                if (group)
                    out += u'(';
                // Once the parentheses are written here, the operand starts again from 0 and adds
                // none of its own.
                Node(a, group ? 0 : q);
                if (group)
                    out += u')';
            }
        }
        if (paren)
            out += u')';
    }

    // Null prints nothing, and so does a formula of a kind not handled here. Parent matters to
    // operators only; constants, arrays and references stand as single terms.
    void Node(const CCFormula* f, int parent)
    {
        if (!f)
            return;
        switch (f->GetType()) {
        case FK_CONST:
            Constant(static_cast<const CCConstFormula*>(f)->GetValue(), false);
            return;
        case FK_ARRAY: {
            auto* a = static_cast<const CCConstArrayFormula*>(f);
            // Rows are separated by semicolons and columns by commas, so two rows of two print as
            // {1,2;3,4}.
            out += u'{';
            for (int r = 0; r < a->GetRows(); ++r) {
                if (r)
                    out += u';';
                for (int c = 0; c < a->GetCols(); ++c) {
                    if (c)
                        out += u',';
                    Constant(a->GetAt(r, c), true);
                }
            }
            out += u'}';
            return;
        }
        case FK_REF:
            Reference(*static_cast<const CCRefFormula*>(f));
            return;
        default:
            if (auto* op = dynamic_cast<const CCOpFormula*>(f))
                Operation(*op, parent);
            return;
        }
    }
};

// ---- SpreadsheetML → engine ----

enum class Tok { End, Number, String, Logical, Error, Name, LParen, RParen, LBrace, RBrace, Comma, Semicolon, Op, Percent, Bad };

// Text is a copy of its own. For a string it is the content without quotes and with doubled quotes
// made single; for a name it keeps any sheet part and its apostrophes.
struct Token {
    Tok kind = Tok::End;
    std::u16string text;
};

// Bounds the parser's recursion. Each pair of parentheses costs four levels (Expression, Unary,
// Intersection, Primary), so 24 nested pairs around a plain operand still parse, with Primary at
// depth 99, and a 25th pair fails.
constexpr int kMaxDepth = 100;

// The colon, the exclamation mark and the dollar sign count as name characters, so Sheet1!$A$1:B2
// arrives as one token and is taken apart later by Translator::Reference. The no-break space is
// left out because it is a blank; U+3000 and U+FEFF are neither name nor blank and make a bad
// token.
bool IsNameChar(char16_t c)
{
    return IsAsciiLetter(c) || IsDigit(c) || c == u'_' || c == u'.' || c == u'$' || c == u':' || c == u'!' ||
           c == u'?' || c == u'\\' || (c >= 0x80 && c != 0xA0 && c != 0x3000 && c != 0xFEFF);
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0;
}

// Cuts SpreadsheetML formula text into tokens, one for each call of Next. It holds only a view, so
// the text must outlive it. Some bad tokens leave the position where it was; the parser therefore
// has to stop at the first one and must not read on in the hope of reaching the end.
class Scanner {
public:
    explicit Scanner(std::u16string_view text) : m_text(text) {}

    Token Next()
    {
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos]))
            ++m_pos;
        if (m_pos >= m_text.size())
            return {Tok::End, {}};
        const char16_t c = m_text[m_pos];
        switch (c) {
        case u'(':
            return One(Tok::LParen);
        case u')':
            return One(Tok::RParen);
        case u'{':
            return One(Tok::LBrace);
        case u'}':
            return One(Tok::RBrace);
        case u',':
            return One(Tok::Comma);
        case u';':
            return One(Tok::Semicolon);
        case u'%':
            return One(Tok::Percent);
        case u'+':
        case u'-':
        case u'*':
        case u'/':
        case u'^':
        case u'&':
        case u'=':
            return One(Tok::Op);
        // The two-character operators are tried first; otherwise <= would come out as < followed
        // by a separate =.
        case u'<':
            if (m_pos + 1 < m_text.size() && (m_text[m_pos + 1] == u'>' || m_text[m_pos + 1] == u'='))
                return Two(Tok::Op);
            return One(Tok::Op);
        case u'>':
            if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'=')
                return Two(Tok::Op);
            return One(Tok::Op);
        case u'"':
            return String();
        case u'#':
            return ErrorLiteralToken();
        case u'\'':
            return QuotedName();
        default:
            break;
        }
        // A failed number leaves the position untouched, so the same characters are read again as
        // a name: 1:3 fails as a number at the colon and becomes the row reference 1:3.
        if (IsDigit(c) || c == u'.') {
            Token number = NumberToken();
            if (number.kind == Tok::Number)
                return number;
        }
        if (IsNameChar(c))
            return NameToken(m_pos);
        ++m_pos;
        return {Tok::Bad, {}};
    }

private:
    Token One(Tok kind)
    {
        Token t{kind, std::u16string(1, m_text[m_pos])};
        ++m_pos;
        return t;
    }
    Token Two(Tok kind)
    {
        Token t{kind, std::u16string(m_text.substr(m_pos, 2))};
        m_pos += 2;
        return t;
    }
    // "" inside a string is one quote; the engine writes it the same way.
    Token String()
    {
        std::u16string value;
        size_t p = m_pos + 1;
        for (;;) {
            // A string without its closing quote makes the whole formula fail.
            if (p >= m_text.size())
                return {Tok::Bad, {}};
            if (m_text[p] == u'"') {
                if (p + 1 < m_text.size() && m_text[p + 1] == u'"') {
                    value += u'"';
                    p += 2;
                    continue;
                }
                break;
            }
            value += m_text[p++];
        }
        m_pos = p + 1;
        return {Tok::String, value};
    }
    // Matches the seven literals exactly, in capitals and with their closing mark. Any other text
    // after # is a bad token.
    Token ErrorLiteralToken()
    {
        static constexpr std::array<std::u16string_view, 7> kErrors{u"#NULL!", u"#DIV/0!", u"#VALUE!", u"#REF!",
                                                                    u"#NAME?", u"#NUM!", u"#N/A"};
        for (std::u16string_view e : kErrors)
            if (m_text.substr(m_pos, e.size()) == e) {
                m_pos += e.size();
                return {Tok::Error, std::u16string(e)};
            }
        ++m_pos;
        return {Tok::Bad, {}};
    }
    // 'Sheet name'!A1, or 'First:Last'!A1.
    Token QuotedName()
    {
        const size_t start = m_pos;
        size_t p = m_pos + 1;
        for (;;) {
            if (p >= m_text.size())
                return {Tok::Bad, {}};
            // A doubled apostrophe belongs to the name and does not close it. Both are skipped and
            // stay in the token, and SheetPart makes them one.
            if (m_text[p] == u'\'') {
                if (p + 1 < m_text.size() && m_text[p + 1] == u'\'') {
                    p += 2;
                    continue;
                }
                break;
            }
            ++p;
        }
        ++p;
        // Quotes are accepted only around a sheet part, so the mark must follow at once.
        if (p >= m_text.size() || m_text[p] != u'!') {
            m_pos = p;
            return {Tok::Bad, {}};
        }
        return NameToken(start, p);
    }
    // Start is where the token's text begins and from is where scanning continues. They differ
    // after a quoted sheet name, whose blanks and signs would otherwise end the scan.
    Token NameToken(size_t start, size_t from = std::u16string_view::npos)
    {
        size_t p = from == std::u16string_view::npos ? start : from;
        while (p < m_text.size() && IsNameChar(m_text[p]))
            ++p;
        if (p < m_text.size() && m_text[p] == u'[') {
            // External books and structured references have no engine form.
            m_pos = p + 1;
            return {Tok::Bad, {}};
        }
        m_pos = p;
        std::u16string text(m_text.substr(start, p - start));
        // Only the capital spelling is a logical value; true in small letters stays a name.
        if (text == u"TRUE" || text == u"FALSE")
            return {Tok::Logical, text};
        return {Tok::Name, text};
    }
    Token NumberToken()
    {
        size_t p = m_pos;
        while (p < m_text.size() && IsDigit(m_text[p]))
            ++p;
        if (p < m_text.size() && m_text[p] == u'.') {
            ++p;
            while (p < m_text.size() && IsDigit(m_text[p]))
                ++p;
        }
        // The exponent is taken only if a digit follows its sign: 1E+5 is one number, while 2E
        // stops before the E, which is a name character, and so is read as a name.
        if (p < m_text.size() && (m_text[p] == u'E' || m_text[p] == u'e')) {
            size_t q = p + 1;
            if (q < m_text.size() && (m_text[q] == u'+' || m_text[q] == u'-'))
                ++q;
            if (q < m_text.size() && IsDigit(m_text[q])) {
                while (q < m_text.size() && IsDigit(m_text[q]))
                    ++q;
                p = q;
            }
        }
        // Digits running into name characters are a reference or a name (1:3, A1, 2010!A1).
        if (p == m_pos || (p < m_text.size() && IsNameChar(m_text[p])) || m_text.substr(m_pos, p - m_pos) == u".")
            return {Tok::Bad, {}};
        Token t{Tok::Number, std::u16string(m_text.substr(m_pos, p - m_pos))};
        m_pos = p;
        return t;
    }

    std::u16string_view m_text;
    size_t m_pos = 0;
};

// One node of the parsed formula, owning its operands. No entry in kids is null: an omitted
// argument is a node of kind Empty. Infix nodes have two kids, prefix and postfix nodes one.
struct Node {
    enum Kind { Empty, Constant, Infix, Prefix, Postfix, Call, Array } kind = Empty;
    Tok constant = Tok::End; // the token kind of a constant
    std::u16string text;     // constant, operator or function name
    // Set if the source had parentheses around this node, so that the translator can write them
    // back; several pairs around one node count as one.
    bool paren = false;
    // Items lie in kids row by row, so the item at row r and column c is kids[r * cols + c].
    int rows = 0, cols = 0;  // an array's shape
    std::vector<std::unique_ptr<Node>> kids;
};
using NodePtr = std::unique_ptr<Node>;

// Precedence climbing over SpreadsheetML's levels: comparison < & < + - < * / < ^ < prefix < %.
class Parser {
public:
    // Reads the first token at once: each parsing method expects the current token in m_tok and
    // leaves behind the first token it did not use.
    explicit Parser(std::u16string_view text) : m_scan(text) { Advance(); }

    NodePtr ParseWhole()
    {
        // The result counts only together with m_failed, since a bad token after a complete
        // operand leaves a valid tree behind.
        NodePtr root = Expression(0, 0);
        if (!root || m_failed)
            return nullptr;
        // A top-level list of areas (a defined name over several ranges).
        if (m_tok.kind == Tok::Comma && root->kind == Node::Constant && root->constant == Tok::Name) {
            auto list = std::make_unique<Node>();
            list->kind = Node::Call; // printed as its items joined, without a name
            list->kids.push_back(std::move(root));
            while (m_tok.kind == Tok::Comma) {
                Advance();
                // After the first area only names may follow, so A1:A3,C1:C3 is accepted and
                // A1:A3,5 is not.
                if (m_tok.kind != Tok::Name)
                    return nullptr;
                auto area = std::make_unique<Node>();
                area->kind = Node::Constant;
                area->constant = Tok::Name;
                area->text = m_tok.text;
                list->kids.push_back(std::move(area));
                Advance();
            }
            root = std::move(list);
        }
        // Anything left over after a complete expression rejects the formula, so a half-read one
        // is not translated.
        if (m_tok.kind != Tok::End || m_failed)
            return nullptr;
        return root;
    }

private:
    // A higher level binds tighter; 0 means not a binary operator. Prefix signs and the percent
    // sign are handled in Unary and have no level.
    static int Level(std::u16string_view op)
    {
        if (op == u"=" || op == u"<" || op == u">" || op == u"<=" || op == u">=" || op == u"<>")
            return 1;
        if (op == u"&")
            return 2;
        if (op == u"+" || op == u"-")
            return 3;
        if (op == u"*" || op == u"/")
            return 4;
        if (op == u"^")
            return 5;
        return 0;
    }

    // The failure mark is never cleared, so one bad token dooms the parse no matter how much was
    // understood before it.
    void Advance()
    {
        m_tok = m_scan.Next();
        if (m_tok.kind == Tok::Bad)
            m_failed = true;
    }

    NodePtr Fail()
    {
        m_failed = true;
        return nullptr;
    }

    // Reads operators of at least minLevel. The right operand is read one level higher, which
    // groups equal operators from the left: in 8-3-2 the right side of the first minus stops at
    // the second, giving (8-3)-2. In 1+2*3 the right side accepts the product, since 4 is not
    // below 4.
    NodePtr Expression(int minLevel, int depth)
    {
        if (depth > kMaxDepth)
            return Fail();
        NodePtr left = Unary(depth + 1);
        while (left && !m_failed && m_tok.kind == Tok::Op) {
            const int level = Level(m_tok.text);
            if (level == 0 || level < minLevel)
                break;
            std::u16string op = m_tok.text;
            Advance();
            NodePtr right = Expression(level + 1, depth + 1);
            if (!right)
                return Fail();
            auto node = std::make_unique<Node>();
            node->kind = Node::Infix;
            node->text = op;
            node->kids.push_back(std::move(left));
            node->kids.push_back(std::move(right));
            left = std::move(node);
        }
        return left;
    }

    // A sign binds tighter than a power, as in SpreadsheetML: -2^2 is the sign applied to 2, then
    // the power. The percent sign binds tighter still, so -5% is the sign applied to 5%.
    NodePtr Unary(int depth)
    {
        if (depth > kMaxDepth)
            return Fail();
        if (m_tok.kind == Tok::Op && (m_tok.text == u"-" || m_tok.text == u"+")) {
            std::u16string op = m_tok.text;
            Advance();
            NodePtr operand = Unary(depth + 1);
            if (!operand)
                return Fail();
            auto node = std::make_unique<Node>();
            node->kind = Node::Prefix;
            node->text = op;
            node->kids.push_back(std::move(operand));
            return node;
        }
        NodePtr primary = Intersection(depth + 1);
        while (primary && m_tok.kind == Tok::Percent) {
            Advance();
            auto node = std::make_unique<Node>();
            node->kind = Node::Postfix;
            node->text = u"%";
            node->kids.push_back(std::move(primary));
            primary = std::move(node);
        }
        return primary;
    }

    // A name token or an intersection of such tokens; calls do not count, so a function result
    // cannot be an operand of an intersection.
    static bool IsReference(const Node& n)
    {
        return (n.kind == Node::Constant && n.constant == Tok::Name) || (n.kind == Node::Infix && n.text == u" ");
    }

    // The intersection operator: a blank between two references ("A1:C3 B2:B9"). The scanner
    // drops blanks, but nothing else puts a name or an opening parenthesis right after a
    // reference; it binds tighter than any other operator.
    NodePtr Intersection(int depth)
    {
        NodePtr left = Primary(depth + 1);
        while (left && !m_failed && IsReference(*left) && (m_tok.kind == Tok::Name || m_tok.kind == Tok::LParen)) {
            NodePtr right = Primary(depth + 1);
            if (!right || !IsReference(*right))
                return Fail();
            auto node = std::make_unique<Node>();
            node->kind = Node::Infix;
            node->text = u" ";
            node->kids.push_back(std::move(left));
            node->kids.push_back(std::move(right));
            left = std::move(node);
        }
        return left;
    }

    // Turns the current token into a node and moves on, so the token's kind and text are copied
    // first.
    NodePtr ConstantNode()
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::Constant;
        node->constant = m_tok.kind;
        node->text = m_tok.text;
        Advance();
        return node;
    }

    NodePtr Primary(int depth)
    {
        if (depth > kMaxDepth || m_failed)
            return Fail();
        switch (m_tok.kind) {
        case Tok::Number:
        case Tok::String:
        case Tok::Error:
            return ConstantNode();
        // A logical word goes the same way as a name because TRUE() and FALSE() are also
        // functions. Without a parenthesis after it, it stays a constant.
        case Tok::Logical:
        case Tok::Name: {
            NodePtr name = ConstantNode();
            if (m_tok.kind != Tok::LParen)
                return name;
            Advance();
            auto call = std::make_unique<Node>();
            call->kind = Node::Call;
            call->text = name->text;
            // Empty parentheses mean no arguments at all. This test must come before the loop,
            // which would record one omitted argument.
            if (m_tok.kind == Tok::RParen) {
                Advance();
                return call;
            }
            // A comma or closing parenthesis where an argument should begin records an empty one:
            // F(1,) has two arguments and F(,) has two empty ones. The count matters later, as
            // Translator::Call chooses its cases by it.
            for (;;) {
                if (m_tok.kind == Tok::Comma || m_tok.kind == Tok::RParen)
                    call->kids.push_back(std::make_unique<Node>()); // an omitted argument
                else {
                    NodePtr arg = Expression(0, depth + 1);
                    if (!arg)
                        return Fail();
                    call->kids.push_back(std::move(arg));
                }
                if (m_tok.kind == Tok::Comma) {
                    Advance();
                    continue;
                }
                if (m_tok.kind != Tok::RParen)
                    return Fail();
                Advance();
                return call;
            }
        }
        case Tok::LParen: {
            Advance();
            NodePtr inner = Expression(0, depth + 1);
            if (!inner || m_tok.kind != Tok::RParen)
                return Fail();
            Advance();
            inner->paren = true;
            return inner;
        }
        case Tok::LBrace:
            return ArrayNode();
        default:
            return Fail();
        }
    }

    // Accepts constants only, with an optional sign before a number. The first row sets the number
    // of columns and later rows must match it: {1,2;3,4} gives two rows and two columns, while
    // {1,2;3} fails with one item against two.
    NodePtr ArrayNode()
    {
        Advance();
        auto node = std::make_unique<Node>();
        node->kind = Node::Array;
        int col = 0;
        for (;;) {
            NodePtr item;
            if (m_tok.kind == Tok::Op && (m_tok.text == u"-" || m_tok.text == u"+")) {
                const bool negative = m_tok.text == u"-";
                Advance();
                if (m_tok.kind != Tok::Number)
                    return Fail();
                // The minus sign becomes part of the constant's text, so the item stays a single
                // constant and not an operator over one.
                item = ConstantNode();
                if (negative)
                    item->text = u"-" + item->text;
            } else if (m_tok.kind == Tok::Number || m_tok.kind == Tok::String || m_tok.kind == Tok::Error ||
                       m_tok.kind == Tok::Logical) {
                item = ConstantNode();
            } else {
                return Fail();
            }
            node->kids.push_back(std::move(item));
            ++col;
            if (m_tok.kind == Tok::Comma) {
                Advance();
                continue;
            }
            if (node->rows == 0)
                node->cols = col;
            else if (col != node->cols)
                return Fail();
            ++node->rows;
            col = 0;
            if (m_tok.kind == Tok::Semicolon) {
                Advance();
                continue;
            }
            if (m_tok.kind != Tok::RBrace)
                return Fail();
            Advance();
            break;
        }
        // A one-item array is its constant.
        if (node->kids.size() == 1)
            return std::move(node->kids[0]);
        return node;
    }

    Scanner m_scan;
    Token m_tok;
    bool m_failed = false;
};

// A sheet's name in the engine's formula text: quoted where it is not a plain name (a blank, a
// leading digit), as the engine prints it.
std::u16string EngineSheetName(std::u16string_view name)
{
    return _IsPlainSheetName(name) ? std::u16string(name) : InQuotes(name);
}

// Turns the part before the exclamation mark into the engine's spelling: apostrophes are removed,
// doubled ones become single, and the engine's own quoting rule is applied afresh. A part that
// opens with an apostrophe and does not close with one clears ok.
std::u16string SheetPart(std::u16string_view sheet, bool& ok)
{
    std::u16string name;
    if (!sheet.empty() && sheet.front() == u'\'') {
        if (sheet.size() < 2 || sheet.back() != u'\'')
            return ok = false, std::u16string();
        // Skips the second of two apostrophes, so 'It''s' gives It's.
        for (size_t i = 1; i + 1 < sheet.size(); ++i) {
            name += sheet[i];
            if (sheet[i] == u'\'')
                ++i;
        }
    } else {
        name = sheet;
    }
    // First:Last names a run of sheets.
    const size_t colon = name.find(u':');
    // The run is split before quoting, so each end is quoted by itself: 'Jan 1:Mar 1' becomes 'Jan
    // 1'..'Mar 1'.
    if (colon != std::u16string::npos)
        return EngineSheetName(name.substr(0, colon)) + u".." + EngineSheetName(name.substr(colon + 1));
    return EngineSheetName(name);
}

// What the engine's function of that name takes, as a rewritten call; false when the call
// cannot be expressed (the cell then keeps its cached value).
struct Translator {
    // Once false, Print writes nothing more, and out holds a fragment that must not be used.
    bool ok = true;
    std::u16string out;

    // An omitted argument counts as 0, as do the literals 0 and FALSE. The comparison is on the
    // text, so 0.0 is not recognised and takes the written-out path.
    static bool IsZeroConstant(const Node* n)
    {
        return n->kind == Node::Empty ||
               (n->kind == Node::Constant && (n->constant == Tok::Number || n->constant == Tok::Logical) &&
                (n->text == u"0" || n->text == u"FALSE"));
    }

    void Arg(const Node* n) { Print(n); }

    // A node's engine text on its own, in parentheses unless it is one term; the translation
    // fails with it.
    std::u16string Group(const Node* n)
    {
        // A separate translator keeps this text out of out; its failure is carried over by hand,
        // since the two ok flags are independent.
        Translator t;
        t.Print(n);
        ok = ok && t.ok;
        // A constant may begin with a minus sign, since a one-item array such as {-5} collapses to
        // one; it then needs parentheses to stand as an operand.
        const bool term = n->paren || n->kind == Node::Call ||
                          (n->kind == Node::Constant && n->constant != Tok::String && !t.out.empty() && t.out[0] != u'-');
        return term ? t.out : u"(" + t.out + u")";
    }

    // PMT, PV and FV with a future value or a payment timing other than the implied 0: the
    // engine's functions take neither, so the call becomes the same value in their terms.
    void FinanceWithFutureValue(std::u16string_view name, const Node& n)
    {
        const Node* fourth = n.kids.size() > 3 ? n.kids[3].get() : nullptr;
        const Node* timing = n.kids.size() > 4 ? n.kids[4].get() : nullptr;
        const bool hasFourth = fourth && !IsZeroConstant(fourth), hasTiming = timing && !IsZeroConstant(timing);
        // Empty text stands for a future value or timing that is absent or zero. The last argument
        // says that the timing is a number written in the formula and not something to be
        // calculated.
        out += FinanceInEngineTerms(name, Group(n.kids[0].get()), Group(n.kids[1].get()), Group(n.kids[2].get()),
                                    hasFourth ? Group(fourth) : std::u16string(), hasTiming ? Group(timing) : std::u16string(),
                                    hasTiming && timing->kind == Node::Constant && timing->constant == Tok::Number);
    }

    // Writes a call with the engine's name and argument order. A function without a case of its
    // own keeps the order of the source.
    void Call(const Node& n)
    {
        const std::u16string name = EngineFunctionName(n.text);
        const size_t count = n.kids.size();
        auto args = [&](std::initializer_list<int> order) {
            out += u'(';
            bool first = true;
            for (int i : order) {
                if (!first)
                    out += u',';
                first = false;
                Arg(n.kids[size_t(i)].get());
            }
            out += u')';
        };
        auto rest = [&](size_t from) {
            for (size_t i = from; i < count; ++i) {
                out += u',';
                Arg(n.kids[i].get());
            }
        };
        // SpreadsheetML gives the list first and the engine wants it second: LARGE(A1:A9,2)
        // becomes LARGE(2,A1..A9).
        if ((name == u"LARGE" || name == u"SMALL" || name == u"PERCENTILE" || name == u"QUARTILE" ||
             name == u"PERCENTRANK") &&
            count >= 2) {
            out += name + u"(";
            Arg(n.kids[1].get());
            out += u',';
            Arg(n.kids[0].get());
            rest(2);
            out += u')';
            return;
        }
        // The list of values moves from the front to the back, the reverse of what Printer::Mapped
        // writes.
        if (name == u"MIRR" && count == 3) {
            out += name;
            args({1, 2, 0});
            return;
        }
        // PMT(A1,B1,C1) becomes PMT(-C1,A1,B1). The additional arguments are checked before
        // anything is written, because the longer form does not begin with the function's name.
        if ((name == u"PMT" || name == u"PV" || name == u"FV") && count >= 3 && count <= 5) {
            // The engine knows no future value or payment timing: their implied 0 drops, any
            // other value is written out in the engine's terms.
            for (size_t i = 3; i < count; ++i)
                if (!IsZeroConstant(n.kids[i].get()))
                    return FinanceWithFutureValue(name, n);
            out += name + u"(";
            // -c: a constant's sign folds ("-1000" becomes "1000"); anything else is negated
            // as one operand.
            const Node* c = n.kids[2].get();
            // Two signs cancel: PMT(A1,B1,-C1) becomes PMT(C1,A1,B1). A sum such as C1+D1 is
            // negated as a whole, giving -(C1+D1).
            if (c->kind == Node::Prefix && c->text == u"-" && !c->paren) {
                Arg(c->kids[0].get());
            } else {
                const bool single = c->kind == Node::Constant || c->kind == Node::Call || c->paren;
                out += u'-';
                if (!single)
                    out += u'(';
                Arg(c);
                if (!single)
                    out += u')';
            }
            out += u',';
            Arg(n.kids[0].get());
            out += u',';
            Arg(n.kids[1].get());
            out += u')';
            return;
        }
        out += name;
        out += u'(';
        for (size_t i = 0; i < count; ++i) {
            if (i)
                out += u',';
            Arg(n.kids[i].get());
        }
        out += u')';
    }

    // Splits a name token into sheet and cell parts and changes the range sign, so 'My
    // Sheet'!A1:B2 becomes 'My Sheet'!A1..B2. Defined names come this way as well and pass
    // unchanged if they have no sheet part.
    void Reference(std::u16string_view text)
    {
        // The sheet part ends at the last "!" outside quotes.
        size_t bang = std::u16string_view::npos;
        bool quoted = false;
        for (size_t i = 0; i < text.size(); ++i) {
            // A doubled apostrophe flips the state twice, so a name that contains one is still
            // tracked correctly.
            if (text[i] == u'\'')
                quoted = !quoted;
            else if (text[i] == u'!' && !quoted)
                bang = i;
        }
        std::u16string cell(bang == std::u16string_view::npos ? text : text.substr(bang + 1));
        // Nothing after the mark means there is no cell to refer to, so the translation fails.
        if (cell.empty() || cell.find(u'!') != std::u16string::npos)
            return void(ok = false);
        quoted = false;
        // A second mark outside quotes before the last one, as in A!B!C1, has no engine form.
        for (size_t i = 0; bang != std::u16string_view::npos && i < bang; ++i) {
            if (text[i] == u'\'')
                quoted = !quoted;
            else if (text[i] == u'!' && !quoted)
                return void(ok = false);
        }
        if (bang != std::u16string_view::npos) {
            out += SheetPart(text.substr(0, bang), ok);
            out += u'!';
        }
        out += Replace(cell, u":", u"..");
    }

    // Writes the tree in source order with the parentheses the source had and adds none, so the
    // grouping relies on the text alone and not on the tree's shape.
    void Print(const Node* n)
    {
        if (!n || !ok)
            return;
        if (n->paren)
            out += u'(';
        switch (n->kind) {
        case Node::Empty:
            break;
        case Node::Constant:
            if (n->constant == Tok::String) {
                out += Quoted(n->text);
            } else if (n->constant == Tok::Name) {
                Reference(n->text);
            } else {
                out += n->text;
            }
            break;
        case Node::Infix:
            Print(n->kids[0].get());
            out += n->text;
            Print(n->kids[1].get());
            break;
        case Node::Prefix:
            out += n->text;
            Print(n->kids[0].get());
            break;
        case Node::Postfix:
            Print(n->kids[0].get());
            out += n->text;
            break;
        case Node::Call:
            // Only the top-level list of areas has an empty name; a real call takes its name from
            // a token, which is not empty.
            if (n->text.empty()) { // a list of areas
                for (size_t i = 0; i < n->kids.size(); ++i) {
                    if (i)
                        out += u',';
                    Print(n->kids[i].get());
                }
            } else {
                Call(*n);
            }
            break;
        case Node::Array:
            out += u'{';
            for (int r = 0; r < n->rows; ++r) {
                if (r)
                    out += u';';
                for (int c = 0; c < n->cols; ++c) {
                    if (c)
                        out += u',';
                    Print(n->kids[size_t(r * n->cols + c)].get());
                }
            }
            out += u'}';
            break;
        }
        if (n->paren)
            out += u')';
    }
};

} // namespace

std::u16string_view ErrorLiteral(int errorKind)
{
    // The code is narrowed to one byte before the lookup. A code without a text gives an empty
    // view, so that a null pointer never reaches the string view.
    const char16_t* text = ErrorText(BYTE(errorKind));
    return text ? std::u16string_view(text) : std::u16string_view();
}

int ErrorKindOfLiteral(std::u16string_view text)
{
    return ErrorFromText(text);
}

// Starts with parent 0, so the outermost operator gets no parentheses. The text has no leading
// equals sign, and a null formula gives empty text.
std::u16string PrintFormula(CSWorkbook*, cells::CTX& ctx, const CCFormula* formula)
{
    if (!formula)
        return {};
    Printer p{ctx, {}};
    p.Node(formula, 0);
    return p.out;
}

namespace {

// A character of a name, a number or a reference in formula text.
bool IsFormulaWordChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'.' || c == u'$' || c == u'\\' || c >= 0x80;
}

// The run of word characters at `from` read as a cell reference ($? capitals $? digits): where
// it ends, the column and row as written (from 1), how many letters and digits (counted one
// past the longest a sheet takes, so that a longer one is told apart), and whether the
// reference is the whole run.
struct RunReference {
    std::u16string_view run;
    size_t end = 0;
    bool colAbs = false, rowAbs = false;
    int col = 0, row = 0;
    int letters = 0, digits = 0;
    bool whole = false;
};

// Reads both parts greedily, and either may be missing, so the caller must check letters, digits
// and whole before using the position. AB12 gives column 1 * 26 + 2 = 28 and row 12.
RunReference ScanRunReference(std::u16string_view text, size_t from)
{
    RunReference ref;
    ref.end = from;
    while (ref.end < text.size() && IsFormulaWordChar(text[ref.end]))
        ++ref.end;
    const std::u16string_view run = ref.run = text.substr(from, ref.end - from);
    size_t k = 0;
    ref.colAbs = k < run.size() && run[k] == u'$';
    k += ref.colAbs;
    // Stopping at four letters and eight digits also keeps col and row well within an int, however
    // long the run is.
    while (k < run.size() && ref.letters < 4 && run[k] >= u'A' && run[k] <= u'Z') {
        ref.col = ref.col * 26 + (run[k] - u'A' + 1);
        ++k;
        ++ref.letters;
    }
    ref.rowAbs = k < run.size() && run[k] == u'$';
    k += ref.rowAbs;
    while (k < run.size() && ref.digits < 8 && run[k] >= u'0' && run[k] <= u'9') {
        ref.row = ref.row * 10 + (run[k] - u'0');
        ++k;
        ++ref.digits;
    }
    ref.whole = k == run.size();
    return ref;
}

} // namespace

// Builds a key that is equal for formulas that are copies of one another in different cells; col
// and row are the formula's own cell, counted from 0. A relative reference is stored as its
// distance from that cell: A1 in C3 and B2 in D4 both give c-2r-2. All other text is compared as
// written, blanks included. False means that no key can be given, and what key then holds must not
// be used.
bool RelativeFormulaKey(std::u16string_view text, int col, int row, std::u16string& key)
{
    key.clear();
    key.reserve(text.size() + 16);
    // The last reference's cell and where it ended in the text, for the range after it.
    int lastCol = -1, lastRow = -1;
    size_t lastEnd = std::u16string_view::npos;
    bool rangeOpen = false;
    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == u'"') {
            // A string as it stands; a doubled quote closes and opens again.
            const size_t close = text.find(u'"', i + 1);
            if (close == std::u16string_view::npos)
                return false;
            key.append(text.substr(i, close + 1 - i));
            i = close + 1;
            continue;
        }
        // A reference into another sheet or book, or a bracketed name, is not keyed.
        if (c == u'\'' || c == u'[' || c == u']' || c == u'!')
            return false;
        if (c == u':') {
            // Only between two cell references, each written whole.
            if (lastEnd != i || rangeOpen)
                return false;
            rangeOpen = true;
            key += u':';
            ++i;
            continue;
        }
        if (!IsFormulaWordChar(c)) {
            if (rangeOpen)
                return false;
            key += c;
            ++i;
            continue;
        }
        // A cell reference: $? letters $? digits, not a function's name.
        const RunReference ref = ScanRunReference(text, i);
        const size_t end = ref.end;
        const std::u16string_view run = ref.run;
        // A name such as LOG10 looks like a cell and is told apart only by the parenthesis after
        // it.
        const bool call = end < text.size() && text[end] == u'(';
        const bool reference = ref.letters > 0 && ref.digits > 0 && ref.whole && !call;
        if (!reference) {
            // Whole columns or rows, or a word that might be a reference (small letters, a
            // "$", letters then digits) are not keyed: only a name or a number stays as it is.
            const bool lettersThenDigits = [&] {
                size_t a = 0;
                while (a < run.size() && ((run[a] >= u'A' && run[a] <= u'Z') || (run[a] >= u'a' && run[a] <= u'z')))
                    ++a;
                return a > 0 && a < run.size() && run[a] >= u'0' && run[a] <= u'9';
            }();
            // Digits mixed with letters are no plain number, with E allowed for an exponent such
            // as 1E5. Taking run[0] is valid because the run holds at least the character that
            // started it.
            const bool oddNumber = run[0] >= u'0' && run[0] <= u'9' && std::any_of(run.begin(), run.end(), [](char16_t ch) {
                return ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z')) && ch != u'E' && ch != u'e';
            });
            if (rangeOpen || (end < text.size() && text[end] == u':') || run.find(u'$') != std::u16string_view::npos ||
                (lettersThenDigits && !call) || oddNumber)
                return false;
            key.append(run);
            i = end;
            continue;
        }
        const int refCol = ref.col - 1, refRow = ref.row - 1;
        // A row written as 0 gives -1 here and is refused along with positions beyond the sheet.
        if (ref.letters > 3 || ref.digits > 7 || refCol > CC_MAXCOL || refRow < 0 || refRow > CC_MAXROW)
            return false;
        // The control character marks off an encoded reference from text copied as it stands.
        key += u'\x01';
        const auto number = [&](char16_t tag, int n) {
            key += tag;
            for (char ch : std::to_string(n))
                key += char16_t(ch);
        };
        // Capital tags hold an absolute position and small ones a distance, so $A1 and A1 do not
        // give the same key even if the numbers agree.
        number(ref.colAbs ? u'C' : u'c', ref.colAbs ? refCol : refCol - col);
        number(ref.rowAbs ? u'R' : u'r', ref.rowAbs ? refRow : refRow - row);
        // When one corner is absolute and the other relative, copying can move one past the other.
        // $B$1:A1 in C5 and $B$1:C1 in E5 have equal distances, but the second corner lies left of
        // the first only in the former, so the keys must differ.
        if (rangeOpen) {
            // A range keeps its corners in order: whether they swap sets which is first.
            key += refCol < lastCol ? u'<' : u'-';
            key += refRow < lastRow ? u'<' : u'-';
            rangeOpen = false;
        }
        key += u'\x01';
        // Kept for the next colon, which is accepted only directly at lastEnd, and for comparing
        // the corners of the range it opens.
        lastCol = refCol;
        lastRow = refRow;
        lastEnd = end;
        i = end;
    }
    // A range still waiting for its second corner gives no key.
    return !rangeOpen;
}

// Drops leading blanks and one equals sign, then parses and prints. Empty text comes back both for
// an empty formula and for one that cannot be translated, so a caller cannot tell these apart by
// the result.
std::u16string TranslateFormula(std::u16string_view text, bool withEquals)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == u'=')
        text.remove_prefix(1);
    if (text.empty())
        return {};
    Parser parser(text);
    NodePtr root = parser.ParseWhole();
    if (!root)
        return {};
    Translator t;
    t.Print(root.get());
    // A failed translation may already have written part of the formula, so the flag is tested
    // before the text is used.
    if (!t.ok || t.out.empty())
        return {};
    return withEquals ? u"=" + t.out : t.out;
}

// Rewrites the text as if the formula were copied by that many columns and rows: A1+$B2 moved by 1
// and 2 becomes B3+$B4. Absolute parts stay and everything else is copied as it stands. On failure
// out is empty. It is also cleared at the start, so text must not be a view into it.
bool MoveFormulaText(std::u16string_view text, int cols, int rows, std::u16string& out)
{
    out.clear();
    const auto fail = [&] {
        out.clear();
        return false;
    };
    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == u'"' || c == u'\'' || c == u'[') {
            // A text, a quoted sheet name or a bracketed book or column as it stands (a doubled
            // quote closes and opens again).
            const size_t close = text.find(c == u'[' ? u']' : c, i + 1);
            if (close == std::u16string_view::npos)
                return fail();
            out.append(text.substr(i, close + 1 - i));
            i = close + 1;
            continue;
        }
        if (!IsFormulaWordChar(c)) {
            out += c;
            ++i;
            continue;
        }
        // A cell reference: $? capitals $? digits, not a function's or a sheet's name.
        const RunReference ref = ScanRunReference(text, i);
        const size_t end = ref.end;
        const std::u16string_view run = ref.run;
        // A word before a parenthesis or an exclamation mark is a function or a sheet, so Q1 in
        // Q1!A1 stays while A1 moves.
        const bool named = end < text.size() && (text[end] == u'(' || text[end] == u'!');
        const bool before = i > 0 && text[i - 1] == u':', after = end < text.size() && text[end] == u':';
        if (ref.letters == 0 || ref.digits == 0 || !ref.whole || named || ref.letters > 3 || ref.digits > 7) {
            // A whole row or column beside a colon moves too: not said here.
            if ((before || after) && (ref.digits == 0 || ref.letters == 0) && !named)
                return fail();
            out.append(run);
            i = end;
            continue;
        }
        // The scanned column and row count from 1, and the limits below count from 0.
        const int newCol = ref.colAbs ? ref.col - 1 : ref.col - 1 + cols;
        const int newRow = ref.rowAbs ? ref.row - 1 : ref.row - 1 + rows;
        // The last column is XFD (16384) and the last row 1048576. A reference pushed off any edge
        // fails the whole move, not just that reference.
        if (newCol < 0 || newCol > 16383 || newRow < 0 || newRow > 1048575)
            return fail();
        if (ref.colAbs)
            out += u'$';
        std::u16string name;
        // Column letters have no zero digit, hence the n - 1 at each step. For index 27, n is 28:
        // 27 % 26 = 1 gives B, then n is 1 and gives A, so the name is AB.
        for (int n = newCol + 1; n > 0; n = (n - 1) / 26)
            name.insert(name.begin(), char16_t(u'A' + (n - 1) % 26));
        out += name;
        if (ref.rowAbs)
            out += u'$';
        for (char ch : std::to_string(newRow + 1))
            out += char16_t(ch);
        i = end;
    }
    return true;
}
