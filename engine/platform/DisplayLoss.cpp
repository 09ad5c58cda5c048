/*
 * Hooks Xlib's fatal I/O error callback so that a broken X connection ends the process with code
 * 1.
 */
#include "engine/platform/DisplayLoss.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <X11/Xlib.h>
#endif

namespace engine {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
namespace {
int OnDisplayLost(Display*) {
    Log::Error("Window: the display connection was lost; quitting");
    Log::SetFile("");
    std::_Exit(1);
}
} // namespace

void QuitWhenDisplayIsLost() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL names no driver until its video subsystem is up, so this has to be called after
    // SDL_Init.
    if (driver && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(OnDisplayLost);
}
#else
void QuitWhenDisplayIsLost() {}
#endif

} // namespace engine
