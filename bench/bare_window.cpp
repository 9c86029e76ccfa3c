// bare-window: the reference the window benchmark measures the game against,
// an SDL2 window of the game's size that does the least a game window must:
// it opens the audio device (playing silence), waits for events 10 ms at a
// time, and on a button press fills itself with the other of two colours.
#include <SDL.h>

#include <cstring>

int main()
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0)
        return 1;
    SDL_Window* window =
        SDL_CreateWindow("Bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 512;
    wanted.callback = [](void*, Uint8* stream, int length) { std::memset(stream, 0, length); };
    const SDL_AudioDeviceID audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    SDL_PauseAudioDevice(audio, 0);
    bool light = false, draw = true;
    for (;;) {
        if (draw) {
            SDL_SetRenderDrawColor(renderer, light ? 200 : 20, 40, 90, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
            draw = false;
        }
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 10))
            continue;
        if (event.type == SDL_QUIT)
            break;
        if (event.type == SDL_MOUSEBUTTONDOWN)
            light = !light, draw = true;
        if (event.type == SDL_WINDOWEVENT)
            draw = true;
    }
    SDL_CloseAudioDevice(audio);
    SDL_Quit();
    return 0;
}
