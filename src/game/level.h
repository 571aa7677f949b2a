#ifndef LEVEL_H
#define LEVEL_H

#include <string>

#include <SDL.h>

#include "line2d.h"
#include "player.h"
#include "poly2d.h"
#include "vector2d.h"

const float WHYSCALE = 1.0f;

// The second craft's jump, shoot and change keys: SDL 1.2 has no key with this value
// (its letters are 97 to 122), so they are never pressed.
const int NOKEY = 65;

// A level whose sides could get more wall ranges than this is refused.
const long long MAXWALLRANGES = 1000000;

class level {
public:
    float mx = 0;
    float my = 0;
    int vertnum = 0;
    int linenum = 0;
    int polynum = 0;
    vector2d* lvlvert = nullptr;
    line2d* lvlline = nullptr;
    poly2d* lvlpoly = nullptr;
    vector2d* tlvlvert = nullptr;
    line2d* tlvlline = nullptr;
    int linestage = 0;
    int tlili = 0;
    float winpush = 0;
    float wateronleft = 0;
    float winlimit = 0;
    float watergrav = 0;
    float waterdrag = 0;
    int dudenum = 0;
    player* dude = nullptr;
    int gridtexid = 0;
    int winner = 0;
    bool mmb = false;
    int dragpoint = 0;
    vector2d camavg;
    Uint8* key = nullptr;

    level() {}
    // Loads skivolvl.xml; ends the program if the file is unusable.
    void init(Uint8* keys);
    void update(float mxx, float myy);
    void draw();
    void close();
    void save(const char* FileName);
    void load(const char* FileName);
    void mmd(bool press, float x, float y);
    void addvert(float x, float y);
    void addline(float x, float y);
    void delvert(float x, float y);
    void delline(int lid);
    // As init, but gives back what is wrong instead (empty when loaded);
    // after a failure nothing of the load is left allocated.
    std::string tryinit(Uint8* keys);
};

#endif
