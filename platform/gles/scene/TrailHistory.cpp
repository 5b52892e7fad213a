/*
 * Remembers where trailing objects have been and turns that history into ribbons. Record adds or
 * refreshes the newest point of a track, Emit builds triangles from the track without changing it,
 * and EndFrame drops each track that Record has not touched since the previous EndFrame, so Record
 * has to run first in a frame. Tracks are keyed by the trail's address, and the life handle kept
 * beside the points tells a new trail at a reused address from the old one. Points run oldest to
 * newest, which both the trimming and Emit rely on.
 */
#include "platform/gles/scene/TrailHistory.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"
#include "engine/TrailRenderer.h"
#include "platform/gles/gl/ColorByte.h"

namespace platform {

using engine::Vec3;

void TrailHistory::Record(const engine::TrailRenderer& trail, double now) {
    Track& tr = tracks_[&trail];
    if (tr.life != trail.lifeHandle()) {
        tr = Track{};
        tr.life = trail.lifeHandle();
    }
    tr.seen = true;
    Vec3 head = trail.transform()->position();
    if (!tr.points.empty() && engine::Length(head - tr.points.back().p) > kTeleportDistance)
        tr.points.clear();
    // Keep points a little apart so a resting object does not pile up history.
    if (tr.points.empty() || engine::Length(head - tr.points.back().p) > 0.02f)
        tr.points.push_back({head, now});
    else
        tr.points.back().t = now;
    // The front goes while the point after it is already too old, so one expired point stays for
    // Emit to clip against. With a life of 1 and ages 1.4, 1.1 and 0.5, the first goes and 1.1
    // stays.
    double life = std::max(0.0f, trail.time);
    while (tr.points.size() > 1 && now - tr.points[1].t > life) tr.points.pop_front();
    if (tr.points.size() > 512) tr.points.erase(tr.points.begin(), tr.points.end() - 512);
}

void TrailHistory::EndFrame() {
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        if (!it->second.seen || !it->second.life || !it->second.life->alive) {
            it = tracks_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
}

std::size_t TrailHistory::pointCount(const engine::TrailRenderer& trail) const {
    auto it = tracks_.find(&trail);
    return it == tracks_.end() ? 0 : it->second.points.size();
}

void TrailHistory::Emit(const engine::TrailRenderer& trail, double now, Vec3 cameraPos,
                        std::vector<SceneVertex>& out) const {
    auto it = tracks_.find(&trail);
    if (it == tracks_.end() || trail.time <= 0) return;
    const auto& pts = it->second.points;
    if (pts.size() < 2) return;
    // Newest first, with the age as a fraction of the trail's time; the oldest point is
    // clipped where the trail ends.
    struct Sample {
        Vec3 p;
        float u;
    };
    std::vector<Sample> s;
    s.reserve(pts.size());
    for (std::size_t i = pts.size(); i-- > 0;) {
        float u = static_cast<float>((now - pts[i].t) / trail.time);
        if (u >= 1.0f) {
            if (!s.empty() && i + 1 < pts.size()) {
                const Point& newer = pts[i + 1];
                float un = static_cast<float>((now - newer.t) / trail.time);
                // The tail ends between two points, at the exact age limit. With ages of 0.8 and
                // 1.2 of the trail's time, k is 0.2 / 0.4, so the last sample lies halfway between
                // them.
                float k = (1.0f - un) / std::max(u - un, 1e-6f);
                s.push_back({engine::Lerp(newer.p, pts[i].p, std::clamp(k, 0.0f, 1.0f)), 1.0f});
            }
            break;
        }
        s.push_back({pts[i].p, u});
    }
    if (s.size() < 2) return;
    auto corner = [&](std::size_t i, float side) {
        // An end sample has one neighbour and stands in for the other itself, so its direction
        // comes from a single segment.
        Vec3 prev = s[i > 0 ? i - 1 : i].p, next = s[i + 1 < s.size() ? i + 1 : i].p;
        Vec3 along = next - prev;
        Vec3 toCam = cameraPos - s[i].p;
        Vec3 across = engine::Normalize(engine::Cross(along, toCam));
        float w = trail.startWidth + (trail.endWidth - trail.startWidth) * s[i].u;
        engine::Color c = trail.colorGradient.Evaluate(s[i].u);
        Vec3 p = s[i].p + across * (w * 0.5f * side);
        Vec3 n = engine::Normalize(toCam);
        return SceneVertex{p.x,
                           p.y,
                           p.z,
                           n.x,
                           n.y,
                           n.z,
                           ColorByte(c.r),
                           ColorByte(c.g),
                           ColorByte(c.b),
                           ColorByte(c.a),
                           0,
                           side,
                           static_cast<float>(SurfaceMode::Unlit)};
    };
    // Neighbouring segments compute the same corners at their shared sample, so the ribbon has no
    // gaps.
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        SceneVertex a = corner(i, -1), b = corner(i, 1), c = corner(i + 1, -1),
                    d = corner(i + 1, 1);
        out.insert(out.end(), {a, b, d, a, d, c});
    }
}

}  // namespace platform
