/*
 * Translates between SDL's event queue and the engine's input state, in both directions. Pump
 * drains the queue once per frame, converts positions to bottom-up drawable pixels and hands them
 * to Input::Driver, Application or the window sink. The Push functions apply the inverse
 * conversions and queue ordinary SDL events, so synthetic input takes the same path through Pump
 * as real input. Both directions depend on the current Screen size.
 */
#include "engine/platform/SdlEvents.h"

#include <SDL.h>

#include "engine/input/Input.h"
#include "engine/platform/Application.h"

namespace engine::SdlEvents {

namespace {
// Window points → drawable pixels (they differ on high-DPI displays); y flips to bottom-up.
Vector2 FromWindow(int x, int y) {
    // Without a current GL window, or with an empty one, the scale stays 1 and only y is flipped:
    // on a 540x960 screen (100, 200) becomes (100, 760).
    float sx = 1, sy = 1;
    int ww = 0, wh = 0;
    if (SDL_Window* w = SDL_GL_GetCurrentWindow()) {
        SDL_GetWindowSize(w, &ww, &wh);
        if (ww > 0 && wh > 0) {
            sx = static_cast<float>(Screen::width()) / static_cast<float>(ww);
            sy = static_cast<float>(Screen::height()) / static_cast<float>(wh);
        }
    }
    // A 540x960 window with a 1080x1920 drawable scales by 2, so window point (100, 200) becomes
    // pixel (200, 1520).
    return {static_cast<float>(x) * sx, static_cast<float>(Screen::height()) - static_cast<float>(y) * sy};
}

// Drawable pixels → window points, for synthetic events.
void ToWindow(Vector2 p, int& x, int& y) {
    float sx = 1, sy = 1;
    int ww = 0, wh = 0;
    if (SDL_Window* w = SDL_GL_GetCurrentWindow()) {
        SDL_GetWindowSize(w, &ww, &wh);
        if (ww > 0 && wh > 0) {
            sx = static_cast<float>(ww) / static_cast<float>(Screen::width());
            sy = static_cast<float>(wh) / static_cast<float>(Screen::height());
        }
    }
    // Window points are whole numbers, so a round trip may shift a position slightly: at a scale
    // of 0.5, pixel x 201 becomes point 101 and comes back as 202.
    x = static_cast<int>(std::lround(p.x * sx));
    y = static_cast<int>(std::lround((static_cast<float>(Screen::height()) - p.y) * sy));
}

// SDL gives finger positions as fractions of the window from the top left, so no window lookup is
// needed: (0.25, 0.25) on 540x960 becomes (135, 720).
Vector2 FromFinger(float x, float y) {
    return {x * static_cast<float>(Screen::width()), (1.0f - y) * static_cast<float>(Screen::height())};
}

int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}
} // namespace

// The check comes first so that a subsystem the window already started does not gain another
// reference.
bool InitEvents() { return SDL_WasInit(SDL_INIT_EVENTS) != 0 || SDL_InitSubSystem(SDL_INIT_EVENTS) == 0; }

bool Pump(WindowSink* sink) {
    // Has to come before the first event is read, so that everything drained below counts towards
    // the new frame.
    Input::Driver::BeginFrame();
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            // Draining goes on after a quit, so events queued behind it still reach the input
            // state.
            open = false;
            break;
        case SDL_MOUSEMOTION:
            // A touch already arrives as finger events; taking the mouse events SDL makes from it
            // as well would count it twice.
            if (e.motion.which != SDL_TOUCH_MOUSEID) Input::Driver::MouseMotion(FromWindow(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID)
                Input::Driver::MouseButton(ButtonIndex(e.button.button), e.type == SDL_MOUSEBUTTONDOWN,
                                           FromWindow(e.button.x, e.button.y));
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID)
                Input::Driver::MouseWheel({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
            break;
        case SDL_FINGERDOWN:
            Input::Driver::FingerDown(e.tfinger.fingerId, FromFinger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            Input::Driver::FingerMotion(e.tfinger.fingerId, FromFinger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            Input::Driver::FingerUp(e.tfinger.fingerId, FromFinger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Application::setFocused(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Application::setFocused(false);
            // The window's sink updates Screen at once, so pointer events later in the queue are
            // converted with the new size.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && sink) sink->OnResized();
            break;
        default:
            break;
        }
    }
    return open;
}

void PushMouseMotion(Vector2 p) {
    // Zeroing leaves the mouse id at 0, which is not the touch id, so Pump does not filter the
    // event out.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    ToWindow(p, e.motion.x, e.motion.y);
    SDL_PushEvent(&e);
}

void PushMouseButton(int button, bool down, Vector2 p) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(button == 1   ? SDL_BUTTON_RIGHT
                                         : button == 2 ? SDL_BUTTON_MIDDLE
                                                       : SDL_BUTTON_LEFT);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    ToWindow(p, e.button.x, e.button.y);
    SDL_PushEvent(&e);
}

void PushMouseWheel(float dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = static_cast<Sint32>(dy);
    SDL_PushEvent(&e);
}

void PushFinger(int64_t fingerId, int phase, Vector2 p) {
    SDL_Event e{};
    e.type = phase == 0 ? SDL_FINGERDOWN : phase == 1 ? SDL_FINGERMOTION : SDL_FINGERUP;
    e.tfinger.fingerId = fingerId;
    // Undoes FromFinger: on 540x960, pixel (135, 720) becomes (0.25, 0.25) again.
    e.tfinger.x = p.x / static_cast<float>(Screen::width());
    e.tfinger.y = 1.0f - p.y / static_cast<float>(Screen::height());
    SDL_PushEvent(&e);
}

void PushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

} // namespace engine::SdlEvents
