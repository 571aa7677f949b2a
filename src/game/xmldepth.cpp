#include "xmldepth.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "regularfile.h"

namespace {

// Written after the buffer's last byte. TinyXML steps over a NUL only where
// GetChar strides a multi-byte lead byte in a text or a quoted value. Past the
// text's terminator lie the bytes that its line end conversion left behind;
// a parse carried past the buffer's end stops within these bytes instead of
// reading on.
const char overrunguard[] = "<'\"><'\"><'\"><'\">";

// Follows TiXmlDocument::Parse, with TiXmlNode::Identify, TiXmlElement::Parse
// and TiXmlElement::ReadValue unrolled into one loop over a stack of open
// elements. Everything that does not nest is read by TinyXML's own parsers.
class nestingscan : public TiXmlBase {
public:
    explicit nestingscan(const char* last) : end(last) {}

    bool overran = false;  // a parse came back from past the end of the text
    bool crowded = false;  // an element has more than MAXXMLATTRIBUTES attributes

    void Print(FILE*, int) const override {}
    const char* Parse(const char*, TiXmlParsingData*, TiXmlEncoding) override { return nullptr; }

    int deepest(const char* p);

private:
    enum kind { none, declaration, comment, cdata, unknown, element };

    kind identify(const char* p) const;
    const char* leaf(kind k, const char* p, bool toplevel);
    const char* starttag(const char* p, std::string* endtag, bool* opened);

    const char* end;  // the terminator the text ends with
    TiXmlEncoding encoding = TIXML_ENCODING_UNKNOWN;
};

int nestingscan::deepest(const char* p) {
    if (!*p) return 0;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    if (u[0] == 0xefU && u[1] == 0xbbU && u[2] == 0xbfU) encoding = TIXML_ENCODING_UTF8;

    std::vector<std::string> open;  // end tags of the elements whose content is being read
    int most = 0;
    p = SkipWhiteSpace(p, encoding);
    const char* unskipped = p;  // ReadValue's pWithWhiteSpace
    while (p && *p) {
        const char* next;
        if (!open.empty() && *p != '<') {
            TiXmlText text("");
            next = text.Parse(IsWhiteSpaceCondensed() ? p : unskipped, nullptr, encoding);
        } else if (!open.empty() && StringEqual(p, "</", false, encoding)) {
            const std::string& endtag = open.back();
            if (!StringEqual(p, endtag.c_str(), false, encoding)) break;
            p = SkipWhiteSpace(p + endtag.size(), encoding);
            if (!p || *p != '>') break;
            open.pop_back();
            next = p + 1;
        } else {
            kind k = identify(p);
            if (k == none) break;
            if (k == element) {
                int depth = static_cast<int>(open.size()) + 1;
                if (depth > most) most = depth;
                if (most > MAXXMLDEPTH) return most;
                std::string endtag;
                bool opened = false;
                next = starttag(p, &endtag, &opened);
                if (crowded) return most;
                if (next && next <= end && opened) open.push_back(endtag);
            } else {
                next = leaf(k, p, open.empty());
            }
        }
        if (next && next > end) {
            overran = true;
            return MAXXMLDEPTH + 1;
        }
        unskipped = next;
        p = SkipWhiteSpace(next, encoding);
    }
    return most;
}

nestingscan::kind nestingscan::identify(const char* p) const {
    p = SkipWhiteSpace(p, encoding);
    if (!p || !*p || *p != '<') return none;
    p = SkipWhiteSpace(p, encoding);
    if (!p || !*p) return none;
    if (StringEqual(p, "<?xml", true, encoding)) return declaration;
    if (StringEqual(p, "<!--", false, encoding)) return comment;
    if (StringEqual(p, "<![CDATA[", false, encoding)) return cdata;
    if (StringEqual(p, "<!", false, encoding)) return unknown;
    if (IsAlpha(*(p + 1), encoding) || *(p + 1) == '_') return element;
    return unknown;
}

const char* nestingscan::leaf(kind k, const char* p, bool toplevel) {
    switch (k) {
    case declaration: {
        TiXmlDeclaration node;
        p = node.Parse(p, nullptr, encoding);
        // A declaration at the top switches the encoding, once.
        if (toplevel && encoding == TIXML_ENCODING_UNKNOWN) {
            const char* enc = node.Encoding();
            if (*enc == 0 || StringEqual(enc, "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
                StringEqual(enc, "UTF8", true, TIXML_ENCODING_UNKNOWN))
                encoding = TIXML_ENCODING_UTF8;
            else
                encoding = TIXML_ENCODING_LEGACY;
        }
        return p;
    }
    case comment: {
        TiXmlComment node;
        return node.Parse(p, nullptr, encoding);
    }
    case cdata: {
        TiXmlText node("");
        node.SetCDATA(true);
        return node.Parse(p, nullptr, encoding);
    }
    default: {
        TiXmlUnknown node;
        return node.Parse(p, nullptr, encoding);
    }
    }
}

// TiXmlElement::Parse up to the end of the start tag; null where it fails.
const char* nestingscan::starttag(const char* p, std::string* endtag, bool* opened) {
    p = SkipWhiteSpace(p, encoding);
    if (!p || !*p || *p != '<') return nullptr;
    p = SkipWhiteSpace(p + 1, encoding);
    std::string name;
    p = ReadName(p, &name, encoding);
    if (!p || !*p) return nullptr;
    *endtag = "</" + name;

    std::set<std::string> names;
    while (p && *p) {
        p = SkipWhiteSpace(p, encoding);
        if (!p || !*p) return nullptr;
        if (*p == '/') {
            ++p;
            if (*p != '>') return nullptr;
            *opened = false;
            return p + 1;
        }
        if (*p == '>') {
            *opened = true;
            return p + 1;
        }
        TiXmlAttribute attribute;
        p = attribute.Parse(p, nullptr, encoding);
        if (!p || !*p) return nullptr;
        if (p > end) return p;
        if (!names.insert(attribute.NameTStr()).second) return nullptr;
        if (names.size() > static_cast<size_t>(MAXXMLATTRIBUTES)) {
            crowded = true;
            return nullptr;
        }
    }
    return nullptr;
}

}  // namespace

xmlcheck checkxml(const char* filename) {
    long long size = 0;
    std::FILE* file = openregular(filename, &size);
    if (!file) return {XMLUNREADABLE, 0, -1};
    const xmlcheck c = checkxml(file, size);
    std::fclose(file);
    return c;
}

xmlcheck checkxml(std::FILE* file, long long size) {
    xmlcheck c{XMLUNREADABLE, size, -1};
    if (size > MAXXMLBYTES) {
        c.fault = XMLTOOLARGE;
        return c;
    }

    // Read as TiXmlDocument::LoadFile(FILE*) reads: the size, then one fread.
    if (size == 0) {
        c.fault = XMLREADABLE;
        c.nesting = 0;
        return c;
    }
    const size_t length = static_cast<size_t>(size);
    std::vector<char> buf;
    bool read = false;
    try {
        buf.resize(length + 1 + sizeof overrunguard);
        std::rewind(file);
        read = std::fread(buf.data(), length, 1, file) == 1;
    } catch (const std::bad_alloc&) {
    }
    if (!read) return c;
    char* text = buf.data();
    if (std::memchr(text, 0, length)) {
        c.fault = XMLNULBYTE;
        return c;
    }

    // CR and CRLF become LF in place; the bytes they free stay after the text's
    // terminator, and TinyXML can step onto them.
    text[length] = 0;
    const char* from = text;
    char* to = text;
    while (*from) {
        if (*from == '\r') {
            *to++ = '\n';
            ++from;
            if (*from == '\n') ++from;
        } else {
            *to++ = *from++;
        }
    }
    *to = 0;
    std::memcpy(text + length + 1, overrunguard, sizeof overrunguard);
    // TinyXML would read stale bytes past the text's end, and every node it
    // parsed there would walk its position tracker back over the whole text.
    nestingscan scan(to);
    c.nesting = scan.deepest(text);
    c.fault = scan.overran               ? XMLPASTEND
              : c.nesting > MAXXMLDEPTH ? XMLTOODEEP
              : scan.crowded            ? XMLCROWDED
                                        : XMLREADABLE;
    return c;
}

int xmlnesting(const char* filename) { return checkxml(filename).nesting; }
