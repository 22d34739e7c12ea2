// Reads arbitrary bytes as an archive of strings and objects: each step takes an operation
// byte, then a wide or narrow string, an object of any class, an object of a requested class or
// a text line. Every node read is freed at the end, whatever the archive said.
#include "platform/mfc/Archive.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/List.h"
#include "platform/mfc/Map.h"
#include "platform/mfc/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <set>

namespace {

std::set<CObject*>& Live()
{
    static std::set<CObject*> live;
    return live;
}

} // namespace

// A node with the kinds of members documents store; children are references, not owned.
class CFuzzNode : public CObject {
    DECLARE_SERIAL(CFuzzNode)
public:
    CFuzzNode() { Live().insert(this); }
    ~CFuzzNode() override { Live().erase(this); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            return;
        ar >> m_name >> m_narrow >> m_value >> m_rect >> m_other;
        m_children.Serialize(ar);
        m_names.Serialize(ar);
        m_words.Serialize(ar);
        m_map.Serialize(ar);
    }

private:
    CString m_name;
    CStringA m_narrow;
    int m_value = 0;
    RECT m_rect{};
    CObject* m_other = nullptr;
    CObArray m_children;
    CStringArray m_names;
    CDWordArray m_words;
    CMapStringToString m_map;
};
IMPLEMENT_SERIAL(CFuzzNode, CObject, 1)

// Reads whatever schema was stored.
class CFuzzLeaf : public CObject {
    DECLARE_SERIAL(CFuzzLeaf)
public:
    CFuzzLeaf() { Live().insert(this); }
    ~CFuzzLeaf() override { Live().erase(this); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            return;
        UINT schema = ar.GetObjectSchema();
        if (schema >= 2)
            ar >> m_text;
        m_list.Serialize(ar);
    }

private:
    CString m_text;
    CStringList m_list;
};
IMPLEMENT_SERIAL(CFuzzLeaf, CObject, VERSIONABLE_SCHEMA | 2)

namespace {

// Containers that hold objects they do not own stay out of the class list, so that every object
// an archive can create is one of the nodes above.
void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (CRuntimeClass* c : {RUNTIME_CLASS(CObArray), RUNTIME_CLASS(CObList), RUNTIME_CLASS(CMapStringToOb),
                             RUNTIME_CLASS(CMapWordToOb), RUNTIME_CLASS(CByteArray), RUNTIME_CLASS(CWordArray),
                             RUNTIME_CLASS(CDWordArray), RUNTIME_CLASS(CStringArray), RUNTIME_CLASS(CStringList),
                             RUNTIME_CLASS(CMapStringToString)})
        AfxClassTerm(c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    CMemFile file;
    if (size)
        file.Write(data, UINT(size));
    file.SeekToBegin();
    try {
        CArchive ar(&file, CArchive::load, 512);
        for (int step = 0; step < 64; ++step) {
            BYTE op = 0;
            ar >> op;
            switch (op % 5) {
            case 0: {
                CString s;
                ar >> s;
                break;
            }
            case 1: {
                CStringA s;
                ar >> s;
                break;
            }
            case 2:
                ar.ReadObject(nullptr);
                break;
            case 3:
                ar.ReadObject(RUNTIME_CLASS(CFuzzNode));
                break;
            case 4: {
                CString line;
                ar.ReadString(line);
                break;
            }
            }
        }
    } catch (CException* e) {
        e->Delete();
    }
    while (!Live().empty())
        delete *Live().begin();
    return 0;
}
