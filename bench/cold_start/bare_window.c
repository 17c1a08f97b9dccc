// The floor of a cold start: a bare SDL window that shows one picture (the title's background)
// and then waits for its events until it is closed. cold_start.py starts it exactly as it starts
// the game, with the same present tracer.
//   bare_window <picture> [software]
// "software" asks for SDL's software renderer drawing straight into the window, as the game's
// does (otherwise SDL backs the window with an OpenGL texture); without it SDL picks its default.
#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: bare_window <picture> [software]\n");
        return 2;
    }
    const int software = argc > 2 && strcmp(argv[2], "software") == 0;
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 600, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : 0) : NULL;
    SDL_Surface* picture = renderer ? IMG_Load(argv[1]) : NULL;
    SDL_Texture* texture = picture ? SDL_CreateTextureFromSurface(renderer, picture) : NULL;
    if (!texture) {
        fprintf(stderr, "cannot show %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    SDL_FreeSurface(picture);
    SDL_RenderCopy(renderer, texture, NULL, NULL);
    SDL_RenderPresent(renderer);
    SDL_Event e;
    while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
