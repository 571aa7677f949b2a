/*
 * Starts SDL video and opens the window, then repeats update, draw and event polling until done is
 * set, freeing the level before SDL shuts down.
 */
#include <cstdio>

#include <SDL.h>

#include "mainmod.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO) < 0) std::fprintf(stderr, "Unable to initialize SDL: %s\n", SDL_GetError());

    readgraphics();
    initvid(w, h, f);
    SDL_WM_SetCaption("Zorvane", NULL);
    InitGame();

    done = 0;
    SDL_Event event;
    while (!done) {
        DoUpdate();
        DrawGLScene();
        while (SDL_PollEvent(&event)) dispatchevent(event);
    }

    mylvl.close();
    endsdl();
    return 1;
}
