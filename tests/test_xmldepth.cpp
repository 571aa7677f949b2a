// The nesting check that keeps deeply nested files away from TinyXML's
// recursive parser, and the loads that go through it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tinerxml.h"
#include "workdir.h"
#include "xmldepth.h"

namespace {

const std::string bom = "\xEF\xBB\xBF";

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A root holding elements down to the given nesting, root counted.
std::string nested(int depth) {
    return "<root>" + repeat("<a>", depth - 1) + repeat("</a>", depth - 1) + "</root>";
}

// Depth of the tree TinyXML built, whole or left part-way by an error,
// walked without recursion; 0 for no element.
int treedepth(const TiXmlDocument& doc) {
    int most = 0, depth = 1;
    const TiXmlNode* n = doc.FirstChild();
    while (n) {
        if (n->ToElement() && depth > most) most = depth;
        if (n->FirstChild()) {
            n = n->FirstChild();
            ++depth;
            continue;
        }
        while (n != &doc && !n->NextSibling()) {
            n = n->Parent();
            --depth;
        }
        n = n == &doc ? nullptr : n->NextSibling();
    }
    return most;
}

struct tinyxmlload {
    bool ok;
    int depth;
};

// What TinyXML alone makes of a file.
tinyxmlload plainload(const char* name) {
    TiXmlDocument doc(name);
    bool ok = doc.LoadFile();
    return {ok, treedepth(doc)};
}

// getxmlfirstelement on a file TinyXML alone loads as before.
void expectloadsasbefore(const char* name) {
    std::string before;
    {
        TiXmlDocument doc(name);
        if (!doc.LoadFile())
            before = std::string("couldnt find file ") + name + "\n";
        else if (!doc.FirstChildElement("root"))
            before = std::string("couldnt find root(must be called root) element in ") + name + "\n";
    }
    xmlfile xml;
    TiXmlElement* root = nullptr;
    std::string out = capturestdout([&] { root = xml.getxmlfirstelement(name); });
    EXPECT_EQ(out, before);
    EXPECT_EQ(root != nullptr, before.empty());
}

void expectrefused(const char* name) {
    xmlfile xml;
    TiXmlElement* root = reinterpret_cast<TiXmlElement*>(1);
    std::string out = capturestdout([&] { root = xml.getxmlfirstelement(name); });
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(out, std::string("couldnt find file ") + name + "\n");
    EXPECT_EQ(xml.xmlDoc, nullptr);
}

// Text written to f.xml: the check finds the fault, and the load is refused.
void expectfault(const workdir& dir, const std::string& text, xmlfault fault, int nesting) {
    dir.write("f.xml", text);
    xmlcheck check = checkxml("f.xml");
    EXPECT_EQ(check.fault, fault);
    EXPECT_EQ(check.size, static_cast<long long>(text.size()));
    EXPECT_EQ(check.nesting, nesting);
    expectrefused("f.xml");
}

TEST(XmlNesting, FilesThatLoadAsBefore) {
    struct {
        const char* name;
        std::string text;
        int nesting;
    } cases[] = {
        {"comments", "<!-- <root> --><root><!-- <a><a> </a> --><a/><!----></root>", 2},
        {"cdata", "<root><x><![CDATA[<a><a>]]><![CDATA[</x>]]></x></root>", 2},
        {"processing instructions", "<?style href=\"s\"?><root><?pi data?><a/></root><?end?>", 2},
        {"doctype", "<!DOCTYPE root SYSTEM \"r.dtd\">\n<root><a/></root>", 2},
        // TinyXML ends the DOCTYPE at its first '>' and stops at the "]>" left over.
        {"doctype with an internal subset", "<!DOCTYPE root [\n<!ELEMENT root ANY>\n]>\n<root><a/></root>", 0},
        {"utf-8 byte order mark", bom + "<root><a><b/></a></root>", 3},
        {"utf-8 declaration",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><a>caf\xC3\xA9 \xE2\x82\xAC</a></root>", 2},
        {"latin-1 declaration: high bytes are single characters",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><root><a>\xE3</a><b>\xF0</b></root>", 2},
        {"quoted attribute values", "<root><a v=\">\" w='/' x=\"</a>\" y='</root>'><b z=\"/>\"/></a></root>", 3},
        {"self-closing elements", "<root><a/><b /><c x=\"1\"/><d\n/></root>", 2},
        {"crlf line ends", "<root>\r\n<a>\r\n<b/>\r\n</a>\r\n</root>\r\n", 3},
        {"cr line ends", "<root>\r<a\r/>\r</root\r>\r", 2},
        {"entities", "<root><a>&lt;/a&gt; &#60;/a&#62; &#x3c;/a&#x3e; &amp; &bogus;</a></root>", 2},
        {"at the bound", nested(MAXXMLDEPTH), MAXXMLDEPTH},
        {"empty", "", 0},
        {"no element", "<!-- just this -->", 0},
    };
    workdir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("f.xml", c.text);
        EXPECT_EQ(xmlnesting("f.xml"), c.nesting);
        EXPECT_EQ(plainload("f.xml").depth, c.nesting);
        expectloadsasbefore("f.xml");
    }
}

TEST(XmlNesting, TheGamesOwnFiles) {
    struct {
        const char* name;
        int nesting;
    } cases[] = {{"settings.xml", 2}, {"skivolvl.xml", 4}, {"menu.xml", 3}};
    workdir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.copydata(c.name);
        EXPECT_EQ(xmlnesting(c.name), c.nesting);
        xmlfile xml;
        std::string out = capturestdout([&] { EXPECT_NE(xml.getxmlfirstelement(c.name), nullptr); });
        EXPECT_EQ(out, "");
    }
}

TEST(XmlNesting, FilesThatCannotBeRead) {
    workdir dir;
    std::filesystem::create_directory("folder.xml");
    ASSERT_EQ(mkfifo("pipe.xml", 0600), 0);
    // A check that blocks on the pipe ends the test program instead of hanging it.
    alarm(30);
    for (const char* name : {"missing.xml", "folder.xml", "pipe.xml", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(name ? name : "no name");
        xmlcheck c = checkxml(name);
        EXPECT_EQ(c.fault, XMLUNREADABLE);
        EXPECT_EQ(c.size, 0);
        EXPECT_EQ(c.nesting, -1);
        if (name) expectrefused(name);
    }
    alarm(0);
}

// XML has no NUL character, and TinyXML, stepping over one after a lead byte,
// walks its position tracker over the same bytes again for every later node.
TEST(XmlNesting, FilesWithANulByteAreRefused) {
    const std::string nul(1, '\0');
    struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"first byte", nul + "<root/>"},
        {"last byte", "<root/>" + nul},
        {"text after a nul", "<root><a/></root>" + nul + "<b><b><b>"},
        {"nul after a lead byte", bom + "<a\xE3>" + repeat("\xE3", 30) + "\xE3" + nul + "x" + repeat("<b/>", 10) +
                                      "</a\xE3>"},
        {"nul after a lead byte in a value", bom + "<root v=\"\xC3" + nul + "\"/>"},
        {"deep after a nul", bom + "<root>\xE3" + nul + "a" + repeat("<a>", MAXXMLDEPTH + 44)},
    };
    workdir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectfault(dir, c.text, XMLNULBYTE, -1);
    }
}

// Line ends become LF in place, and the bytes they free stay after the text's
// terminator. A lead byte at the end takes TinyXML over it onto those bytes,
// which it parses as nodes, each walking its position tracker back over the text.
TEST(XmlNesting, FilesThatEndWithinACharacterAreRefused) {
    auto pastend = [](int nodes, int run) {
        const std::string left = repeat("<b/>", nodes) + "<!--\"/><d\xE3>" + repeat("\xE3", run);
        return bom + "<a>" + repeat("\r\n", static_cast<int>(left.size()) + 1) + "<c v=\"" + left;
    };
    struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"nodes past the text", pastend(40, 3 * 40 + 1)},
        // Where no line end freed bytes, TinyXML would read past its buffer.
        {"text ends in a lead byte", bom + "<root>ab\xE3"},
        {"attribute value ends in a lead byte", bom + "<root v=\"\xF0"},
        {"declaration ends in a lead byte", bom + "<?xml version='\xC3"},
        {"lead byte last after crlfs", bom + "<root>\r\n\r\n\r\nab\xE3"},
    };
    workdir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectfault(dir, c.text, XMLPASTEND, MAXXMLDEPTH + 1);
    }
}

// The size is checked before anything is read: TinyXML's column counter
// overflows on a line of 2^29 characters.
TEST(XmlNesting, FilesLargerThanTheBoundAreRefused) {
    workdir dir;
    dir.write("f.xml", "<root/>" + std::string(static_cast<size_t>(MAXXMLBYTES) - 7, ' '));
    xmlcheck at = checkxml("f.xml");
    EXPECT_EQ(at.fault, XMLREADABLE);
    EXPECT_EQ(at.size, MAXXMLBYTES);
    EXPECT_EQ(at.nesting, 1);
    TiXmlDocument doc("f.xml");
    EXPECT_TRUE(loadxml(doc));

    // Sparse: nothing is written, and the NUL bytes it reads as are never seen.
    ASSERT_EQ(truncate("f.xml", MAXXMLBYTES + 1), 0);
    xmlcheck over = checkxml("f.xml");
    EXPECT_EQ(over.fault, XMLTOOLARGE);
    EXPECT_EQ(over.size, MAXXMLBYTES + 1);
    EXPECT_EQ(over.nesting, -1);
    expectrefused("f.xml");
}

// Each must be refused before TinyXML sees it; most hide end tags from a
// scanner that does not read the bytes as TinyXML does.
TEST(XmlNesting, FilesThatAreRefused) {
    struct refused {
        std::string name;
        std::string text;
        bool tinyxmlcopes;  // TinyXML can be run on it to show how deep it goes
    };
    const int deep = MAXXMLDEPTH + 44;
    std::vector<refused> cases = {
        {"200000 nested elements", nested(200000), false},
        {"just above the bound", nested(MAXXMLDEPTH + 1), true},
        {"only start tags", "<root>" + repeat("<a>", 200000), false},
    };
    struct {
        const char* what;
        const char* unit;
    } hiding[] = {
        {"comment", "<a><!-- </a> -->"},
        {"cdata", "<a><![CDATA[</a>]]>"},
        {"double-quoted attribute", "<a v=\"</a>\">"},
        {"single-quoted attribute", "<a v='</a>' w=\"/>\">"},
        {"processing instruction", "<a><?pi </a>"},
        {"unknown tag", "<a><!x </a>"},
        {"hexadecimal entity", "<a>&#x</a>x41;"},
        {"decimal entity", "<a>&#</a>#65;"},
        {"entity in an attribute value", "<a v=\"&#x\"/>x41;\">"},
        {"quoted version in a declaration", "<a><?xml version=\"</a>\"?>"},
        // Only version, encoding and standalone are read as quoted.
        {"unquoted other in a declaration", "<a><?xml other=\"?>"},
    };
    const char* prefixes[] = {"", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
                              "\xEF\xBB\xBF", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"};
    for (const auto& h : hiding)
        for (const char* prefix : prefixes)
            cases.push_back({std::string(h.what) + " after \"" + prefix + "\"",
                             prefix + std::string("<root>") + repeat(h.unit, deep), true});
    // In UTF-8 a lead byte takes the next bytes with it, whatever they are.
    const std::string utf8[] = {
        bom,
        "<?xml version=\"1.0\"?>",  // no encoding named: UTF-8
        "<?xml version=\"1.0\" encoding=\"utf8\"?>",
        // The byte order mark wins over the declaration.
        bom + "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
    };
    for (const std::string& prefix : utf8) {
        cases.push_back({"lead byte in text after \"" + prefix + "\"",
                         prefix + "<root>" + repeat("<a>\xE3</a>", deep), true});
        cases.push_back({"lead byte in an attribute value after \"" + prefix + "\"",
                         prefix + "<root>" + repeat("<a v=\"\xC3\"/>\">", deep), true});
        // Read as LoadFile leaves it, CRLF is one byte: the lead byte takes the '<' too.
        cases.push_back({"lead byte before a crlf after \"" + prefix + "\"",
                         prefix + "<root>" + repeat("<a>\xE3\r\n</a>", deep), true});
    }
    // In UTF-8 a byte order mark after the '<' is skipped as white space.
    cases.push_back({"byte order marks in start tags", bom + "<root>" + repeat("<" + bom + "a>", deep), true});

    workdir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("f.xml", c.text);
        EXPECT_EQ(xmlnesting("f.xml"), MAXXMLDEPTH + 1);
        EXPECT_EQ(checkxml("f.xml").fault, XMLTOODEEP);
        if (c.tinyxmlcopes) {
            EXPECT_GT(plainload("f.xml").depth, MAXXMLDEPTH);
        }
        expectrefused("f.xml");
    }
}

// The names TinyXML's LoadFile(name) opens through its own fopen.
std::vector<std::string> tinyxmlopened;

}  // namespace

FILE* TiXmlFOpen(const char* filename, const char* mode) {
    tinyxmlopened.push_back(filename);
    return std::fopen(filename, mode);
}

namespace {

// The file that was checked is the file that is parsed: a name swapped for a
// named pipe in between would block TinyXML's own open.
TEST(XmlNesting, LoadxmlReadsTheFileItCheckedWithoutOpeningTheNameAgain) {
    workdir dir;
    dir.write("good.xml", "<root><graphics w='800'/></root>");
    {
        // The hook sees TinyXML's own opens.
        TiXmlDocument plain("good.xml");
        tinyxmlopened.clear();
        ASSERT_TRUE(plain.LoadFile());
        ASSERT_EQ(tinyxmlopened, std::vector<std::string>{"good.xml"});
    }
    tinyxmlopened.clear();
    TiXmlDocument doc("good.xml");
    ASSERT_TRUE(loadxml(doc));
    EXPECT_TRUE(tinyxmlopened.empty());
    EXPECT_STREQ(doc.Value(), "good.xml");
    EXPECT_STREQ(doc.FirstChildElement("root")->FirstChildElement("graphics")->Attribute("w"), "800");

    // A parse error is TinyXML's, as from LoadFile(name).
    dir.write("bad.xml", "<root><a></root>");
    TiXmlDocument bad("bad.xml");
    TiXmlDocument badplain("bad.xml");
    EXPECT_FALSE(loadxml(bad));
    EXPECT_FALSE(badplain.LoadFile());
    EXPECT_EQ(bad.ErrorId(), badplain.ErrorId());
    EXPECT_EQ(bad.ErrorRow(), badplain.ErrorRow());
    EXPECT_EQ(bad.ErrorCol(), badplain.ErrorCol());
}

TEST(XmlNesting, LoadxmlRefusesAsAFailedLoad) {
    workdir dir;
    dir.write("deep.xml", nested(MAXXMLDEPTH + 1));
    dir.write("good.xml", nested(3));
    TiXmlDocument doc("good.xml");
    ASSERT_TRUE(loadxml(doc));
    ASSERT_NE(doc.FirstChildElement("root"), nullptr);
    EXPECT_FALSE(doc.Error());

    TiXmlDocument deep("deep.xml");
    EXPECT_FALSE(loadxml(deep));
    EXPECT_TRUE(deep.Error());
    EXPECT_EQ(deep.FirstChild(), nullptr);

    // A document that held a tree is emptied as LoadFile empties it.
    doc.SetValue("deep.xml");
    EXPECT_FALSE(loadxml(doc));
    EXPECT_TRUE(doc.Error());
    EXPECT_EQ(doc.FirstChild(), nullptr);
    doc.SetValue("good.xml");
    EXPECT_TRUE(loadxml(doc));
    EXPECT_FALSE(doc.Error());
}

// An element's attributes up to the bound load as TinyXML alone loads them;
// one more anywhere in the file refuses it.
TEST(XmlAttributes, MoreThan256OnOneElementAreRefused) {
    auto attributes = [](int n) {
        std::string s;
        for (int k = 0; k < n; ++k) s += " a" + std::to_string(k) + "='" + std::to_string(k) + "'";
        return s;
    };
    struct {
        const char* name;
        std::string text;
        xmlfault fault;
    } cases[] = {
        {"200 on root", "<root" + attributes(200) + "/>", XMLREADABLE},
        {"256 on root", "<root" + attributes(256) + "/>", XMLREADABLE},
        {"256 on each of many elements", "<root>" + repeat("<a" + attributes(256) + "/>", 50) + "</root>",
         XMLREADABLE},
        {"257 on root", "<root" + attributes(257) + "/>", XMLCROWDED},
        {"257 on an open element", "<root><a" + attributes(257) + "></a></root>", XMLCROWDED},
        {"257 on a later element", "<root><a/><b" + attributes(10) + "/><c" + attributes(257) + "/></root>",
         XMLCROWDED},
        // TinyXML fails on the repeated name before the count passes the bound.
        {"a name repeated before the 257th", "<root" + attributes(10) + " a3='x'" + attributes(300) + "/>",
         XMLREADABLE},
    };
    workdir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("f.xml", c.text);
        xmlcheck check = checkxml("f.xml");
        EXPECT_EQ(check.fault, c.fault);
        if (c.fault == XMLREADABLE) {
            expectloadsasbefore("f.xml");
        } else {
            expectrefused("f.xml");
        }
    }
}

// Inputs built from the constructs TinyXML reads differently from a plain
// tag scanner, with random nesting.
class generator {
public:
    explicit generator(unsigned seed) : rng(seed) {}

    // Nested elements whose content is any mix of the constructs; TinyXML
    // parses them all.
    std::string wellformed() {
        static const char* prefixes[] = {
            "", "\xEF\xBB\xBF", "<?xml version=\"1.0\"?>\n", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
            "<?xml version='1.0' encoding='ISO-8859-1' standalone='yes'?>\r\n", "\xEF\xBB\xBF<?xml version=\"1.0\"?>",
            "<!DOCTYPE root SYSTEM \"r.dtd\">", "<!-- </root> -->\n<?pi x?>"};
        static const char* content[] = {
            "text", "caf\xC3\xA9", "\xE2\x82\xAC", " \n\t", "\r\n", "\r", "&lt;/a&gt;", "&#x3c;/b&#62;", "&amp;",
            "<!-- </a></b> -->", "<!---->", "<![CDATA[<a><a></a></x>]]>", "<![CDATA[]]>", "<?pi </a>?>",
            "<c/>", "<c v=\"</a>\" w='/>'/>", "<d>x</d>", "\xEF\xBB\xBF"};
        static const char* starts[] = {"<a>", "<b x=\"1\" y='>'>", "<a v=\"</a>\">", "<b\r\n>", "<a\tz = \"&#x3c;\" >"};
        std::string out = pick(prefixes) + "<root>";
        std::vector<std::string> open;
        int steps = between(0, 40);
        for (int i = 0; i < steps; ++i) {
            int r = between(0, 9);
            if (r < 3 && open.size() < 12) {
                std::string start = pick(starts);
                out += start;
                open.push_back(start[1] == 'a' ? "</a>" : "</b>");
            } else if (r < 5 && !open.empty()) {
                out += open.back();
                open.pop_back();
            } else {
                out += pick(content);
            }
        }
        while (!open.empty()) {
            out += open.back();
            open.pop_back();
        }
        return out + "</root>" + pick(content + 9, 3) + "\n";
    }

    // A well-formed input with fragments dropped in anywhere, or a sequence
    // of fragments alone. It ends in plain bytes, so TinyXML stays inside its
    // buffer.
    std::string soup() {
        static const char* fragments[] = {
            "<a>", "<a>", "<a>", "<b x=\"1\">", "</a>", "</a>", "</b>", "</a >", "<c/>", "<c / >", "< a>",
            "<_x>", "</_x>", "<!--", "-->", "<![CDATA[", "]]>", "<?pi", "?>", "<?xml version=\"1.0\"?>",
            "<?xml encoding=\"ISO-8859-1\"?>", "<?XML version='1.0' encoding='utf-8'?>", "<?xml other=\"?>",
            "<!DOCTYPE r [<!ELEMENT r ANY>]>", "<!x", ">", "<", "/", "\"", "'", "=", " ", "\n", "\r", "\r\n",
            "&#x", "x41;", "&#", "#65;", ";", "&amp;", "&lt", "&", "\xEF\xBB\xBF", "\xEF\xBF\xBE", "\xC3", "\xE3",
            "\xF0", "\xC3\xA9", "text", " v='</a>'", " a=\"</b>\"", " v=x", " v=\"&#x\"/>x41;\"", "<a v=",
            "<\xEF\xBB\xBF" "a>", "<a v=\"1\" v=\"2\">", "<b></a>"};
        auto fragment = [&] { return between(0, 40) == 0 ? std::string(1, '\0') : pick(fragments); };
        std::string out;
        if (between(0, 1)) {
            out = wellformed();
            for (int n = between(1, 3); n > 0; --n)
                out.insert(static_cast<size_t>(between(0, static_cast<int>(out.size()))), fragment());
        } else {
            for (int n = between(1, 60); n > 0; --n) out += fragment();
        }
        return out + "   ";
    }

private:
    std::mt19937 rng;

    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    template <size_t n>
    std::string pick(const char* (&from)[n]) { return from[between(0, static_cast<int>(n) - 1)]; }
    std::string pick(const char* const* from, int n) { return from[between(0, n - 1)]; }
};

// On every input the check finds the nesting TinyXML's parse reaches: the
// depth of the tree it builds, also when it stops part-way with an error.
TEST(XmlNesting, AgreesWithTinyxmlOnGeneratedInputs) {
    workdir dir;
    generator gen(20240611);
    int parsed = 0, failed = 0;
    for (int i = 0; i < 6000; ++i) {
        bool wellformed = i % 3 == 0;
        std::string text = wellformed ? gen.wellformed() : gen.soup();
        dir.write("f.xml", text);
        tinyxmlload tiny = plainload("f.xml");
        int nesting = xmlnesting("f.xml");
        if (wellformed) {
            EXPECT_TRUE(tiny.ok) << text;
        }
        if (text.find('\0') != std::string::npos)
            EXPECT_EQ(nesting, -1) << text;
        else
            EXPECT_EQ(nesting, tiny.depth) << text;
        (tiny.ok ? parsed : failed)++;
        if (HasFailure()) break;
    }
    // Both outcomes come up often enough to matter.
    EXPECT_GT(parsed, 2000);
    EXPECT_GT(failed, 1000);
}

}  // namespace
