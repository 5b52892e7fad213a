#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Picture.h"

namespace engine {

// A picture the game can show, known by where its encoded form lies (a file, or bytes held in
// memory) or given already decoded. The picture memory decodes it while a display shows it, at
// the size it is drawn, and lets the pixels go again when others need the room; so a picture
// costs its encoded form at most until it is shown.
class PictureAsset {
  public:
    // Gives the encoded bytes, or null with the reason. Runs on a worker thread: it may touch only
    // what it owns.
    using Source =
        std::function<std::shared_ptr<const std::vector<std::uint8_t>>(std::string* error)>;
    enum class Status { Unchecked, Usable, Failed };

    // Pictures whose sides are shorter than minSide are refused when decoded.
    static std::shared_ptr<PictureAsset> FromSource(std::string name, Source source,
                                                    int minSide = 1);
    // The header is checked now (it is cheap); a picture it refuses is Failed from the start.
    static std::shared_ptr<PictureAsset> FromBytes(std::vector<std::uint8_t> bytes,
                                                   int minSide = 1);
    // Already decoded, so it never needs the memory (drawn pictures, tests).
    static std::shared_ptr<PictureAsset> Of(std::shared_ptr<const Picture> decoded);

    Status status() const { return status_; }
    bool failed() const { return status_ == Status::Failed; }
    const std::string& error() const { return error_; }  // why it failed
    const std::string& name() const { return name_; }    // its file, for messages
    // The whole picture's size, known once its header has been read; 0 before.
    int width() const { return width_; }
    int height() const { return height_; }
    // What is decoded now (perhaps smaller than the whole picture); null when nothing is.
    std::shared_ptr<const Picture> pixels() const { return pinned_ ? pinned_ : pixels_.lock(); }
    std::uint64_t id() const { return id_; }

  private:
    friend class PictureMemory;
    PictureAsset();

    std::uint64_t id_;
    std::string name_;
    Source source_;
    int minSide_ = 1;
    Status status_ = Status::Unchecked;
    std::string error_;
    int width_ = 0, height_ = 0;
    std::weak_ptr<const Picture> pixels_;    // held by the memory while it keeps them
    std::shared_ptr<const Picture> pinned_;  // given decoded: nothing to decode again from
};

}  // namespace engine
