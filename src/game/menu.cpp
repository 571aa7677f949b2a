#include "menu.h"

#include <GL/gl.h>

#include "gamefail.h"
#include "glex.h"
#include "tinerxml.h"

namespace {

const char* MENUFILE = "menu.xml";

std::string failline(const std::string& what) { return std::string(MENUFILE) + ": " + what; }

const char* LOGONAMES[3] = {"default", "p1win", "p2win"};

}  // namespace

menu::menu() : minum(0), currentmenuitem(menuitem.end()), clogo(0), logo{0, 0, 0} {}

// Makes no OpenGL call: it runs at program exit, after SDL has been shut down.
menu::~menu() {}

void menu::init() {
    loadorfail(MENUFILE, [&] { return tryinit(); });
}

std::string menu::tryinit() {
    xmlfile mnuxml;
    TiXmlElement* parent = mnuxml.getxmlfirstelement(MENUFILE);
    if (!parent) return failline(unreadable(MENUFILE, "cannot be read, or its top element is not root"));
    TiXmlElement* mnulist = mnuxml.getelement(parent, "menulist");
    if (!mnulist) return failline("root has no menulist element");
    TiXmlElement* mnuitm = mnuxml.getelement(mnulist, "mnuitem");
    if (!mnuitm) return failline("menulist has no mnuitem element");

    // The whole file is checked before any image is loaded, so a bad file loads nothing.
    int n = 0;
    for (TiXmlElement* e = mnuitm; e; e = e->NextSiblingElement()) {
        ++n;
        for (const char* attr : {"img", "name"})
            if (!e->Attribute(attr))
                return failline("item " + std::to_string(n) + " (" + e->Value() + ") has no " + attr +
                                " attribute");
    }
    TiXmlElement* xLogo = mnuxml.getelement(parent, "logo");
    if (!xLogo) return failline("root has no logo element");
    for (const char* attr : LOGONAMES)
        if (!xLogo->Attribute(attr)) return failline(std::string("logo has no ") + attr + " attribute");

    int i = 0;
    std::string texname;
    while (mnuitm) {
        i++;
        tmenuitem.pos.x = 200;
        tmenuitem.pos.y = static_cast<float>(i * 200);
        tmenuitem.scale = 128;
        texname = "img/";
        texname += mnuitm->Attribute("img");
        tmenuitem.texid = LoadGLTexture(texname.c_str());
        tmenuitem.name = mnuitm->Attribute("name");
        menuitem.push_back(tmenuitem);
        mnuitm = mnuitm->NextSiblingElement();
    }

    for (int k = 0; k < 3; ++k) {
        texname = "img/";
        texname += xLogo->Attribute(LOGONAMES[k]);
        logo[k] = LoadGLTexture(texname.c_str());
    }
    clogo = 0;
    mnuxml.endxml();
    currentmenuitem = menuitem.begin();
    return "";
}

void menu::draw() {
    glDisable(GL_DEPTH_TEST);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const float drawscale = 0.05f;
    glScalef(drawscale, drawscale, drawscale);
    glTranslatef(-200, 300, -1300);
    // A half turn about z, not a mirror: x and y both flip, so the quads keep the
    // winding that face culling keeps, drawquad's images show upright and the
    // items' y counts down the screen.
    glScalef(-1, -1, 1);
    for (std::list<menuitemT>::iterator it = menuitem.begin(); it != menuitem.end(); ++it) {
        glColor4f(1.0f, 1.0f, 1.0f, it == currentmenuitem ? 1.0f : 0.5f);
        glBindTexture(GL_TEXTURE_2D, it->texid);
        drawquad(-it->pos.x, it->pos.y, 300, it->scale);
    }
    // clogo is public; an index outside the three logos draws none.
    if (clogo >= 0 && clogo < 3) {
        glBindTexture(GL_TEXTURE_2D, logo[clogo]);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        drawquad(200, 0, 0, 128);
    }
    glEnable(GL_DEPTH_TEST);
}

void menu::nextmenuitem() {
    if (menuitem.empty()) return;
    ++currentmenuitem;
    if (currentmenuitem == menuitem.end()) currentmenuitem = menuitem.begin();
}

void menu::prevmenuitem() {
    if (menuitem.empty()) return;
    if (currentmenuitem == menuitem.begin()) currentmenuitem = menuitem.end();
    --currentmenuitem;
}

std::string menu::cstring() {
    if (currentmenuitem == menuitem.end()) return "";
    return currentmenuitem->name;
}
