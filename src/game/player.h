#ifndef PLAYER_H
#define PLAYER_H

#include <string>

#include <SDL.h>

#include "physpoint.h"
#include "vector2d.h"

class player {
public:
    float petrol;
    float maxpetrol;
    physpoint pos;
    float dirangle;
    vector2d dirvec;
    float drag;
    float steerspeed;
    float grip;
    float jumpingvel;
    float gravity;
    float jumppower;
    float minzvel;
    bool onground;
    int up;
    int dn;
    int lt;
    int rt;
    int shoot;
    int change;
    int jump;
    Uint8* key;
    float speed;
    float accel;
    float r;
    float g;
    float b;
    int plytexid;
    int nopaintimer;

    player();
    ~player();
    // Reads settings.xml and places the craft; ends the program if the file is unusable.
    void init(float x, float y, float z);
    // As init, but gives back what is wrong with settings.xml instead (empty when all is well).
    std::string tryinit(float x, float y, float z);
    void setrgb(float rr, float gg, float bb);
    void setdirkeys(int uu, int dd, int ll, int rr);
    void setotherkeys(int jumpkey, int shootkey, int changekey);
    void update();
    void dophys(float timestep);
    void applyforces(Uint8* key, float divstep);
    void checkbounds();
    int pnpoly(int npol, vector2d* poly, float x, float y);
    void playercol(player& otherplayer);
    void draw();
};

#endif
