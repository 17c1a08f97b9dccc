#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/Event.h"

namespace platform {

class BitmapData;

// The native single-line text input, drawn above the whole display list in native pixels.
// The character limit and the allowed set hold for typed, pasted and composed text alike
// (counted in characters, not bytes). Key events while it has focus go to its own listeners
// (KEY_DOWN / KEY_UP as KeyboardEvent) before the stage's.
class NativeTextInput : public EventDispatcher {
public:
    NativeTextInput();
    ~NativeTextInput() override;

    void setMaxChars(int n) { maxChars_ = n; }
    int maxChars() const { return maxChars_; }
    // Allowed characters as ranges and single characters, e.g. "A-Za-z " ; empty allows all.
    // A backslash takes the next character as it is ("\\-" is the dash); "^" switches to
    // characters that are refused.
    void setRestrict(const std::string& pattern);
    const std::string& restrict() const { return restrict_; }

    const std::string& text() const { return text_; }
    void setText(const std::string& t);  // filtered like typed text

    bool visible() const { return visible_; }
    void setVisible(bool v);
    // Native-pixel box and scale.
    float x() const { return x_; }
    float y() const { return y_; }
    void setPosition(float x, float y) { x_ = x; y_ = y; }
    float width() const { return w_; }
    float height() const { return h_; }
    void setSize(float w, float h) { w_ = w; h_ = h; }
    float scaleX() const { return sx_; }
    float scaleY() const { return sy_; }
    void setScale(float sx, float sy) { sx_ = sx; sy_ = sy; }
    void setBorder(bool b, uint32_t color = 0) { border_ = b; borderColor_ = color; }
    void setFont(const std::string& name, float size, uint32_t color) { font_ = name; fontSize_ = size; color_ = color; }

    // Keyboard focus with the soft keyboard (SDL text input).
    void assignFocus();
    void releaseFocus();
    bool hasFocus() const;

    // Called by the app for typed / pasted / composed text and for editing keys.
    void insertText(const std::string& utf8);
    void backspace();
    bool allows(char32_t c) const;
    // A key while this input has focus: KEY_DOWN / KEY_UP go to the listeners, then the default
    // action runs unless a listener prevented it (backspace deletes; a prevented printable key
    // also drops the character its text event brings right after). True when prevented.
    bool handleKey(bool down, uint32_t keyCode);

    // Drawing (native pixels), done by the app after the stage.
    void render();
    // Draws every visible input, oldest first (the app's overlay pass).
    static void renderAll();
    // A digest of how every visible input looks: the app draws a frame when it changes.
    static uint64_t lookOfAll();

    // The input that has focus, if any.
    static NativeTextInput* focused();
    // Told whenever focus moves (the app starts and stops SDL text input there); null clears.
    static void setFocusHandler(std::function<void(NativeTextInput* now)> handler);
    static void resetForTests();

    // How often the box was drawn into a new texture (tests check the cache).
    int renderCount() const;
    // Box and text as drawn last, for tests: the bitmap in native pixels.
    std::shared_ptr<BitmapData> renderedBitmap() const;

private:
    int maxChars_ = 0;
    std::string restrict_;
    std::string text_;
    bool visible_ = true;
    float x_ = 0, y_ = 0, w_ = 200, h_ = 40, sx_ = 1, sy_ = 1;
    bool border_ = false;
    uint32_t borderColor_ = 0;
    std::string font_ = "mulan";
    float fontSize_ = 24;
    uint32_t color_ = 0;
    // Parsed restrict pattern: inclusive ranges, each allowed or refused; the last match decides.
    std::vector<std::pair<std::pair<char32_t, char32_t>, bool>> ranges_;
    bool restrictStartsAllowing_ = true;
    char32_t swallowNext_ = 0;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

}  // namespace platform
