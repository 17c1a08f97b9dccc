/*
 * Keeps the state of a button whose owner decides what a tap means. The constructor builds the
 * picture and label as children; the owner then puts one of the role constants in `idx` to
 * dispatch on. The private flag changes only in setEnabled, together with look and touch, so
 * enabled() reports the last value passed there.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ExtendTextField.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Image.h"

// The dialog button: a picture with a centred label and a role number in `idx`. It handles no
// touches itself; the dialog object dispatches on the role.
class TNonStateButton : public platform::Sprite {
public:
    TNonStateButton(platform::TexturePtr texture, const std::string& text, const std::string& fontName,
                    double fontSize, uint32_t color = 0);

    // Alpha 1 and touchable, or alpha 0.3 and untouchable so a tap reaches what lies beneath.
    bool enabled() const { return _enabled; }
    // Calling setAlpha or setTouchable directly leaves enabled() as it was, and the next call here
    // overwrites both: a disabled button faded to 0.5 goes back to 0.3 on setEnabled(false).
    void setEnabled(bool on);

    // The start value 0 equals none of the constants below, so a button without a role matches no
    // case.
    unsigned int idx = 0;
    platform::ImagePtr _image;
    // Its box is sized once, from the picture given at construction; a later change of picture
    // does not resize it here.
    ExtendTextFieldPtr _text;

    static constexpr unsigned int YES_BUTTON = 1;
    static constexpr unsigned int NO_BUTTON = 2;
    static constexpr unsigned int MOREGAMES_BUTTON = 3;
    static constexpr unsigned int MAINMENU_BUTTON = 4;
    static constexpr unsigned int PLAY_BUTTON = 5;
    static constexpr unsigned int CONTINUE_BUTTON = 6;
    static constexpr unsigned int NEWGAME_BUTTON = 7;
    static constexpr unsigned int CANCEL_BUTTON = 8;
    static constexpr unsigned int CONFIRMEXIT_BUTTON = 9;
    static constexpr unsigned int CANCELEXIT_BUTTON = 10;
    static constexpr unsigned int CONFIRM_ARCADE_NEWGAME_BUTTON = 11;
    static constexpr unsigned int CONTINUE_ARCADE_FAILED = 12;
    static constexpr unsigned int OK_BUTTON = 13;
    static constexpr unsigned int DELETE_PLAYER_BUTTON = 14;
    static constexpr unsigned int CREATE_PLAYER_BUTTON = 15;
    static constexpr unsigned int RESUME_BUTTON = 16;
    static constexpr unsigned int NEXT_LEVEL = 17;
    static constexpr unsigned int BONUS_LEVEL = 18;
    static constexpr unsigned int SOUND_BUTTON = 19;
    static constexpr unsigned int START_BUTTON = 20;
    static constexpr unsigned int SELECT_PLAYER = 21;
    static constexpr unsigned int NEXT_PAGE = 22;
    static constexpr unsigned int PREV_PAGE = 23;
    static constexpr unsigned int SKIP_BUTTON = 24;
    static constexpr unsigned int RELAX_BUTTON = 25;
    static constexpr unsigned int LEADERBOARD_BUTTON = 26;
    static constexpr unsigned int SUBMIT_SCORE_BUTTON = 27;
    static constexpr unsigned int CLASSIC_BUTTON = 28;
    static constexpr unsigned int MEMORY_BUTTON = 29;
    static constexpr unsigned int SURVIVAL_BUTTON = 30;
    static constexpr unsigned int FLASH_BUTTON = 31;
    static constexpr unsigned int NEXT_ARROW = 32;
    static constexpr unsigned int PREV_ARROW = 33;
    static constexpr unsigned int MAGICLENS_BUTTON = 34;
    static constexpr unsigned int MIRRORED_BUTTON = 35;
    // The values jump from 35 to 38 here, so the roles are not one unbroken range to loop over or
    // index by.
    static constexpr unsigned int HALFBAKED_BUTTON = 38;
    static constexpr unsigned int MYSTERY_BUTTON = 39;
    static constexpr unsigned int NEGATIVE_BUTTON = 40;
    static constexpr unsigned int NIGHT_BUTTON = 41;

private:
    // A new button is drawn enabled, so it reads as enabled too.
    bool _enabled = true;
};
using TNonStateButtonPtr = std::shared_ptr<TNonStateButton>;
