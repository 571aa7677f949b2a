#ifndef PLAYER_H
#define PLAYER_H

#include <string>

#include <SDL.h>

#include "physpoint.h"
#include "vector2d.h"

// A frame of play is split into sub-steps (the level runs 2): dophys and
// applyforces get that count and take their share of each per-frame value.
class player {
public:
    float petrol;
    float maxpetrol;
    // Plan velocity c - o is a distance per frame; each sub-step moves the
    // craft by its share of it. pos.rad is the craft's radius; c.z its height.
    physpoint pos;
    // Heading in radians: 0 faces +y, growing turns toward +x.
    float dirangle;
    // Unit vector of the thrust: where the craft faces, or back along its
    // motion while dn is held.
    vector2d dirvec;
    // About the share of velocity kept per frame: each sub-step loses
    // (1 - drag) / sub-steps of it.
    float drag;
    // Turn in radians per frame.
    float steerspeed;
    float grip;
    // Climb, a height per frame (negative when falling).
    float jumpingvel;
    // Climb lost per frame, a height per frame.
    float gravity;
    // Climb at take-off, a height per frame.
    float jumppower;
    // Fastest fall, a height per frame (negative).
    float minzvel;
    bool onground;
    // SDL key codes of the controls, indices into the key state.
    int up;
    int dn;
    int lt;
    int rt;
    int shoot;
    int change;
    int jump;
    Uint8* key;
    float speed;
    // Thrust, a distance per frame: each sub-step adds its share to the position,
    // and so to the velocity.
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
    void applyforces(Uint8* keystate, float divstep);
    void checkbounds();
    int pnpoly(int npol, vector2d* poly, float x, float y);
    void playercol(player& otherplayer);
    void draw();
};

#endif
