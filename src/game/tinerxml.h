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

    TiXmlElement* getxmlfirstelement(const char* xmlfile);
    TiXmlElement* getelement(TiXmlElement* from, const char* name);
    int countchildren(TiXmlElement* of);
    void endxml();
};

#endif
