#include "tinerxml.h"

#include <cstdio>
#include <iostream>

#include "regularfile.h"
#include "xmldepth.h"

bool loadxml(TiXmlDocument& doc) {
    // LoadFile never sees a file it would block on (a pipe), allocate a
    // folder's nominal size for, or parse for too long or too deep. It reads the
    // file that was checked: LoadFile(name) would open the name again.
    long long size = 0;
    std::FILE* file = openregular(doc.Value(), &size);
    if (!file || checkxml(file, size).fault != XMLREADABLE) {
        if (file) std::fclose(file);
        // Left as a file that does not parse: empty, with an error.
        doc.Clear();
        doc.ClearError();
        doc.SetError(TiXmlBase::TIXML_ERROR, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    std::rewind(file);
    const bool loaded = doc.LoadFile(file);
    std::fclose(file);
    return loaded;
}

TiXmlElement* xmlfile::getxmlfirstelement(const char* filename) {
    // A document still open from an earlier file would otherwise be lost.
    endxml();
    const char* name = filename ? filename : "";
    xmlDoc = new TiXmlDocument(name);
    if (!loadxml(*xmlDoc)) {
        std::cout << "couldnt find file " << name << std::endl;
        endxml();
        return nullptr;
    }
    TiXmlElement* root = xmlDoc->FirstChildElement("root");
    if (root) return root;
    std::cout << "couldnt find root(must be called root) element in " << name << std::endl;
    endxml();
    return nullptr;
}

TiXmlElement* xmlfile::getelement(TiXmlElement* from, const char* name) {
    const char* shown = name ? name : "";
    TiXmlElement* found = (from && name) ? from->FirstChildElement(name) : nullptr;
    if (found) return found;
    std::cout << "error! xml element " << shown << " didnt load!" << std::endl;
    endxml();
    return nullptr;
}

int xmlfile::countchildren(TiXmlElement* of) {
    if (!of) return 0;
    int n = 0;
    for (TiXmlElement* e = of->FirstChildElement(); e; e = e->NextSiblingElement()) ++n;
    return n;
}

void xmlfile::endxml() {
    if (!xmlDoc) return;
    xmlDoc->Clear();
    delete xmlDoc;
    xmlDoc = nullptr;
}
