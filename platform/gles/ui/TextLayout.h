#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Text.h"

namespace platform {

class TextCache;

// Breaks a Text's markup into lines of sized pieces: "<size=N>" runs, explicit line breaks, and
// word wrap at the rect's width. Positions are pixels from the top left of the text block.
class TextLayout {
  public:
    struct Piece {
        std::string text;
        int pixels;
        float x, y;  // top left of the rendered line
        int width;
    };
    struct Block {
        std::vector<Piece> pieces;
        float height = 0;
    };

    explicit TextLayout(TextCache& cache) : cache_(cache) {}

    // scale: pixels per font-size unit; maxWidth: wrap width in pixels (<= 0: no wrap).
    const Block& Lay(const std::string& markup, int fontSize, float scale, float maxWidth,
                     engine::TextAlign align, bool bold);

  private:
    Block Build(const std::string& markup, int fontSize, float scale, float maxWidth,
                engine::TextAlign align, bool bold);
    TextCache& cache_;
    std::unordered_map<std::string, Block> blocks_;
};

}  // namespace platform
