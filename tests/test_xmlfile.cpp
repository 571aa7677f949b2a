// The XML access class: lookups, counts, messages and the life of the document.
#include <gtest/gtest.h>

#include <string>

#include "tinerxml.h"
#include "workdir.h"

namespace {

class XmlFile : public ::testing::Test {
protected:
    workdir dir;
    xmlfile xml;

    // Loads text written to f.xml; the messages printed land in out.
    TiXmlElement* load(const std::string& text) {
        dir.write("f.xml", text);
        TiXmlElement* root = nullptr;
        out = capturestdout([&] { root = xml.getxmlfirstelement("f.xml"); });
        return root;
    }

    // out is overwritten by every load, so a test that loads in a loop only ever sees the messages
    // of its latest load.
    std::string out;
};

// The element named root can follow a declaration, comments and a sibling element, and the test
// expects the loader to pass over all of them.
TEST_F(XmlFile, RootFoundAfterDeclarationCommentsAndOtherElements) {
    TiXmlElement* root = load(
        "<?xml version=\"1.0\"?>\n<!-- first -->\n<other x=\"9\"/>\n<!-- second -->\n"
        "<root w=\"800\"><graphics h=\"600\"/></root>\n");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(out, "");
    EXPECT_STREQ(root->Value(), "root");
    EXPECT_STREQ(root->Attribute("w"), "800");
    // xmlDoc stays set after a successful load, which keeps the returned elements usable until
    // endxml sets it back to null.
    EXPECT_NE(xml.xmlDoc, nullptr);
    TiXmlElement* g = xml.getelement(root, "graphics");
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->Attribute("h"), "600");
    xml.endxml();
    EXPECT_EQ(xml.xmlDoc, nullptr);
}

// Other spellings of root, and a root nested one level down, both count as not found. A failed
// load prints one message and keeps no document.
TEST_F(XmlFile, TopElementMustBeNamedRootExactly) {
    struct {
        const char* text;
    } cases[] = {
        {"<Root><a/></Root>"},
        {"<ROOT/>"},
        {"<settings><root/></settings>"},
        {"<!-- only a comment --><notroot/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The fixture's single xmlfile is reused for every case, so each case also shows that a
        // failed load leaves the object ready for the next one.
        EXPECT_EQ(load(c.text), nullptr);
        EXPECT_EQ(out, "couldnt find root(must be called root) element in f.xml\n");
        EXPECT_EQ(xml.xmlDoc, nullptr);
    }
}

// An absent file, an empty file, a whitespace-only file and every kind of parse error all give the
// same result: a null root, one "couldnt find file" message naming the file, and no document kept.
TEST_F(XmlFile, MissingEmptyAndMalformedFilesGiveTheSameMessage) {
    struct {
        const char* name;
        const char* text;  // null: the file is not written
    } cases[] = {
        {"missing.xml", nullptr},
        {"empty.xml", ""},
        {"blank.xml", "   \n\t\n"},
        {"unclosed.xml", "<root><a></root>"},
        {"garbage.xml", "this is not xml <<<"},
        {"truncated.xml", "<root w=\"1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text) dir.write(c.name, c.text);
        // The non-null start value is never dereferenced. It only shows that the call really wrote
        // nullptr instead of leaving root untouched.
        TiXmlElement* root = reinterpret_cast<TiXmlElement*>(1);
        std::string text = capturestdout([&] { root = xml.getxmlfirstelement(c.name); });
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(text, std::string("couldnt find file ") + c.name + "\n");
        EXPECT_EQ(xml.xmlDoc, nullptr);
    }
}

TEST_F(XmlFile, FileNameIsPrintedAsGiven) {
    std::string text = capturestdout([&] { xml.getxmlfirstelement("sub/../nowhere.xml"); });
    EXPECT_EQ(text, "couldnt find file sub/../nowhere.xml\n");
}

// A failed getelement also drops the document (xmlDoc becomes null), so each iteration loads
// again. The name "root" shows that the root element is not matched as its own child.
TEST_F(XmlFile, EveryLookupOnAnEmptyRootFails) {
    for (const char* name : {"graphics", "playerglobal", "menulist", "root"}) {
        SCOPED_TRACE(name);
        TiXmlElement* root = load("<root></root>");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(xml.countchildren(root), 0);
        TiXmlElement* e = reinterpret_cast<TiXmlElement*>(1);
        std::string text = capturestdout([&] { e = xml.getelement(root, name); });
        EXPECT_EQ(e, nullptr);
        EXPECT_EQ(text, std::string("error! xml element ") + name + " didnt load!\n");
        EXPECT_EQ(xml.xmlDoc, nullptr);
    }
}

// With siblings interleaved, the first match in document order is returned: "a" gives n=1 and "b"
// gives n=0.
TEST_F(XmlFile, FirstOfTwoChildrenOfOneNameIsReturned) {
    TiXmlElement* root = load("<root><b n=\"0\"/><a n=\"1\"/><b n=\"2\"/><a n=\"3\"/></root>");
    ASSERT_NE(root, nullptr);
    TiXmlElement* a = xml.getelement(root, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->Attribute("n"), "1");
    TiXmlElement* b = xml.getelement(root, "b");
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->Attribute("n"), "0");
    xml.endxml();
}

// "c" is a grandchild of a, so a lookup from root does not reach it, while a lookup from a does
// find b.
TEST_F(XmlFile, OnlyDirectChildrenAreSearched) {
    TiXmlElement* root = load("<root><a><b><c/></b></a></root>");
    ASSERT_NE(root, nullptr);
    TiXmlElement* a = xml.getelement(root, "a");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(xml.getelement(a, "b"), nullptr);
    TiXmlElement* c = reinterpret_cast<TiXmlElement*>(1);
    std::string text = capturestdout([&] { c = xml.getelement(root, "c"); });
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(text, "error! xml element c didnt load!\n");
    EXPECT_EQ(xml.xmlDoc, nullptr);
}

// "Graphics" in the file does not match a lookup for "graphics".
TEST_F(XmlFile, NamesAreComparedWithCase) {
    TiXmlElement* root = load("<root><Graphics/></root>");
    ASSERT_NE(root, nullptr);
    std::string text = capturestdout([&] { EXPECT_EQ(xml.getelement(root, "graphics"), nullptr); });
    EXPECT_EQ(text, "error! xml element graphics didnt load!\n");
}

// Only element children are counted. Comments, text nodes and grandchildren are not. For example,
// mixed holds the texts a, b, c and d and the elements p, q and r, and the s and t inside r are
// not counted, which gives 3.
TEST_F(XmlFile, CountChildrenCountsElementsOnly) {
    TiXmlElement* root = load(
        "<root>"
        "<two><x/><!-- between --><y>inner text</y></two>"
        "<text>just some text</text>"
        "<none/>"
        "<mixed>a<p/>b<q/>c<r><s/><t/></r>d</mixed>"
        "</root>");
    ASSERT_NE(root, nullptr);
    struct {
        const char* name;
        int count;
    } cases[] = {{"two", 2}, {"text", 0}, {"none", 0}, {"mixed", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiXmlElement* e = xml.getelement(root, c.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(xml.countchildren(e), c.count);
    }
    // The root has four element children: two, text, none and mixed.
    EXPECT_EQ(xml.countchildren(root), 4);
    xml.endxml();
}

// Every document is freed exactly once, whatever the caller does after a
// failure; the sanitizer build reports any double free or leak here.
TEST_F(XmlFile, EndxmlAfterAFailureAndTwiceIsHarmless) {
    TiXmlElement* root = load("<root><a/></root>");
    ASSERT_NE(root, nullptr);
    // After this failed lookup xmlDoc is null, so the test uses no element taken from root from
    // here on.
    capturestdout([&] { EXPECT_EQ(xml.getelement(root, "missing"), nullptr); });
    EXPECT_EQ(xml.xmlDoc, nullptr);
    xml.endxml();
    xml.endxml();
    EXPECT_EQ(xml.xmlDoc, nullptr);
}

TEST_F(XmlFile, EndxmlAfterAFailedLoadIsHarmless) {
    // One wrong root name and one parse failure, each followed by two endxml calls.
    for (const char* text : {"<Root/>", "<root"}) {
        SCOPED_TRACE(text);
        load(text);
        xml.endxml();
        xml.endxml();
        EXPECT_EQ(xml.xmlDoc, nullptr);
    }
}

// A new object holds no document, and endxml on it changes nothing.
TEST(XmlFileLife, StartsWithoutADocumentAndEndxmlDoesNothing) {
    xmlfile x;
    EXPECT_EQ(x.xmlDoc, nullptr);
    x.endxml();
    EXPECT_EQ(x.xmlDoc, nullptr);
}

// Three objects go out of scope without endxml, so freeing each document is left to the
// destructor.
TEST(XmlFileLife, ObjectLeftWithoutEndxmlFreesItsDocument) {
    workdir dir;
    dir.write("f.xml", "<root><a><b/></a></root>");
    for (int n = 0; n < 3; ++n) {
        xmlfile x;
        TiXmlElement* root = x.getxmlfirstelement("f.xml");
        ASSERT_NE(root, nullptr);
        EXPECT_NE(x.getelement(root, "a"), nullptr);
    }
}

// A second load replaces the document already held, and a later failed load leaves xmlDoc null
// even though a document was held before it.
TEST(XmlFileLife, SecondLoadWithoutEndxmlReplacesTheFirstDocument) {
    workdir dir;
    dir.write("one.xml", "<root n=\"1\"/>");
    dir.write("two.xml", "<root n=\"2\"/>");
    xmlfile x;
    ASSERT_NE(x.getxmlfirstelement("one.xml"), nullptr);
    TiXmlElement* root = x.getxmlfirstelement("two.xml");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Attribute("n"), "2");
    std::string text = capturestdout([&] { EXPECT_EQ(x.getxmlfirstelement("three.xml"), nullptr); });
    EXPECT_EQ(text, "couldnt find file three.xml\n");
    EXPECT_EQ(x.xmlDoc, nullptr);
}

// A caller that goes on after a failed lookup passes the null element along.
TEST(XmlFileLife, NullElementIsAMissingElement) {
    workdir dir;
    dir.write("f.xml", "<root><a/></root>");
    xmlfile x;
    TiXmlElement* root = x.getxmlfirstelement("f.xml");
    ASSERT_NE(root, nullptr);
    TiXmlElement* b = nullptr;
    std::string text = capturestdout([&] {
        // The inner lookup fails and returns null, and the outer call gets that null as its
        // parent. Both messages are printed, inner first.
        b = x.getelement(x.getelement(root, "missing"), "b");
    });
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(text, "error! xml element missing didnt load!\nerror! xml element b didnt load!\n");
    // countchildren treats a null element as having no children.
    EXPECT_EQ(x.countchildren(nullptr), 0);
    x.endxml();
}

}  // namespace
