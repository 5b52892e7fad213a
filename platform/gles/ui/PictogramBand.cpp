/*
 * Packs pictures into an atlas on demand and remembers by name where each one went. Find and
 * WarmOne both go through Place, which draws the picture, then reuses the region of an identical
 * one or takes the next spot on a shelf and uploads it. Use has to supply the UI system before
 * anything can be placed. No region is freed or moved, so the shelves just fill up.
 */
#include "platform/gles/ui/PictogramBand.h"

#include <algorithm>

#include "engine/EngineLog.h"
#include "engine/Picture.h"

namespace platform {

const UiAtlas::Region* PictogramBand::Find(const std::string& name) {
    if (auto known = names_.find(name); known != names_.end())
        return known->second ? &*known->second : nullptr;
    if (!ui_) return nullptr;
    auto source = ui_->pictograms().find(name);
    if (source == ui_->pictograms().end()) return nullptr;  // not a pictogram: not remembered
    return Place(name, source->second);
}

bool PictogramBand::WarmOne() {
    if (!ui_) return false;
    const auto& all = ui_->pictograms();
    // Resuming by name needs no iterator kept between calls. Names Find has already tried are
    // passed over, so a call makes at most one drawing, and it returns true even if that one found
    // no place.
    for (auto it = warmed_.empty() ? all.begin() : all.upper_bound(warmed_); it != all.end();
         ++it) {
        warmed_ = it->first;
        if (names_.count(it->first)) continue;
        Place(it->first, it->second);
        return true;
    }
    return false;
}

const UiAtlas::Region* PictogramBand::Place(const std::string& name,
                                            const engine::UISystem::PictureSource& draw) {
    // The slot exists before the drawing is tried, so a failure leaves it empty and later calls to
    // Find return null without drawing or logging again.
    std::optional<UiAtlas::Region>& slot = names_[name];
    std::shared_ptr<const engine::Picture> pic = draw ? draw() : nullptr;
    if (!pic) return nullptr;
    const bool wellFormed = pic->width > 0 && pic->height > 0 &&
                            pic->rgba.size() == static_cast<std::size_t>(pic->width) *
                                                    static_cast<std::size_t>(pic->height) * 4;
    // Grey and alpha, and their hash (FNV-1a) to know the picture again.
    std::vector<std::uint8_t> greyAlpha(wellFormed ? pic->rgba.size() / 4 * 2 : 0);
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < greyAlpha.size() / 2; ++i) {
        greyAlpha[i * 2] = pic->rgba[i * 4];
        greyAlpha[i * 2 + 1] = pic->rgba[i * 4 + 3];
        hash = (hash ^ greyAlpha[i * 2]) * 1099511628211ull;
        hash = (hash ^ greyAlpha[i * 2 + 1]) * 1099511628211ull;
    }
    auto same = std::find_if(placed_.begin(), placed_.end(), [&](const Placed& p) {
        return p.hash == hash && p.width == pic->width && p.height == pic->height;
    });
    if (wellFormed && same != placed_.end()) return &*(slot = same->region);
    // Shelves from the top left, a new one when a row is full.
    const int pw = pic->width + UiAtlas::kPad * 2, ph = pic->height + UiAtlas::kPad * 2;
    if (x_ + pw > UiAtlas::kWidth) {
        x_ = 0;
        y_ += rowHeight_;
        rowHeight_ = 0;
    }
    if (!wellFormed || pw > UiAtlas::kWidth || y_ + ph > kRows) {
        engine::EngineLog::LogWarning("The picture of sprite shape '" + name +
                                      "' does not fit the UI atlas");
        return nullptr;
    }
    // The region is the picture alone, while the shelf advances by the padded size, which keeps
    // kPad free on each side.
    const UiAtlas::Region region{x_ + UiAtlas::kPad, y_ + UiAtlas::kPad, pic->width, pic->height};
    x_ += pw;
    rowHeight_ = std::max(rowHeight_, ph);
    atlas_.Upload(region, greyAlpha.data());
    placed_.push_back({hash, pic->width, pic->height, region});
    return &*(slot = region);
}

}  // namespace platform
