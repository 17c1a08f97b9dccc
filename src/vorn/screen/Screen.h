#pragma once
#include <string>

#include "platform/core/FrameWake.h"

namespace vorn {

// Base of every screen. The root object's fade calls Kill on the screen it leaves and Start on
// the one it enters, then waits for `ready` before fading in.
class Screen {
public:
    Screen() = default;
    virtual ~Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    std::string name;
    bool autoFadeIn = false;
    double autoFadeInTime = 50;
    bool autoFadeInSound = false;
    bool autoFadeInMusic = false;
    bool ready = false;

    virtual void OnTouchHit(int x, int y, int id) {}
    virtual void OnTouchClick(int x, int y, int id) {}
    virtual void OnTouchFling(int x, int y, double vx, double vy, double v, int id) {}
    virtual void OnTouchReleased(int x, int y, int id) {}
    virtual void OnTouchDragged(int x, int y, int dx, int dy, int id) {}
    virtual void OnTouchLongPress(int x, int y, int id) {}
    virtual void OnAnyKeyHit() {}
    virtual void OnKeyHit(int key) {}
    virtual void OnAnyKeyDown() {}
    virtual void OnKeyDown(int key) {}
    virtual void OnAnyKeyReleased() {}
    virtual void OnKeyReleased(int key) {}
    virtual void OnMouseHit(int x, int y, int button) {}
    virtual void OnMouseDown(int x, int y, int button) {}
    virtual void OnMouseReleased(int x, int y, int button) {}
    virtual void Kill() {}
    // Makes this screen the current one of the screen engine.
    virtual void Start();
    virtual void PreStart();
    virtual void PostFadeOut() { Kill(); }
    virtual void PostFadeIn() {}
    virtual void Update() {}
    // Seconds until Update next has work (NO_FRAME_DUE: none until something else happens), so
    // that the frame loop may sleep meanwhile. A screen whose Update works every frame says 0.
    virtual double updateDueIn() const { return platform::NO_FRAME_DUE; }
    virtual void Suspend() {}
    virtual void Resume() {}
};

}  // namespace vorn

using vorn::Screen;
