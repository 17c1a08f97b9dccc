/*
 * Builds a framed text panel that waits hidden above the stage and is moved by two chained tweens.
 * show slides it down, and the end of that tween creates the delayed slide back up, which finally
 * hides the banner. slide_ refers to whichever tween is current, so stop can break the chain at
 * either stage.
 */
#include "NoticeBanner.h"

namespace {
constexpr float STAGE_WIDTH = 1024;
constexpr float BORDER = 4;
// Works out to -58, which leaves a gap of 4 between the banner's lower edge and the top of the
// stage.
constexpr float HIDDEN_Y = -NoticeBanner::HEIGHT - 4;
constexpr double SLIDE_SECONDS = 0.45;
// The dialog frames' wood and slate.
constexpr uint32_t WOOD = 0x8A5A32;
constexpr uint32_t SLATE = 0x3C303C;
constexpr uint32_t WHITE = 0xFFFFFF;
}  // namespace

std::shared_ptr<NoticeBanner> NoticeBanner::create() {
    auto banner = std::make_shared<NoticeBanner>();
    banner->build();
    return banner;
}

void NoticeBanner::build() {
    setTouchable(false);
    setVisible(false);
    // Centred: (1024 - 660) / 2 = 182.
    setPosition((STAGE_WIDTH - WIDTH) / 2, HIDDEN_Y);
    addChild(std::make_shared<platform::Quad>(WIDTH, HEIGHT, WOOD));
    auto panel = std::make_shared<platform::Quad>(WIDTH - 2 * BORDER, HEIGHT - 2 * BORDER, SLATE);
    panel->setPosition(BORDER, BORDER);
    addChild(panel);
    text_ = std::make_shared<platform::TextField>(WIDTH - 40, HEIGHT - 8, "", "mulan", 24.0f, WHITE);
    text_->setPosition(20, 4);
    addChild(text_);
}

void NoticeBanner::stop() {
    if (auto s = slide_.lock()) s->kill();
    slide_.reset();
}

void NoticeBanner::show(const std::string& text) {
    // No text field means the banner is not built yet or already disposed, and there is nothing to
    // show.
    if (!text_) return;
    // The older slide must end first, or its way up would pull down the new notice early and hide
    // it.
    stop();
    text_->setText(text);
    setVisible(true);
    auto& juggler = platform::Juggler::main();
    auto down = juggler.tween(weak_from_this(), SLIDE_SECONDS, platform::Transitions::EASE_OUT);
    down->animate(platform::TweenProperty::Y, SHOWN_Y);
    slide_ = down;
    std::weak_ptr<DisplayObject> self = weak_from_this();
    down->onComplete([self] {
        auto banner = std::static_pointer_cast<NoticeBanner>(self.lock());
        // The banner may have gone during the slide; the weak pointer and this check end the chain
        // there.
        if (!banner || banner->isDisposed()) return;
        auto up = platform::Juggler::main().tween(self, SLIDE_SECONDS, platform::Transitions::EASE_IN);
        up->setDelay(STAY_SECONDS);
        up->animate(platform::TweenProperty::Y, HIDDEN_Y);
        up->onComplete([self] {
            if (auto b = self.lock()) b->setVisible(false);
        });
        // Without this, stop could not reach the slide up during its delay or its move.
        banner->slide_ = up;
    });
}

const std::string& NoticeBanner::text() const {
    static const std::string none;
    return text_ ? text_->text() : none;
}

// Right after show, before the first tween step, y is still HIDDEN_Y and this is false.
bool NoticeBanner::showing() const { return visible() && y() > HIDDEN_Y; }

void NoticeBanner::dispose() {
    stop();
    text_.reset();
    platform::Sprite::dispose();
}
