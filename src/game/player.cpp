/*
 * Sets up and moves one craft. tryinit reads the shared tuning values from the playerglobal
 * element of settings.xml and places the craft. Each sub-step, applyforces turns the held keys
 * into climb, thrust and steering, and dophys passes the plan motion on to pos. playercol pushes
 * two nearby craft apart.
 */
#include "player.h"

#include <cmath>
#include <cstdlib>

#include "gamefail.h"
#include "glex.h"
#include "tinerxml.h"

namespace {

const char* SETTINGSFILE = "settings.xml";

std::string failline(const std::string& what) { return std::string(SETTINGSFILE) + ": " + what; }

}  // namespace

// gravity, jumppower and minzvel get defaults here, but a successful tryinit overwrites all three
// from the file.
player::player()
    : petrol(0),
      maxpetrol(0),
      dirangle(0),
      drag(0),
      steerspeed(0),
      grip(0),
      jumpingvel(0),
      gravity(0.003f),
      jumppower(0.08f),
      minzvel(-0.02f),
      onground(false),
      up(0),
      dn(0),
      lt(0),
      rt(0),
      shoot(0),
      change(0),
      jump(0),
      key(nullptr),
      speed(0),
      accel(0),
      r(0),
      g(0),
      b(0),
      plytexid(0),
      nopaintimer(0) {}

player::~player() {}

void player::init(float x, float y, float z) {
    loadorfail(SETTINGSFILE, [&] { return tryinit(x, y, z); });
}

std::string player::tryinit(float x, float y, float z) {
    // The playerglobal attributes in the order they are read, each with the field it sets.
    struct setting {
        const char* name;
        float* field;
    };
    const setting fields[] = {{"drag", &drag}, {"radius", &pos.rad}, {"accel", &accel}, {"steerspeed", &steerspeed},
                              {"grip", &grip}, {"gravity", &gravity}, {"minzvel", &minzvel}, {"jumppower", &jumppower}};
    const int count = sizeof fields / sizeof fields[0];

    // All values are read before any is stored, so a bad file changes nothing.
    float value[count];
    {
        xmlfile settings;
        TiXmlElement* xGame = settings.getxmlfirstelement(SETTINGSFILE);
        if (!xGame) return failline(unreadable(SETTINGSFILE, "cannot be read, or its top element is not root"));
        TiXmlElement* xPlayer = settings.getelement(xGame, "playerglobal");
        if (!xPlayer) return failline("root has no playerglobal element");
        for (int i = 0; i < count; ++i) {
            const char* text = xPlayer->Attribute(fields[i].name);
            if (!text) {
                settings.endxml();
                return failline(std::string("playerglobal has no attribute ") + fields[i].name);
            }
            // atof gives 0 for text that is not a number, so such a value loads as 0 rather than
            // failing.
            value[i] = static_cast<float>(std::atof(text));
        }
        settings.endxml();
    }

    nopaintimer = 0;
    for (int i = 0; i < count; ++i) *fields[i].field = value[i];

    // Placed only after the settings are stored; z is set on both points so the craft starts with
    // no vertical motion.
    pos.teleport(x, y);
    pos.o.z = z;
    pos.c.z = z;
    pos.c.y = static_cast<float>(static_cast<double>(pos.c.y) + 0.001);
    plytexid = LoadGLTexture("img/player.png");
    dirangle = 0;
    return "";
}

void player::setrgb(float rr, float gg, float bb) {
    r = rr;
    g = gg;
    b = bb;
}

void player::setdirkeys(int uu, int dd, int ll, int rr) {
    up = uu;
    dn = dd;
    lt = ll;
    rt = rr;
}

void player::setotherkeys(int jumpkey, int shootkey, int changekey) {
    jump = jumpkey;
    shoot = shootkey;
    change = changekey;
}

void player::update() {}

void player::dophys(float timestep) { pos.dophys(drag, timestep); }

void player::applyforces(Uint8* keystate, float divstep) {
    // o.z follows c.z, so height changes only through jumpingvel, not through the pos velocity.
    pos.o.z = pos.c.z;
    vector2d v(sinf(dirangle), cosf(dirangle));

    // Each sub-step takes its share of gravity, e.g. 0.003 over 2 sub-steps takes 0.0015 off the
    // climb, and the climb never drops below minzvel.
    jumpingvel = jumpingvel - gravity / divstep;
    if (jumpingvel < minzvel) jumpingvel = minzvel;
    // Jumps only from the ground; the key is cleared so holding it does not jump again on landing.
    if (keystate[jump] && onground) {
        jumpingvel = jumppower;
        keystate[jump] = 0;
    }
    pos.c.z = pos.c.z + jumpingvel / divstep;

    // With dn held the thrust points from c back toward o, against the motion; when standing still
    // it stays along the heading.
    if (keystate[dn]) {
        vector2d t = pos.o - pos.c;
        float sq = t.magsqr();
        if (sq != 0) {
            float len = static_cast<float>(std::sqrt(static_cast<double>(sq)));
            v = t.divfr(len);
        }
    }
    dirvec = v;

    // Thrust is the per-frame accel split over the sub-steps, moving c and so adding to the
    // velocity.
    v.scalef(accel);
    v.divf(divstep);
    if (keystate[up]) pos.c += v;

    // Holding both steer keys cancels out.
    if (keystate[rt]) dirangle = dirangle + steerspeed / divstep;
    if (keystate[lt]) dirangle = dirangle - steerspeed / divstep;
}

void player::checkbounds() {
    // Beyond x of 200 either way, the craft is moved 1 back toward the middle on each call.
    if (pos.c.x < -200) pos.c.x += 1;
    if (pos.c.x > 200) pos.c.x -= 1;
}

// Crossing test: counts the edges that a ray from (x, y) toward +x crosses and returns 1 for an
// odd count (inside), 0 otherwise.
int player::pnpoly(int npol, vector2d* poly, float x, float y) {
    int c = 0;
    for (int i = 0, j = npol - 1; i < npol; j = i++) {
        // The half-open y test counts a shared vertex once and skips horizontal edges, so the
        // division never sees equal y values.
        if (((poly[i].y <= y && y < poly[j].y) || (poly[j].y <= y && y < poly[i].y)) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            c = !c;
    }
    return c;
}

void player::playercol(player& otherplayer) {
    float zdis = pos.c.z - otherplayer.pos.c.z;
    zdis = zdis * zdis;
    // Only craft whose heights differ by less than 1 collide.
    if (!(zdis < 1)) return;

    vector2d disvec = pos.c - otherplayer.pos.c;
    float td = disvec.x * disvec.x + disvec.y * disvec.y;
    float rad = 2.0f;
    // They must also be closer than 2 in the plane.
    if (!(td < rad * rad)) return;
    // Craft on the very same spot have no direction to be pushed apart in.
    if (td == 0) return;

    td = sqrtf(td);
    disvec.divf(td);
    // Each craft moves 0.02 along the unit line between them, so the gap grows by 0.04 per call.
    disvec.scalef(rad / 100);
    pos.c += disvec;
    otherplayer.pos.c -= disvec;
}
