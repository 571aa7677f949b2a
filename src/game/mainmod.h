#ifndef MAINMOD_H
#define MAINMOD_H

#include <SDL.h>

#include "level.h"
#include "menu.h"

extern int w;
extern int h;
extern int f;
extern int mouse_x;
extern int mouse_y;
extern float mx;
extern float my;
extern Uint8* keys;
extern bool ingame;
extern int done;
extern level mylvl;
extern menu mymnu;
// True while an OpenGL context is open; nothing may call OpenGL otherwise.
extern bool glready;

// Millisecond clock read by TimeLeft; SDL_GetTicks unless a test replaces it.
extern Uint32 (*ticksource)();

void readgraphics();
void initvid(int width, int height, int fs);
void InitGL(int Width, int Height);
void InitGame();
Uint32 TimeLeft();
void DoUpdate();
void DrawGLScene();
void dispatchevent(const SDL_Event& event);
void handleMousePress(Uint8 button, bool press);
// Clears glready, then shuts SDL down; every way out of the game goes through it.
void endsdl();

#endif
