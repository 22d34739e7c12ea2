// The double-click action on the text: an object under the selection opens its dialog (a list label
// its command), plain text selects its word.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/dialogs/CountDialogs.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/view/WView.h"

#include <algorithm>

namespace {

// The view's bullets-and-numbering command.
constexpr UINT FormatBulletsNumberingCommand = 38537;

} // namespace

// Only an empty selection or one of a single character can name an object. The object's kind then
// picks the branch, and kinds with no branch of their own, such as tables, leave the text and
// selection as they are. An edited field is not changed in place: its character is deleted and the
// dialog's result inserted at the same position.
void CTextBody::EditObjectOrSelectWord(CWView* view)
{
    const int s = std::min(selStart, selEnd), e = std::max(selStart, selEnd);
    // The selection may run backwards: from 7 to 6 it gives s = 6, e = 7 and looks at 6. With
    // nothing selected the caret's position counts.
    const int at = s == e ? caretPos : s;
    GField* field = nullptr;
    if (e - s <= 1 && at >= 0 && at < GetTextLength() && text[at] == 1)
        field = GetFieldAt(at);
    // No field counts as Plain, so ordinary text takes the word branch.
    const int objectKind = field ? int(field->m_nKind) : int(GField::Plain);
    if (objectKind == GField::Plain) {
        int ws = 0, we = 0;
        GetWordBounds(caretPos, ws, we);
        if (we > ws)
            SetSelection(ws, we);
    } else if (objectKind == GField::PageNum) {
        CWPageNumDlg dialog(*static_cast<GPageNum*>(field), view);
        if (dialog.DoModal() == IDOK) {
            if (std::unique_ptr<GPageNum> edited = dialog.TakeField()) {
                // Read before DeleteCharAt, as field is not used once its character is gone.
                const int pos = field->m_nPos;
                DeleteCharAt(pos);
                edited->m_nPos = pos;
                edited->m_pBody = this;
                InsertField(edited.release(), TRUE);
                if (document)
                    document->SetModifiedFlag(TRUE);
            }
        }
    } else if (objectKind == GField::DateTime) {
        std::unique_ptr<GDateTime> edited;
        BOOL asField = TRUE;
        // dateTimeDialog may be unset, and then nothing happens. It can also turn asField off,
        // which inserts the date as ordinary text.
        if (dateTimeDialog && dateTimeDialog(*static_cast<GDateTime*>(field), view, edited, asField) == IDOK &&
            edited) {
            const int pos = field->m_nPos;
            DeleteCharAt(pos);
            if (asField) {
                edited->m_nPos = pos;
                edited->m_pBody = this;
                InsertField(edited.release(), TRUE);
            } else {
                // Updated first, so that the text taken from it is current.
                edited->Update();
                const std::u16string shown = edited->GetText(0);
                InsertText(pos, shown, nullptr, TRUE);
            }
            if (document)
                document->SetModifiedFlag(TRUE);
        }
    } else if (objectKind == GField::List) {
        if (view)
            view->OnCmdMsg(FormatBulletsNumberingCommand, CN_COMMAND, nullptr, nullptr);
    }
    if (view)
        view->UpdateCaret();
}
