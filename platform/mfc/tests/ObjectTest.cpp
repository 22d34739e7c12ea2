/*
 * Checks the class records that the DECLARE_ and IMPLEMENT_ macros give to CObject subclasses, and
 * the TRY/CATCH macros with the exceptions they carry. Three small shapes use the three macro
 * levels: dynamic allows type checks, dyncreate adds creation, and serial adds lookup by name and
 * a schema number. The exception tests follow who must delete a thrown object and how errors
 * become text, message boxes and result codes.
 */
#include "platform/mfc/Afx.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
public:
    ~CShape() override = default;
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
};
IMPLEMENT_DYNCREATE(CCircle, CShape)

class CSquare : public CShape {
    DECLARE_SERIAL(CSquare)
};
IMPLEMENT_SERIAL(CSquare, CShape, 2)

TEST(CRuntimeClass, KindsAndCreation)
{
    CCircle c;
    EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(c.IsKindOf(RUNTIME_CLASS(CSquare)));
    // A dyncreate class has no schema number, so it can be created but not serialized.
    EXPECT_FALSE(c.IsSerializable());
    EXPECT_STREQ(c.GetRuntimeClass()->m_lpszClassName, "CCircle");
    EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr); // not creatable
    CObject* made = RUNTIME_CLASS(CCircle)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircle)));
    // A cast to an unrelated class gives null; the next line shows that a base class gives the
    // same pointer.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CSquare, made), nullptr);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CShape, made), made);
    delete made;
}

TEST(CRuntimeClass, SerialClassesAreFoundByName)
{
    EXPECT_EQ(CRuntimeClass::FromName("CSquare"), RUNTIME_CLASS(CSquare));
    EXPECT_EQ(CRuntimeClass::FromName(u"CSquare"), RUNTIME_CLASS(CSquare));
    EXPECT_EQ(CRuntimeClass::FromName("csquare"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CCircle"), nullptr); // only registered classes
    // Registering by hand makes a non-serial class findable by name; AfxClassTerm below takes it
    // out again.
    AfxClassInit(RUNTIME_CLASS(CCircle));
    CObject* c = CRuntimeClass::CreateObject("CCircle");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsKindOf(RUNTIME_CLASS(CCircle)));
    delete c;
    AfxClassTerm(RUNTIME_CLASS(CCircle));
    EXPECT_EQ(CRuntimeClass::FromName("CCircle"), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CSquare)->m_wSchema, 2u);
}

TEST(Exceptions, MacrosDeleteUnlessPassedOn)
{
    int caught = 0;
    TRY
    {
        AfxThrowArchiveException(CArchiveException::badSchema, u"doc.qzw");
    }
    CATCH(CFileException, e)
    {
        caught = 1;
    }
    AND_CATCH(CArchiveException, e)
    {
        // Copied out here because END_CATCH deletes the exception; a 1 would mean the wrong
        // handler ran.
        caught = e->m_cause;
    }
    END_CATCH
    EXPECT_EQ(caught, CArchiveException::badSchema);

    CException* passed = nullptr;
    try {
        TRY
        {
            AfxThrowFileException(CFileException::endOfFile, -1, u"x");
        }
        CATCH_ALL(e)
        {
            THROW_LAST();
        }
        END_CATCH_ALL
    } catch (CException* e) {
        // THROW_LAST hands ownership to this handler, so the test must call Delete itself.
        passed = e;
    }
    ASSERT_NE(passed, nullptr);
    EXPECT_TRUE(passed->IsKindOf(RUNTIME_CLASS(CFileException)));
    EXPECT_EQ(static_cast<CFileException*>(passed)->m_cause, CFileException::endOfFile);
    passed->Delete();
}

TEST(Exceptions, MessagesAndReporting)
{
    CArchiveException e(CArchiveException::endOfFile, u"a.qzw");
    TCHAR buf[10];
    EXPECT_TRUE(e.GetErrorMessage(buf, 10));
    EXPECT_EQ(std::u16string(buf).size(), 9u); // cut to the buffer
    // Static, so the lambda can reach it without a capture.
    static std::u16string shown;
    qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT, UINT) {
        shown = text;
        return 1;
    });
    EXPECT_EQ(e.ReportError(), 1);
    EXPECT_NE(shown.find(u"a.qzw"), std::u16string::npos);
    qvmfc::SetMessageBoxHook(nullptr);
    EXPECT_EQ(COleException::Process(&e), E_UNEXPECTED);
    COleException ole(E_NOTIMPL);
    EXPECT_EQ(COleException::Process(&ole), E_NOTIMPL);
    CMemoryException mem;
    EXPECT_EQ(COleException::Process(&mem), E_OUTOFMEMORY);
    EXPECT_EQ(CFileException::OsErrorToException(32), CFileException::sharingViolation);
}
