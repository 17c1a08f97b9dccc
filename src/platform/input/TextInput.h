#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/Event.h"

namespace platform {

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
    void setRestrict(const std::string& spec) { restrict_ = spec; }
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

    // Drawing (native pixels), done by the app after the stage.
    void render();

    // The input that has focus, if any.
    static NativeTextInput* focused();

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
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

}  // namespace platform
