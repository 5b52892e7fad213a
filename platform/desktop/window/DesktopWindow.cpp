/*
 * Keeps an SDL window with its GL ES context and turns SDL events into engine input. Open has to
 * succeed first, since the other steps work on the window and context it makes. PollEvents then
 * drains SDL's queue through HandleEvent, which passes window and finger events to their own
 * handlers and deals with the mouse itself, and afterwards gives the engine the screen size and
 * any change of pause. Mouse and touch positions both reach the engine in drawable pixels. Focus,
 * minimising and resume_ together decide whether the game is paused.
 */
#include "platform/desktop/window/DesktopWindow.h"

#include <GLES3/gl3.h>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Input.h"

namespace platform {

// The context goes before the window it was made for. Each step has its own check, so an Open that
// failed halfway is cleaned up as well, and only the video subsystem this object started is shut
// down.
DesktopWindow::~DesktopWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoOpen_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// May build the window twice. The first has no multisampling and serves to read the renderer's
// name; as the sample count is fixed when a window is created, hardware then gets a new window.
// With the default of 4, a GPU ends up with 4 samples, or with 0 if that window cannot be made.
// The window stays hidden until the choice is settled. On false, error holds the reason.
bool DesktopWindow::Open(const Options& o, std::string& error) {
    // Touches arrive as finger events; SDL's mouse copies of them would count twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video does not start: ") + SDL_GetError();
        return false;
    }
    videoOpen_ = true;
    if (!CreateWindow(o, 0, error)) return false;
    // Multisampling is nearly free on a GPU but doubles the frame time of a software renderer,
    // so it is asked for only once the driver turns out to be hardware.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, which a std::string must not be built from.
    std::string name = renderer ? renderer : "";
    bool software = name.find("llvmpipe") != std::string::npos ||
                    name.find("softpipe") != std::string::npos ||
                    name.find("Software") != std::string::npos;
    engine::EngineLog::Log("OpenGL ES renderer: " + name);
    if (o.multisamples > 0 && !software) {
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        context_ = nullptr;
        window_ = nullptr;
        std::string ignored;
        // A refused multisampled window is no failure yet, so its message is dropped; only the
        // plain window failing too is reported.
        if (!CreateWindow(o, o.multisamples, ignored) && !CreateWindow(o, 0, error)) return false;
    }
    SDL_ShowWindow(window_);
    error.clear();
    SDL_GL_MakeCurrent(window_, context_);
    // Tear-free where the display syncs; the runner paces frames itself either way.
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
    SDL_SetWindowMinimumSize(window_, 180, 320);
    // Fills in the sizes now, so drawableWidth and drawableHeight are right before the first
    // PollEvents.
    RefreshSize();
    return true;
}

// Leaves both window_ and context_ set, or both null when called with both null as Open does, so a
// second try or the destructor never meets a half-made pair.
bool DesktopWindow::CreateWindow(const Options& o, int samples, std::string& error) {
    // SDL keeps GL attributes from one window to the next, so they start from the defaults each
    // time, and they must be set before SDL_CreateWindow to count.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    window_ = SDL_CreateWindow(
        o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window_) {
        error = std::string("No window: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("No OpenGL ES 3.0 context: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    return true;
}

// On high-DPI displays the window size, in which the mouse reports, differs from the drawable size
// in pixels.
void DesktopWindow::RefreshSize() {
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
}

// A window 450 wide with a drawable of 900 gives 2, so a mouse at x 100 lands on pixel 200. A
// width of 0, as before the first RefreshSize, gives 1 instead of a division by zero.
float DesktopWindow::ScaleX() const {
    return windowW_ > 0 ? static_cast<float>(drawableW_) / static_cast<float>(windowW_) : 1.0f;
}
float DesktopWindow::ScaleY() const {
    return windowH_ > 0 ? static_cast<float>(drawableH_) / static_cast<float>(windowH_) : 1.0f;
}

void DesktopWindow::PollEvents(engine::Engine& engine) {
    // Measured before the events so their positions scale by the current size, and again after
    // them because the window may have been resized meanwhile.
    RefreshSize();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) HandleEvent(ev, engine);
    RefreshSize();
    auto& in = engine.input();
    in.SetMousePresent(true);
    in.SetScreenSize(drawableW_, drawableH_);
    // TakePauseRequest stands first so that the request is taken even when pausing is switched
    // off.
    if (engine.TakePauseRequest() && pauseWhenInactive_) resume_.Away();
    bool p = paused();
    // The engine hears of a pause only when it changes, not on each poll.
    if (p != pausedSent_) {
        pausedSent_ = p;
        engine.SetPaused(p);
    }
}

// With a null event SDL leaves the one that ended the wait in the queue, so the next PollEvents
// still handles it.
void DesktopWindow::WaitEvent(int timeoutMs) { SDL_WaitEventTimeout(nullptr, timeoutMs); }

// The window closed, shown, hidden, focused or not.
void DesktopWindow::HandleWindowEvent(Uint8 event, engine::Input& in) {
    switch (event) {
        case SDL_WINDOWEVENT_CLOSE:
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            redraw_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimized_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            minimized_ = false;
            break;
        default:
            break;
    }
    if (pauseWhenInactive_ && (minimized_ || !focused_)) {
        // The picture is drawn once more, with whatever the game shows while paused.
        if (resume_.Away()) redraw_ = true;
    }
    // A drag cut short by leaving the app is a cancelled touch, not a tap.
    if (paused() && mouseDown_) {
        // Cleared so that the real button release, arriving later, does not lift finger 0 a second
        // time.
        mouseDown_ = false;
        in.FingerUp(0, in.mousePosition(), true);
    }
}

// A touch of the screen (not the mouse): each finger gets an engine finger of its own.
void DesktopWindow::HandleFinger(const SDL_Event& ev, engine::Input& in) {
    // Downs and lifts go through Press and moves through HoldsMove; when the answer is true, the
    // event is kept from the engine.
    if (ev.type == SDL_FINGERMOTION ? resume_.HoldsMove()
                                    : resume_.Press(ev.type == SDL_FINGERDOWN, CanTap()))
        return;
    // SDL gives touches as fractions of the window: 0.5 across a drawable of 900 is pixel 450.
    engine::Vec2 p{ev.tfinger.x * static_cast<float>(drawableW_),
                   ev.tfinger.y * static_cast<float>(drawableH_)};
    if (ev.type == SDL_FINGERDOWN) {
        // Finger 0 is the mouse; touches take the lowest free number above it.
        int id = 1;
        // With 1 and 3 in use the search stops at 2.
        while (std::any_of(fingers_.begin(), fingers_.end(),
                           [&](const auto& f) { return f.second == id; }))
            ++id;
        fingers_[ev.tfinger.fingerId] = id;
        in.FingerDown(id, p);
    } else {
        auto it = fingers_.find(ev.tfinger.fingerId);
        // A finger whose press was held back above has no entry, so its later moves and lift are
        // ignored too.
        if (it == fingers_.end()) return;
        if (ev.type == SDL_FINGERMOTION) {
            in.FingerMove(it->second, p);
        } else {
            in.FingerUp(it->second, p);
            // Frees the number for the next touch.
            fingers_.erase(it);
        }
    }
}

void DesktopWindow::HandleEvent(const SDL_Event& ev, engine::Engine& engine) {
    auto& in = engine.input();
    switch (ev.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(ev.window.event, in);
            break;
        case SDL_KEYDOWN:
            resume_.Key(CanTap());
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Mouse events that SDL makes from touches are dropped here as well as by the hint in
            // Open; HandleFinger deals with the touches themselves.
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            if (resume_.Press(ev.type == SDL_MOUSEBUTTONDOWN, CanTap())) break;
            engine::Vec2 p{static_cast<float>(ev.button.x) * ScaleX(),
                           static_cast<float>(ev.button.y) * ScaleY()};
            bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            in.SetMousePosition(p);
            // mouseDown_ keeps presses and lifts in pairs: a release whose press was held back, or
            // whose drag was already cancelled, sends nothing.
            if (down && !mouseDown_) in.FingerDown(0, p);
            if (!down && mouseDown_) in.FingerUp(0, p);
            mouseDown_ = down;
            break;
        }
        case SDL_MOUSEMOTION: {
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            engine::Vec2 p{static_cast<float>(ev.motion.x) * ScaleX(),
                           static_cast<float>(ev.motion.y) * ScaleY()};
            // The position follows the mouse with no button held too; finger 0 moves only during a
            // drag.
            in.SetMousePosition(p);
            if (mouseDown_) in.FingerMove(0, p);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            HandleFinger(ev, in);
            break;
        default:
            break;
    }
}

void DesktopWindow::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace platform
