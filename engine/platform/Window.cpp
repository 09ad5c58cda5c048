#include "engine/platform/Window.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <stdexcept>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/DisplayLoss.h"
#include "engine/platform/SdlEvents.h"
#include "engine/render/GlDevice.h"
#include "engine/render/RenderPipeline.h"

namespace engine {

namespace {
// Android's baseline density, for displays that do not report theirs.
constexpr float kDefaultDpi = 160.0f;
#ifdef __EMSCRIPTEN__
constexpr const char* kContextKind = "WebGL 2";
#else
constexpr const char* kContextKind = "OpenGL 3.3 core";
#endif
} // namespace

struct WindowModule::Impl : SdlEvents::WindowSink {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<RenderDevice> device;
    WindowOptions options;
    bool screenshotDone = false;
    bool framePending = false; // drawn and flushed, not yet shown

    void OnResized() override { UpdateScreen(); }

    void UpdateScreen() {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        Screen::SetSize(std::max(1, w), std::max(1, h));
    }

    void ReadDisplay() {
        int display = std::max(0, SDL_GetWindowDisplayIndex(window));
        SDL_DisplayMode mode{};
        if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
            Screen::SetRefreshRate(mode.refresh_rate, 1);
        } else {
            Log::Info("The display reports no refresh rate; assuming 60 Hz.");
            Screen::SetRefreshRate(60, 1);
        }
        float ddpi = 0;
#ifdef __EMSCRIPTEN__
        // A page knows its pixel ratio, not the screen's density. On touch devices a CSS pixel is about the
        // 160-dpi baseline; desktop browsers use 96 per inch.
        bool touch = EM_ASM_INT({ return navigator.maxTouchPoints > 0 ? 1 : 0; }) != 0;
        ddpi = static_cast<float>(emscripten_get_device_pixel_ratio()) * (touch ? kDefaultDpi : 96.0f);
        Log::Info("The page's pixel ratio is " + std::to_string(emscripten_get_device_pixel_ratio()) + "; dpi " +
                  std::to_string(static_cast<int>(ddpi)) + ".");
        Screen::SetDpi(ddpi);
        return;
#endif
        if (SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) {
            Screen::SetDpi(ddpi);
        } else {
            Log::Info("The display reports no dpi; assuming " + std::to_string(static_cast<int>(kDefaultDpi)) + ".");
            Screen::SetDpi(kDefaultDpi);
        }
    }

    void WriteScreenshot() {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!device->ReadScreen(rgba, w, h)) return;
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255; // the window has no transparency
        if (stbi_write_png(options.screenshotFile.c_str(), w, h, 4, rgba.data(), w * 4)) {
            Log::Info("Screenshot written to " + options.screenshotFile);
            Application::Quit(0);
        } else {
            Log::Error("cannot write the screenshot " + options.screenshotFile);
            Application::Quit(3);
        }
    }
};

WindowModule::WindowModule(const WindowOptions& options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
    QuitWhenDisplayIsLost();
#ifdef __EMSCRIPTEN__
    // WebGL 2 is OpenGL ES 3.0; the page's canvas follows the page's size (the window is resizable).
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Depth for frames drawn straight into the window (no anti-aliasing, full scale); others draw off-screen.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    impl_->window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl_->window) {
        std::string e = SDL_GetError();
        SDL_Quit();
        throw std::runtime_error("cannot open the window: " + e);
    }
    impl_->context = SDL_GL_CreateContext(impl_->window);
    if (!impl_->context) {
        std::string e = SDL_GetError();
        SDL_DestroyWindow(impl_->window);
        SDL_Quit();
        throw std::runtime_error(std::string("cannot create an ") + kContextKind + " context: " + e);
    }
#ifndef __EMSCRIPTEN__
    SDL_GL_SetSwapInterval(0); // the loop paces itself to the target frame rate; the browser paces its own
#endif
    impl_->UpdateScreen();
    impl_->ReadDisplay();
    Input::Driver::SetMousePresent(true);
#ifdef __EMSCRIPTEN__
    // The browser announces touch screens up front; SDL only learns of one at its first touch.
    Input::Driver::SetTouchSupported(EM_ASM_INT({ return navigator.maxTouchPoints > 0 ? 1 : 0; }) != 0);
#else
    Input::Driver::SetTouchSupported(SDL_GetNumTouchDevices() > 0);
#endif
    try {
        impl_->device = CreateGlRenderDevice();
        impl_->device->SetBeforeScreen([this] { Present(); });
    } catch (...) {
        SetGlContextAlive(false);
        SDL_GL_DeleteContext(impl_->context);
        SDL_DestroyWindow(impl_->window);
        SDL_Quit();
        throw;
    }
}

WindowModule::~WindowModule() {
    impl_->device.reset();
    SetGlContextAlive(false);
    SDL_GL_DeleteContext(impl_->context);
    SDL_DestroyWindow(impl_->window);
    SDL_Quit();
}

RenderDevice& WindowModule::device() { return *impl_->device; }

bool WindowModule::PollEvents() { return SdlEvents::Pump(impl_.get()); }

void WindowModule::Render() {
    // The last turn's frame is shown only now, after this turn's step, when this frame first draws into the
    // window's image (the device calls Present then, with the shadow map already on its way): its draw
    // calls went to the rasteriser when it ended, so a software rasteriser's threads fill it while the game
    // steps instead of the game waiting for them and them for the game. The picture is one turn older when
    // it shows.
    RenderPipeline::RenderFrame(*impl_->device);
    const auto& o = impl_->options;
    if (!o.screenshotFile.empty() && !impl_->screenshotDone &&
        (!o.screenshotAt || Time::unscaledTime() >= *o.screenshotAt - 1e-9)) {
        impl_->screenshotDone = true;
        impl_->WriteScreenshot();
    }
    impl_->device->Flush();
    impl_->framePending = true;
#ifdef __EMSCRIPTEN__
    Present(); // the browser shows the canvas when the turn returns, whatever is done here
#endif
}

void WindowModule::Present() {
    if (!impl_->framePending) return;
    impl_->framePending = false;
    SDL_GL_SwapWindow(impl_->window);
}

double WindowModule::Now() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency();
}

void WindowModule::WaitForNextFrame(double frameStart, double frameSeconds) {
    // With time to spare the frame is shown as soon as it is drawn rather than a turn later. One that is not
    // drawn by the turn's end is shown after the next turn's step, as when there is no time to spare: waiting
    // for it here would keep the game from stepping while the rasteriser's threads fill it.
    if (impl_->framePending && impl_->device->WaitForFrame(frameStart + frameSeconds - Now())) Present();
    double wait = frameStart + frameSeconds - Now();
    if (wait > 0.002) SDL_Delay(static_cast<Uint32>((wait - 0.001) * 1000));
    while (Now() < frameStart + frameSeconds) {}
}

} // namespace engine
