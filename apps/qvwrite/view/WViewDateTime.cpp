// The insert date and time commands: the date and time dialog on a new field at the caret.
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/DateTimeDlg.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/text/TextBody.h"

#include <memory>
#include <string>

void CWView::OnInsertDateTime() { InsertDateTime(false); }
void CWView::OnInsertTime() { InsertDateTime(true); }

void CWView::InsertDateTime(bool timeOnly)
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    const int pos = body->caretPos;
    GDateTime working(pos, body);
    if (timeOnly) {
        CString picture;
        picture.LoadString(14962);
        const int lf = picture.Find(u'\n');
        working.m_strPicture = lf >= 0 ? picture.Left(lf) : picture;
    }
    CWDateTimeDlg dialog(working);
    if (dialog.DoModal() != IDOK)
        return;
    std::unique_ptr<GDateTime> field = dialog.TakeField();
    if (!field)
        return;
    field->Update();
    m_pDoc->LockLayout(0);
    if (dialog.m_bAsField) {
        field->m_nPos = pos;
        field->m_pBody = body;
        body->InsertField(field.release(), TRUE);
    } else {
        const std::u16string text = field->GetText(0);
        body->InsertText(pos, text, nullptr, TRUE);
        body->SetCaret(pos + int(text.size()));
    }
    m_pDoc->LockLayout(1);
    UpdateCaret(FALSE);
}
