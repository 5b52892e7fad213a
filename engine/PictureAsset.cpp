/*
 * Creates the shared handle that displays pass around for a picture. A handle made from a source
 * starts unchecked and has no size until a decode has run; bytes have their header probed on the
 * spot; given pixels are pinned and usable at once. Each handle takes a fresh id, by which the
 * picture memory keys its entries.
 */
#include "engine/PictureAsset.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::uint64_t> g_nextId{1};
}  // namespace

PictureAsset::PictureAsset() : id_(g_nextId++) {}

std::shared_ptr<PictureAsset> PictureAsset::FromSource(std::string name, Source source,
                                                       int minSide) {
    std::shared_ptr<PictureAsset> a(new PictureAsset());
    a->name_ = std::move(name);
    a->source_ = std::move(source);
    a->minSide_ = minSide;
    return a;
}

std::shared_ptr<PictureAsset> PictureAsset::FromBytes(std::vector<std::uint8_t> bytes,
                                                      int minSide) {
    auto held = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    // The lambda shares ownership of the buffer, so a repeated decode reads the same bytes without
    // a copy.
    auto a = FromSource(
        "", [held](std::string*) { return held; }, minSide);
    std::string why;
    if (auto size = Picture::Probe(held->data(), held->size(), &why)) {
        a->width_ = size->width;
        a->height_ = size->height;
    } else {
        a->status_ = Status::Failed;
        a->error_ = why;
        a->source_ = nullptr;  // nothing worth keeping
    }
    return a;
}

std::shared_ptr<PictureAsset> PictureAsset::Of(std::shared_ptr<const Picture> decoded) {
    std::shared_ptr<PictureAsset> a(new PictureAsset());
    if (decoded) {
        a->width_ = decoded->width;
        a->height_ = decoded->height;
        a->status_ = Status::Usable;
    } else {
        a->status_ = Status::Failed;
        a->error_ = "no picture";
    }
    a->pinned_ = std::move(decoded);
    return a;
}

}  // namespace engine
