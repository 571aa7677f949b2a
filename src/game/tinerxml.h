#ifndef TINERXML_H
#define TINERXML_H

#include <tinyxml.h>

// Reads one XML file at a time. A failed lookup prints its message and
// frees the document; endxml after that is harmless.
class xmlfile {
public:
    TiXmlDocument* xmlDoc;

    xmlfile() : xmlDoc(nullptr) {}
    ~xmlfile() { endxml(); }
    xmlfile(const xmlfile&) = delete;
    xmlfile& operator=(const xmlfile&) = delete;

    TiXmlElement* getxmlfirstelement(const char* filename);
    TiXmlElement* getelement(TiXmlElement* from, const char* name);
    int countchildren(TiXmlElement* of);
    void endxml();
};

// Loads doc from the file it was made for, refusing the files checkxml finds
// a fault in.
bool loadxml(TiXmlDocument& doc);

#endif
