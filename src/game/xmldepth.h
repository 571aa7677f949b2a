#ifndef XMLDEPTH_H
#define XMLDEPTH_H

#include <cstdio>

// TinyXML parses one level of recursion per nested element; deeper files are
// refused before it sees them. The game's own files nest 4 deep counting root.
const int MAXXMLDEPTH = 256;

// TinyXML checks each new attribute against all the earlier ones of its element;
// elements with more are refused. The game's own elements have at most 8.
const int MAXXMLATTRIBUTES = 256;

// Bytes an XML file may hold: double a level of 32761 polygons, far more than
// the game can play, while TinyXML's nodes take some 70 times a file's bytes.
const long long MAXXMLBYTES = 16LL << 20;

// What keeps a file from TinyXML, in the order the check looks for it; nesting
// and attributes are counted in one pass over the text, which stops at the first
// element past either bound.
enum xmlfault {
    XMLREADABLE,    // nothing: TinyXML may load it
    XMLUNREADABLE,  // cannot be opened or read, or is not a regular file
    XMLTOOLARGE,    // more than MAXXMLBYTES
    XMLNULBYTE,     // holds a NUL byte, which XML does not allow
    XMLPASTEND,     // ends within a UTF-8 character: TinyXML would read past it
    XMLTOODEEP,     // nests more than MAXXMLDEPTH deep
    XMLCROWDED,     // an element has more than MAXXMLATTRIBUTES attributes
};

struct xmlcheck {
    xmlfault fault;
    long long size;  // bytes in the file; 0 where it could not be opened
    int nesting;     // as xmlnesting gives it
};

// Opens the file without blocking, then checks its kind, its size (before
// reading), its bytes, its nesting and its attributes, and stops at the first
// fault.
xmlcheck checkxml(const char* filename);

// The same checks on a regular file that openregular opened, of that size, read
// from its start.
xmlcheck checkxml(std::FILE* file, long long size);

// The deepest element nesting TinyXML's parser reaches on the file, read as
// TiXmlDocument::LoadFile reads it (0 for no element), or -1 when the file is
// refused before that is counted: it cannot be read, is too large or holds a
// NUL byte. Counting stops once the nesting passes MAXXMLDEPTH, or at an element
// with too many attributes. A file on which TinyXML would read past the end of
// its text gives MAXXMLDEPTH + 1.
int xmlnesting(const char* filename);

#endif
