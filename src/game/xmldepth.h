#ifndef XMLDEPTH_H
#define XMLDEPTH_H

// TinyXML parses one level of recursion per nested element; deeper files are
// refused before it sees them. The game's own files nest 4 deep counting root.
const int MAXXMLDEPTH = 256;

// Bytes an XML file may hold: far more than a level within the wall range
// bound needs, far less than the line that overflows TinyXML's column counter.
const long long MAXXMLBYTES = 64LL << 20;

// What keeps a file from TinyXML, in the order the check looks for it.
enum xmlfault {
    XMLREADABLE,    // nothing: TinyXML may load it
    XMLUNREADABLE,  // cannot be opened or read, or is not a regular file
    XMLTOOLARGE,    // more than MAXXMLBYTES
    XMLNULBYTE,     // holds a NUL byte, which XML does not allow
    XMLPASTEND,     // ends within a UTF-8 character: TinyXML would read past it
    XMLTOODEEP,     // nests more than MAXXMLDEPTH deep
};

struct xmlcheck {
    xmlfault fault;
    long long size;  // bytes in the file; 0 where it could not be opened
    int nesting;     // as xmlnesting gives it
};

// Opens the file without blocking, then checks its kind, its size (before
// reading), its bytes and its nesting, and stops at the first fault.
xmlcheck checkxml(const char* filename);

// The deepest element nesting TinyXML's parser reaches on the file, read as
// TiXmlDocument::LoadFile reads it (0 for no element), or -1 when the file is
// refused before that is counted: it cannot be read, is too large or holds a
// NUL byte. Counting stops once the nesting passes MAXXMLDEPTH. A file on
// which TinyXML would read past the end of its text gives MAXXMLDEPTH + 1.
int xmlnesting(const char* filename);

#endif
