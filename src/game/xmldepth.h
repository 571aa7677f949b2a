#ifndef XMLDEPTH_H
#define XMLDEPTH_H

// TinyXML parses one level of recursion per nested element; deeper files are
// refused before it sees them. The game's own files nest 4 deep counting root.
const int MAXXMLDEPTH = 256;

// The deepest element nesting TinyXML's parser reaches on the file, read as
// TiXmlDocument::LoadFile reads it (0 for no element), or -1 when the file
// cannot be opened or read. Counting stops once the nesting passes
// MAXXMLDEPTH. A file on which TinyXML would read past the end of its buffer
// gives MAXXMLDEPTH + 1.
int xmlnesting(const char* filename);

#endif
