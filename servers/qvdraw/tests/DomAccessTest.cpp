/*
 * Tests the wrapper over the XML document model that the shape definitions are read through. Text
 * goes into a memory stream, load_text turns it into a document, and root_of picks the top element
 * by name. A failed load gives a null node, so the helpers pass null along and the tests check
 * before they go on.
 */
#include "servers/qvdraw/shape-model/DomAccess.h"
#include "servers/qvdraw/shape-model/Ideal.h"

#include "platform/com/ObjBase.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using namespace qvo;
using namespace qvo::xml::dom;

namespace {

// The XML library is registered once, before the first test, because creating a document depends
// on it. COM is started and stopped around each test, so nodes must not outlive the test body.
class DomAccess : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        HMODULE msxml = LoadLibraryW(u"msxml6");
        ASSERT_TRUE(msxml);
        auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(msxml, "DllRegisterServer"));
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg(), S_OK);
    }
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    static TPtr<I_node> load_text(const std::string& text)
    {
        // The TRUE argument ties the memory to the stream, so the Release below frees both.
        IStream* s = nullptr;
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &s)))
            return {};
        ULONG written = 0;
        s->Write(text.data(), ULONG(text.size()), &written);
        LARGE_INTEGER zero{};
        // Writing leaves the position at the end. Without going back to the start, the parser
        // would find nothing to read.
        s->Seek(zero, STREAM_SEEK_SET, nullptr);
        TPtr<I_node> doc = load_document(ctx::c_ctx::local(), s);
        s->Release();
        return doc;
    }
    static TPtr<I_node> root_of(const TPtr<I_node>& doc, const std::u16string& name)
    {
        if (!doc)
            return {};
        // The iterator is owned by whoever asks for it, hence the unique_ptr, while find_child
        // only borrows it.
        std::unique_ptr<node_iterator> it(doc->children());
        return find_child(ctx::c_ctx::local(), it.get(), name);
    }
};

} // namespace

TEST_F(DomAccess, NodesAttributesAndIterators)
{
    TPtr<I_node> doc = load_text("<?xml version='1.0'?><r a='1'>\n  <x/>\n  <!-- note -->\n  <y b='two'/></r>");
    ASSERT_TRUE(doc);
    TPtr<I_node> r = root_of(doc, u"r");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value(), u"");
    EXPECT_EQ(r->node_type(), element_node);
    EXPECT_FALSE(r->owner_document());
    TPtr<I_node_map> attrs = r->attributes();
    ASSERT_TRUE(attrs);
    EXPECT_EQ(attrs->named_item(u"a")->value(), u"1");
    // Attribute names are matched by case, and the b that follows belongs to the child y, not to
    // this element.
    EXPECT_FALSE(attrs->named_item(u"A"));
    EXPECT_FALSE(attrs->named_item(u"b"));

    // Comments stay, blank text does not: three children.
    TPtr<I_node_list> kids = r->child_nodes();
    ASSERT_EQ(kids->length(), 3);
    EXPECT_EQ(kids->item(1)->node_type(), comment_node);
    EXPECT_FALSE(kids->item(3));
    std::unique_ptr<node_iterator> it(kids->iterator());
    // Four steps over three children go one past the last, which must leave the iterator done and
    // still able to reset.
    for (int i = 0; i < 4; ++i)
        it->next();
    EXPECT_TRUE(it->is_done());
    it->reset();
    EXPECT_EQ(it->current()->name(), u"x");
    EXPECT_EQ(find_child(ctx::c_ctx::local(), it.get(), u"y")->name(), u"y");
    EXPECT_FALSE(find_child(ctx::c_ctx::local(), it.get(), u"z"));
    EXPECT_EQ(r->last_child()->previous_sibling()->node_type(), comment_node);
    EXPECT_EQ(r->first_child()->parent()->name(), u"r");
    EXPECT_FALSE(wrap_node(ctx::c_ctx::local(), nullptr));
}

TEST_F(DomAccess, MalformedAndMissingInput)
{
    TPtr<I_node> bad = load_text("<r><unclosed></r>");
    // Either outcome is accepted, a null document or an empty one; what matters is that no
    // half-read element can be found.
    if (bad) {
        EXPECT_FALSE(root_of(bad, u"unclosed"));
    }
    EXPECT_FALSE(load_document(ctx::c_ctx::local(), nullptr));
    TPtr<I_node> none = load_document_file(ctx::c_ctx::local(), u"/no/such/file.xml");
    if (none) {
        EXPECT_FALSE(none->has_children());
    }
}

TEST_F(DomAccess, GeneratedPresetsLoadThroughTheDocumentObjectModel)
{
    std::ifstream in(std::string(QVDRAW_GEN_DIR) + "/SHAPES.xml", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // If the file cannot be opened, the text is empty and no root is found, so the check below
    // stops the test. The name must match the root element letter for letter.
    TPtr<I_node> root = root_of(load_text(ss.str()), u"presetShapeDefinitons");
    ASSERT_TRUE(root);
    int read = 0;
    for (TPtr<I_node> e = root->first_child(); e; e = e->next_sibling()) {
        // A fresh object for each element keeps parts of one definition from leaking into the
        // next. Elements that do not read as a definition are passed over without being counted.
        shapes::IDEAL_parts parts;
        if (shapes::xml::read_definition(ctx::c_ctx::local(), e, parts).succeeded())
            ++read;
    }
    EXPECT_EQ(read, 187);
}
