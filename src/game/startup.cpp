/*
 * Holds the game's window, input and state flags as globals, and sets up SDL video and OpenGL from
 * settings.xml. readgraphics fills w, h and f, which initvid then uses to open the window. initvid
 * sets glready before InitGL runs, and endsdl clears it before shutting SDL down. InitGame hands
 * SDL's key array to the level, so SDL must already be running.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>

#include "gamefail.h"
#include "mainmod.h"
#include "tinerxml.h"

int w = 640;
int h = 480;
int f = 0;
int mouse_x = 320;
int mouse_y = 240;
float mx = 0;
float my = 0;
Uint8* keys = nullptr;
bool ingame = false;
bool glready = false;
int done = 0;

level mylvl;
menu mymnu;

void readgraphics() {
    xmlfile settings;
    TiXmlElement* xGame = settings.getxmlfirstelement("settings.xml");
    if (!xGame) return;
    TiXmlElement* xGraphics = settings.getelement(xGame, "graphics");
    if (!xGraphics) return;
    // A missing attribute keeps the value the setting had.
    if (const char* t = xGraphics->Attribute("w")) w = std::atoi(t);
    if (const char* t = xGraphics->Attribute("h")) h = std::atoi(t);
    // Any nonzero value makes initvid ask for a full-screen window.
    if (const char* t = xGraphics->Attribute("fullscreen")) f = std::atoi(t);
    settings.endxml();
}

void initvid(int width, int height, int fs) {
    Uint32 flags = SDL_HWSURFACE | SDL_OPENGL;
    if (fs != 0) flags |= SDL_FULLSCREEN;
    if (!SDL_SetVideoMode(width, height, 32, flags)) {
        std::fprintf(stderr, "Unable to create OpenGL screen: %s\n", SDL_GetError());
        // Without a window nothing that follows can work; this also shuts SDL down.
        gamefail("settings.xml: a " + std::to_string(width) + "x" + std::to_string(height) +
                 (fs != 0 ? " full-screen" : "") + " window cannot be opened");
    }
    // The font destructor reads glready to decide whether its display lists can still be deleted.
    glready = true;
    InitGL(width, height);
}

void InitGL(int Width, int Height) {
    glEnable(GL_TEXTURE_2D);
    glViewport(0, 0, Width, Height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Gives a 45-degree vertical view from 0.1 to 100 units; at 640x480 the aspect is about 1.333.
    gluPerspective(45.0, static_cast<GLdouble>(Width) / static_cast<GLdouble>(Height), 0.1f, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0.1f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glAlphaFunc(GL_GREATER, 0.1f);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void endsdl() {
    // Cleared before SDL_Quit, so nothing deletes GL objects once the context is gone.
    glready = false;
    SDL_Quit();
}

void InitGame() {
    // The pointer is into SDL's own key table, which SDL refreshes as events are pumped.
    keys = SDL_GetKeyState(NULL);
    mylvl.init(keys);
    mylvl.update(mx, my);
    mymnu.init();
}
