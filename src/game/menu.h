#ifndef MENU_H
#define MENU_H

#include <list>
#include <string>

#include "vector2d.h"

struct menuitemT {
    vector2d pos;
    float scale = 0;
    std::string name;
    int texid = 0;
};

class menu {
public:
    int minum;
    menuitemT tmenuitem;
    std::list<menuitemT> menuitem;
    std::list<menuitemT>::iterator currentmenuitem;
    int clogo;
    int logo[3];

    menu();
    ~menu();
    // Reads menu.xml; ends the program if the file is unusable.
    void init();
    // As init, but gives back what is wrong instead (empty when loaded).
    std::string tryinit();
    void draw();
    void nextmenuitem();
    void prevmenuitem();
    std::string cstring();
};

#endif
