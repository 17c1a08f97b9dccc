#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/TextField.h"

// A text field with tag fields; its constructor and text setter turn the language file's escaped
// line breaks ("\" followed by "n") into real ones.
class ExtendTextField : public platform::TextField {
public:
    ExtendTextField(int width, int height, const std::string& text, const std::string& fontName = "Verdana",
                    double fontSize = 12, uint32_t color = 0, bool bold = false);

    void setText(const std::string& t) override;
    static std::string convertLineBreaks(const std::string& t);

    bool aktif = false;
    bool selected = false;
    int idx = 0;
    bool itemIsFound = false;
    int placeNumber = 0;
};
using ExtendTextFieldPtr = std::shared_ptr<ExtendTextField>;
