/*
 * Turns markup into positioned pieces of text and keeps the finished block for the next call with
 * the same arguments. On a miss the markup is parsed into sized runs, their words are wrapped into
 * lines, and the lines are then placed from top to bottom. Wrapping and placing take widths and
 * font metrics from the same TextCache, at sizes it has already quantised.
 */
#include "platform/gles/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/gles/ui/TextCache.h"

namespace platform {

// The returned reference survives later insertions but not the clearing of the map, so use it
// before laying out another text.
const TextLayout::Block& TextLayout::Lay(const std::string& markup, int fontSize, float scale,
                                         float maxWidth, engine::TextAlign align, bool bold) {
    // Scale counts in thousandths and width in whole pixels: widths 200.2 and 200.9 share the
    // block built first. The markup goes last, so a "|" inside it cannot be taken for a separator.
    std::string key = std::to_string(fontSize) + "|" +
                      std::to_string(static_cast<int>(scale * 1000)) + "|" +
                      std::to_string(static_cast<int>(maxWidth)) + "|" +
                      std::to_string(static_cast<int>(align)) + (bold ? "b|" : "r|") + markup;
    auto it = blocks_.find(key);
    if (it != blocks_.end()) return it->second;
    // Counters and timers make new strings every frame; an unbounded cache would grow forever.
    if (blocks_.size() > 4096) blocks_.clear();
    return blocks_.emplace(key, Build(markup, fontSize, scale, maxWidth, align, bold))
        .first->second;
}

namespace {

struct LaidLinePiece {
    std::string text;
    int pixels;
    int width = 0;
};
using LaidLines = std::vector<std::vector<LaidLinePiece>>;

int LaidLineWidth(const std::vector<LaidLinePiece>& l) {
    int w = 0;
    for (auto& p : l) w += p.width;
    return w;
}

// Words keep their leading space so joining them gives back the run.
std::vector<std::string> SplitRunWords(const std::string& text) {
    std::vector<std::string> words;
    std::string cur;
    for (char ch : text) {
        // Cuts only at the first space after a letter: "a  b" gives "a" and "  b".
        if (ch == ' ' && !cur.empty() && cur.back() != ' ') {
            words.push_back(cur);
            cur.clear();
        }
        cur.push_back(ch);
    }
    if (!cur.empty()) words.push_back(cur);
    return words;
}

// Adds one run's words at `px` pixels to the lines, wrapping at maxWidth (<= 0: no wrap).
void WrapRunWords(TextCache& cache, LaidLines& lines, std::vector<std::string>& words, int px,
                  float maxWidth, bool bold) {
    for (std::string& w : words) {
        auto& line = lines.back();
        bool samePiece = !line.empty() && line.back().pixels == px;
        // A word of the same size extends the last piece, which is measured again as a whole, so
        // that piece's old width is left out here.
        int before = LaidLineWidth(line) - (samePiece ? line.back().width : 0);
        std::string joined = samePiece ? line.back().text + w : w;
        int width = cache.Measure(joined, px, bold);
        // A word too wide for an empty line stays there whole and overruns.
        if (maxWidth > 0 && static_cast<float>(before + width) > maxWidth && !line.empty()) {
            // This may move the lines in memory, so `line` must not be used after it.
            lines.emplace_back();
            std::size_t lead = w.find_first_not_of(' ');
            w = lead == std::string::npos ? std::string() : w.substr(lead);
            if (w.empty()) continue;
            lines.back().push_back({w, px, cache.Measure(w, px, bold)});
        } else if (samePiece) {
            line.back().text = joined;
            line.back().width = width;
        } else {
            line.push_back({w, px, width});
        }
    }
}

// Places one non-empty line's pieces at height y; returns the line's height.
float PlaceLaidLine(TextCache& cache, const std::vector<LaidLinePiece>& line, float y,
                    float maxWidth, engine::TextAlign align, bool bold, TextLayout::Block& b) {
    int ascent = 0, below = 0, skip = 0;
    for (const auto& p : line) {
        auto m = cache.FontMetrics(p.pixels, bold);
        ascent = std::max(ascent, m.ascent);
        below = std::max(below, m.height - m.ascent);
        skip = std::max(skip, m.lineSkip);
    }
    float w = static_cast<float>(LaidLineWidth(line));
    float x = 0;
    // With width 200 and a line of 120, centring starts at 40 and right alignment at 80.
    if (maxWidth > 0) {
        if (align == engine::TextAlign::Center) x = (maxWidth - w) * 0.5f;
        if (align == engine::TextAlign::Right) x = maxWidth - w;
    }
    for (const auto& p : line) {
        auto m = cache.FontMetrics(p.pixels, bold);
        // Pieces share a baseline: beside an ascent of 20, one of 12 starts 8 pixels lower.
        b.pieces.push_back(
            {p.text, p.pixels, x, y + static_cast<float>(ascent - m.ascent), p.width});
        x += static_cast<float>(p.width);
    }
    return static_cast<float>(std::max(skip, ascent + below));
}

}  // namespace

TextLayout::Block TextLayout::Build(const std::string& markup, int fontSize, float scale,
                                    float maxWidth, engine::TextAlign align, bool bold) {
    // Starts with one line because wrapping appends to lines.back().
    LaidLines lines(1);
    auto runs = engine::Text::Parse(markup, fontSize);
    for (const auto& run : runs) {
        // Quantising first lets neighbouring runs join: 45 and 46 pixels both become 46.
        int px = TextCache::Quantise(
            static_cast<int>(std::lround(static_cast<float>(run.size) * scale)));
        std::vector<std::string> words = SplitRunWords(run.text);
        WrapRunWords(cache_, lines, words, px, maxWidth, bold);
        if (run.lineBreak) lines.emplace_back();
    }

    Block b;
    float y = 0;
    int basePx =
        TextCache::Quantise(static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)));
    for (const auto& line : lines) {
        if (line.empty()) {  // an empty line still takes the base size's height
            auto m = cache_.FontMetrics(basePx, bold);
            y += static_cast<float>(m.lineSkip);
            continue;
        }
        y += PlaceLaidLine(cache_, line, y, maxWidth, align, bold, b);
    }
    b.height = y;
    return b;
}

}  // namespace platform
