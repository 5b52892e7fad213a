/*
 * Decodes pictures on demand and keeps their pixels within a byte budget. Show records the box a
 * display wants and returns what is held; Pump turns the newest wishes into background jobs; a
 * job's completion passes its result to Finish, which stores the pixels and evicts older ones.
 * Nothing here is locked, so completions must run on the thread that calls Show and Pump, while
 * the job touches only its own copies and the shared Result.
 */
#include "engine/PictureMemory.h"

#include <algorithm>

#include "engine/ports/BackgroundWork.h"

namespace engine {

struct PictureMemory::Result {
    std::shared_ptr<const Picture> pixels;
    int width = 0, height = 0;  // of the whole picture
    bool whole = false;
    std::string error;
};

PictureMemory::PictureMemory(BackgroundWork& work, std::size_t budgetBytes, int decodesAtOnce)
    : work_(work),
      budget_(budgetBytes),
      decodesAtOnce_(std::max(1, decodesAtOnce)),
      self_(std::make_shared<PictureMemory*>(this)) {}

void PictureMemory::SetBudget(std::size_t bytes) {
    budget_ = bytes;
    Evict();
}

std::shared_ptr<const Picture> PictureMemory::Show(const std::shared_ptr<PictureAsset>& picture,
                                                   int maxWidth, int maxHeight) {
    if (!picture) return nullptr;
    if (picture->pinned_ || picture->failed()) return picture->pinned_;
    maxWidth = std::max(1, maxWidth);
    maxHeight = std::max(1, maxHeight);
    Entry& e = entries_[picture->id()];
    if (e.asset.expired()) e.asset = picture;
    e.lastShown = frame_;
    if (e.listed) lru_.splice(lru_.end(), lru_, e.inLru);
    // Both sides must cover the request: pixels made for a 200x100 box do not serve 100x150, since
    // 100 < 150. Whole pixels serve any box, as a new decode could add nothing.
    const bool enough =
        e.pixels && (e.whole || (e.boxWidth >= maxWidth && e.boxHeight >= maxHeight));
    if (!enough && !e.running) {
        // Wishes merge until a decode starts: 100x300 and 200x50 become one decode for 200x300.
        // While one runs nothing is recorded; a display still showing the picture asks again next
        // frame.
        e.wantWidth = std::max(e.wantWidth, maxWidth);
        e.wantHeight = std::max(e.wantHeight, maxHeight);
        e.lastAsked = frame_;
    }
    return e.pixels;
}

void PictureMemory::Pump() {
    while (running_ < decodesAtOnce_) {
        // The most recently asked first: what is on screen now beats what was a moment ago.
        std::uint64_t best = 0;
        Entry* chosen = nullptr;
        std::shared_ptr<PictureAsset> asset;
        for (auto& [id, e] : entries_) {
            if (e.running || e.wantWidth == 0) continue;
            // Asked in frame 10, a wish can still start in frame 40 (30 is not over 30) and is
            // dropped in frame 41.
            if (frame_ - e.lastAsked > kForgetFrames) {
                e.wantWidth = e.wantHeight = 0;
                continue;
            }
            if (chosen && e.lastAsked <= chosen->lastAsked) continue;
            auto a = e.asset.lock();
            if (!a || a->failed()) {
                e.wantWidth = e.wantHeight = 0;
                continue;
            }
            best = id;
            chosen = &e;
            asset = std::move(a);
        }
        if (!chosen) break;
        Start(best, *chosen, asset);
    }
    // Counted before Evict, so with frame 7 just ended, pictures shown in 7 stay and those last
    // shown in 6 may go.
    ++frame_;
    Evict();  // what left the screen in the frame just ended may go now
    if (frame_ % 600 == 0) Sweep();
}

void PictureMemory::Start(std::uint64_t id, Entry& e, const std::shared_ptr<PictureAsset>& asset) {
    const int boxW = e.wantWidth, boxH = e.wantHeight;
    e.wantWidth = e.wantHeight = 0;
    e.running = true;
    ++running_;
    ++started_;
    auto result = std::make_shared<Result>();
    // The source and minSide are copied in, so the worker never touches the asset, which Finish
    // changes.
    auto job = [result, source = asset->source_, minSide = asset->minSide_, boxW, boxH] {
        std::string why;
        auto bytes = source ? source(&why) : nullptr;
        if (!bytes) {
            result->error = why.empty() ? "no picture data" : why;
            return;
        }
        auto pic = Picture::Decode(bytes->data(), bytes->size(), &why);
        bytes.reset();
        if (!pic) {
            result->error = why;
            return;
        }
        // Set before the size check, so a picture refused as too small still gets its width and
        // height in Finish.
        result->width = pic->width;
        result->height = pic->height;
        if (pic->width < minSide || pic->height < minSide) {
            result->error = "picture too small: " + std::to_string(pic->width) + "x" +
                            std::to_string(pic->height);
            return;
        }
        result->whole = pic->width <= boxW && pic->height <= boxH;
        result->pixels =
            std::make_shared<const Picture>(Picture::ScaledToFit(std::move(*pic), boxW, boxH));
    };
    auto done = [self = std::weak_ptr<PictureMemory*>(self_), id, result, boxW, boxH] {
        auto alive = self.lock();
        if (!alive) return;
        auto& memory = **alive;
        auto it = memory.entries_.find(id);
        // The slot is given back before the entry is checked, or a vanished entry would cost a
        // decode slot for good.
        --memory.running_;
        if (it == memory.entries_.end()) return;
        it->second.boxWidth = boxW;
        it->second.boxHeight = boxH;
        memory.Finish(id, *result);
    };
    work_.Post(std::move(job), std::move(done));
}

void PictureMemory::Finish(std::uint64_t id, const Result& r) {
    Entry& e = entries_[id];
    e.running = false;
    auto asset = e.asset.lock();
    if (!asset) {
        Drop(e);
        entries_.erase(id);
        return;
    }
    if (r.width > 0) {
        asset->width_ = r.width;
        asset->height_ = r.height;
    }
    if (!r.pixels) {
        // Failure is final: Show returns early for a failed asset, so it is not decoded again.
        asset->status_ = PictureAsset::Status::Failed;
        asset->error_ = r.error;
        Drop(e);
        return;
    }
    asset->status_ = PictureAsset::Status::Usable;
    // The old pixels leave the count and the list first, so a redecoded picture is counted and
    // listed once.
    Drop(e);
    e.pixels = r.pixels;
    e.whole = r.whole;
    asset->pixels_ = e.pixels;
    held_ += e.pixels->bytes();
    e.inLru = lru_.insert(lru_.end(), id);
    e.listed = true;
    Evict();
}

void PictureMemory::Drop(Entry& e) {
    if (e.pixels) held_ -= e.pixels->bytes();
    e.pixels.reset();
    if (e.listed) lru_.erase(e.inLru);
    e.listed = false;
}

// held_ can stay above the budget when the oldest listed picture is still on screen.
void PictureMemory::Evict() {
    while (held_ > budget_ && !lru_.empty()) {
        auto it = entries_.find(lru_.front());
        if (it == entries_.end()) {
            lru_.pop_front();
            continue;
        }
        // Shown in this frame or the last: on screen, and the rest of the list is newer still.
        if (it->second.lastShown >= frame_ - 1) break;
        Drop(it->second);
    }
}

void PictureMemory::Sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        // A running entry is left for Finish, which erases it if the asset is gone.
        if (e.asset.expired() && !e.running) {
            Drop(e);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
