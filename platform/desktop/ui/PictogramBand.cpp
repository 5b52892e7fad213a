/*
 * Draws sprite-shape pictures and packs them in rows into the UI atlas, keeping the outcome under
 * each name. Find places a shape when it is first asked for and WarmOne places them ahead of need,
 * one per call; both go through Place and skip names already tried.
 */
#include "platform/desktop/ui/PictogramBand.h"

#include <algorithm>

#include "engine/EngineLog.h"
#include "engine/Picture.h"

namespace platform {

const UiAtlas::Region* PictogramBand::Find(const std::string& name) {
    // An entry without a region is a failed placement: it answers null without drawing again.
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
    for (auto it = warmed_.empty() ? all.begin() : all.upper_bound(warmed_); it != all.end();
         ++it) {
        // Moved on even for skipped names, so the next call resumes after this one; true means a
        // shape was tried, not that it fitted.
        warmed_ = it->first;
        if (names_.count(it->first)) continue;
        Place(it->first, it->second);
        return true;
    }
    return false;
}

const UiAtlas::Region* PictogramBand::Place(const std::string& name,
                                            const engine::UISystem::PictureSource& draw) {
    // Makes the empty entry before drawing, so every null return below is remembered as a failure.
    std::optional<UiAtlas::Region>& slot = names_[name];
    std::shared_ptr<const engine::Picture> pic = draw ? draw() : nullptr;
    if (!pic) return nullptr;
    // Names that yield the same picture object share one region; placed_ holds the picture, so its
    // address cannot be reused.
    auto same = std::find_if(placed_.begin(), placed_.end(),
                             [&](const Placed& p) { return p.picture == pic; });
    if (same != placed_.end()) return &*(slot = same->region);
    // Shelves from the top left, a new one when a row is full.
    const int pw = pic->width + UiAtlas::kPad * 2, ph = pic->height + UiAtlas::kPad * 2;
    if (x_ + pw > UiAtlas::kSize) {
        x_ = 0;
        y_ += rowHeight_;
        rowHeight_ = 0;
    }
    // Four bytes a pixel: 10 by 10 needs exactly 400.
    const bool wellFormed = pic->width > 0 && pic->height > 0 &&
                            pic->rgba.size() == static_cast<std::size_t>(pic->width) *
                                                    static_cast<std::size_t>(pic->height) * 4;
    if (!wellFormed || pw > UiAtlas::kSize || y_ + ph > kRows) {
        engine::EngineLog::LogWarning("The picture of sprite shape '" + name +
                                      "' does not fit the UI atlas");
        return nullptr;
    }
    const UiAtlas::Region region{x_ + UiAtlas::kPad, y_ + UiAtlas::kPad, pic->width, pic->height};
    x_ += pw;
    rowHeight_ = std::max(rowHeight_, ph);
    atlas_.Upload(region, pic->rgba.data());
    placed_.push_back({std::move(pic), region});
    return &*(slot = region);
}

}  // namespace platform
