#pragma once
#include <string>
#include <vector>

#include "engine/Widget.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

// A piece of text; "<size=N>…</size>" (tags in any letter case) changes the size of a run.
class Text : public Widget {
  public:
    std::string text;
    int fontSize = 40;
    TextAlign alignment = TextAlign::Center;
    bool bold = true;
    // Draws the whole text larger or smaller, the sizes of its markup included.
    float scale = 1.0f;
    // Shown in capitals, whatever the letters stored (the UI's style for names).
    bool capitals = false;
    // Above 0: a line wider than the rect is drawn smaller, down to this size, so that it fits.
    int minFontSize = 0;

    struct Run {
        std::string text;  // no line breaks inside a run
        int size;
        bool lineBreak;  // a line break comes after this run
    };
    static std::vector<Run> Parse(const std::string& markup, int baseSize);
    // The text without markup.
    static std::string Plain(const std::string& markup);
};

}  // namespace engine
