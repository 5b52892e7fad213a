#include "platform/gles/ui/UiRenderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Image.h"
#include "engine/RawImage.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "engine/UISystem.h"
#include "engine/VideoPlayer.h"
#include "platform/gles/ui/ShapeLibrary.h"

namespace platform {

using engine::Color;
using engine::Rect;

namespace {

constexpr float kCornerRadius = 26.0f;  // reference units, for "rounded"
// The text atlas's first height, a phone-sized screen's text; it grows when a screen's text does
// not fit.
constexpr int kTextRows = 512;

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width),
          y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

float Luma(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// How much of an image is filled, and which way.
void Fill(UiBatch::Quad& q, const engine::Image& img) {
    float f = std::clamp(img.fillAmount, 0.0f, 1.0f);
    switch (img.fillMethod) {
        case engine::FillMethod::Horizontal:
            q.fillX1 = f;
            break;
        case engine::FillMethod::Vertical:
            q.fillY0 = 1.0f - f;
            break;
        case engine::FillMethod::Radial:
            q.radial = f;
            break;
        case engine::FillMethod::None:
            break;
    }
}

}  // namespace

bool UiRenderer::Init(PictureTextures* textures, const engine::UISystem& ui) {
    textures_ = textures;
    if (!batch_.Init() || !pictogramAtlas_.Init(PictogramBand::kRows, PictogramBand::kRows) ||
        !textAtlas_.Init(kTextRows, UiAtlas::kMaxHeight))
        return false;
    textAtlas_.beforeGrow = [this] { batch_.Flush(); };
    pictograms_.Use(ui);
    textOk_ = text_.Init();
    text_.onWipe = [this] { batch_.Flush(); };
    return true;
}

Color UiRenderer::Tint(Color c, float dim) const {
    if (dim >= 1.0f) return c;
    // Half greyed and a little darker: a button that cannot be pressed should look locked, not
    // broken (the game marks what is locked on top).
    float g = Luma(c);
    return {(c.r + (g - c.r) * 0.45f) * dim, (c.g + (g - c.g) * 0.45f) * dim,
            (c.b + (g - c.b) * 0.45f) * dim, c.a * (0.6f + 0.4f * dim)};
}

bool UiRenderer::HasTextChild(const engine::Widget* w) const {
    std::vector<engine::Text*> texts;
    w->gameObject()->GetComponentsInChildren(texts, false);
    for (auto* t : texts)
        if (t->enabled() && !t->destroyed() && t->gameObject()->activeInHierarchy()) return true;
    return false;
}

bool UiRenderer::WarmUp(int step, int width, int height, RenderStats& stats) {
    // Each texture kind with each quad program: (texture, shape, pie) by step.
    const struct {
        GLuint texture;
        UiBatch::Texels texels;
    } textures[] = {{pictogramAtlas_.texture(), UiBatch::Texels::GreyAlpha},
                    {textAtlas_.texture(), UiBatch::Texels::Alpha},
                    {textures_->White(), UiBatch::Texels::Picture}};
    constexpr UiBatch::Kind kinds[] = {UiBatch::Kind::Textured, UiBatch::Kind::RoundedRect,
                                       UiBatch::Kind::Ellipse};
    if (step < 0 || step >= 3 * 3 * 2) return false;
    batch_.Begin(width, height, pictogramAtlas_.texture(), &stats);
    UiBatch::Quad q;
    q.rect = {0, 0, 2, 2};
    q.color = {1, 1, 1, 1};
    q.texture = textures[step / 6].texture;
    q.texels = textures[step / 6].texels;
    q.kind = kinds[step / 2 % 3];
    q.radial = step % 2 == 0 ? 1.0f : 0.5f;
    batch_.Add(q);
    batch_.End();
    return true;
}

void UiRenderer::Render(engine::Engine& engine, int width, int height, RenderStats& stats) {
    textures_->Collect();
    videos_.Collect();
    // Before this frame's quads use the atlas, so the upload waits for nothing.
    pictograms_.WarmOne();
    textAtlas_.NextFrame();
    batch_.Begin(width, height, pictogramAtlas_.texture(), &stats);
    // The button a held finger presses draws pressed in.
    pressed_ = engine.ui().heldButton();
    style_ = engine.ui().style;
    auto canvases = engine.ui().Canvases();
    engine::Camera* cam = engine::Camera::main();
    // World-space labels belong to the scene, so they go under the screen's panels.
    for (auto* c : canvases)
        if (c->worldSpace && cam) DrawCanvas(c, cam, width, height);
    for (auto* c : canvases)
        if (!c->worldSpace) DrawCanvas(c, cam, width, height);
    batch_.End();
}

namespace {
bool IsShade(const engine::Widget* w, const Rect& r) {
    auto* img = dynamic_cast<const engine::Image*>(w);
    if (!img || img->color.a >= 0.999f || img->fillMethod != engine::FillMethod::None) return false;
    if (img->sprite && (img->sprite->picture || ShapeLibrary::VectorShape(img->sprite->shape) !=
                                                    ShapeLibrary::Vector::Rect))
        return false;
    return r.x <= 0 && r.y <= 0 && r.x + r.width >= engine::Canvas::kReferenceWidth &&
           r.y + r.height >= engine::Canvas::kReferenceHeight;
}
}  // namespace

void UiRenderer::DrawCanvas(engine::Canvas* canvas, engine::Camera* cam, int width, int height) {
    auto& ui = engine::Engine::Get().ui();
    widgets_.clear();
    ui.CollectWidgets(canvas, widgets_);
    auto map = engine::UISystem::MapFor(width, height);
    for (engine::Widget* w : widgets_) {
        Placement p{};
        p.dim = 1.0f;
        // Inside a button that cannot be clicked everything is dimmed; inside the pressed one
        // everything shrinks a little towards the button's centre.
        const engine::Button* pressedAncestor = nullptr;
        for (const engine::Transform* t = w->transform(); t; t = t->parent()) {
            if (auto* b = t->gameObject()->GetComponent<engine::Button>()) {
                if (!b->interactable) p.dim = 0.88f;
                if (b == pressed_) pressedAncestor = b;
            }
            if (t->gameObject() == canvas->gameObject()) break;
        }
        if (canvas->worldSpace) {
            Rect r = w->rect;
            engine::Vec3 right = cam->transform()->rotation() * engine::Vec3{1, 0, 0};
            engine::Vec3 up = cam->transform()->rotation() * engine::Vec3{0, 1, 0};
            // Rects count in hundredths of a world unit about the object, y down.
            float cx = (r.x + r.width * 0.5f) / 100.0f, cy = (r.y + r.height * 0.5f) / 100.0f;
            engine::Vec3 centre = w->transform()->position() + right * cx - up * cy;
            engine::Vec3 s = cam->WorldToScreenPoint(centre, width, height);
            if (s.z <= cam->nearClip) continue;
            float ppu = static_cast<float>(height) /
                        (2.0f * s.z * std::tan(cam->fieldOfView * 0.5f * engine::kDeg2Rad));
            p.scale = ppu / 100.0f;
            p.rect = {s.x - r.width * 0.5f * p.scale, s.y - r.height * 0.5f * p.scale,
                      r.width * p.scale, r.height * p.scale};
            p.world = true;
            batch_.SetClip(nullptr);
        } else {
            Rect r = w->CanvasRect();
            p.scale = map.scale;
            p.rect = {r.x * map.scale + map.offsetX, r.y * map.scale + map.offsetY,
                      r.width * map.scale, r.height * map.scale};
            // A see-through plain panel over the whole frame (a popup's shade) dims the whole
            // window, the bars beside or above the frame included.
            if (IsShade(w, r))
                p.rect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
            if (pressedAncestor) {
                Rect b = pressedAncestor->CanvasRect();
                float bx = (b.x + b.width * 0.5f) * map.scale + map.offsetX;
                float by = (b.y + b.height * 0.5f) * map.scale + map.offsetY;
                const float k = 0.95f;
                p.rect = {bx + (p.rect.x - bx) * k, by + (p.rect.y - by) * k, p.rect.width * k,
                          p.rect.height * k};
                p.scale *= k;
            }
            // Clip to every scroll view above the widget.
            bool clipped = false;
            Rect clip{0, 0, static_cast<float>(width), static_cast<float>(height)};
            for (const engine::Transform* t = w->transform()->parent(); t; t = t->parent())
                if (auto* sv = t->gameObject()->GetComponent<engine::ScrollView>()) {
                    Rect c = sv->CanvasRect();
                    clip = Intersect(clip,
                                     {c.x * map.scale + map.offsetX, c.y * map.scale + map.offsetY,
                                      c.width * map.scale, c.height * map.scale});
                    clipped = true;
                }
            if (clipped && (clip.width <= 0 || clip.height <= 0)) continue;
            if (clipped && Intersect(clip, p.rect).width <= 0) continue;
            batch_.SetClip(clipped ? &clip : nullptr);
        }
        DrawWidget(w, p);
    }
    batch_.SetClip(nullptr);
}

void UiRenderer::DrawWidget(engine::Widget* w, const Placement& p) {
    if (auto* b = dynamic_cast<engine::Button*>(w)) {
        // A button with an image of its own is drawn by that image; a bare one gets a face here.
        auto* img = b->gameObject()->GetComponent<engine::Image>();
        if (img && img->enabled()) return;
        engine::Sprite face;
        face.shape = "rounded";
        DrawSprite(&face, b->color, p, nullptr, true);
        if (!b->label.empty() && !HasTextChild(b)) DrawLabel(b->label, Color{1, 1, 1, 1}, p);
        return;
    }
    if (auto* img = dynamic_cast<engine::Image*>(w)) {
        Color c = img->color;
        if (img->sprite) c = Mul(c, img->sprite->tint);
        auto* b = img->gameObject()->GetComponent<engine::Button>();
        bool face = b && b->enabled();
        DrawSprite(img->sprite.get(), c, p, img, face);
        if (face && !b->label.empty() && !HasTextChild(b))
            DrawLabel(b->label, Color{1, 1, 1, 1}, p);
        return;
    }
    if (auto* raw = dynamic_cast<engine::RawImage*>(w)) {
        Color c = Tint(raw->color, p.dim);
        UiBatch::Quad q;
        q.rect = p.rect;
        q.color = c;
        auto* player = raw->gameObject()->GetComponent<engine::VideoPlayer>();
        GLuint tex = 0;
        if (player && player->isPlaying() && !player->url.empty()) {
            VideoTextures::State state = VideoTextures::State::Waiting;
            tex = videos_.Get(*player, state);
            if (state == VideoTextures::State::Failed) return;  // the advert's place stays empty
        } else if (raw->texture) {
            tex = textures_->Get(raw->texture);
        }
        if (tex) {
            q.kind = UiBatch::Kind::Textured;
            q.texture = tex;
            q.texels = UiBatch::Texels::Picture;
            batch_.Add(q);
        } else {
            // No frames to show (a video we do not decode, or a picture still downloading):
            // a dark card with a play sign keeps the slot readable.
            auto* video = raw->gameObject()->GetComponent<engine::VideoPlayer>();
            q.color = video ? Tint(Color{0.12f, 0.13f, 0.18f, c.a}, p.dim) : c;
            batch_.Add(q);
            const UiAtlas::Region* play = video ? pictograms_.Find("play") : nullptr;
            if (play) {
                float s = std::min(p.rect.width, p.rect.height) * 0.3f;
                UiBatch::Quad icon;
                icon.rect = {p.rect.x + (p.rect.width - s) / 2, p.rect.y + (p.rect.height - s) / 2,
                             s, s};
                icon.color = Tint(Color{1, 1, 1, 0.85f * c.a}, p.dim);
                icon.kind = UiBatch::Kind::Textured;
                icon.u0 = pictogramAtlas_.U(play->x), icon.v0 = pictogramAtlas_.V(play->y);
                icon.u1 = pictogramAtlas_.U(play->x + play->w);
                icon.v1 = pictogramAtlas_.V(play->y + play->h);
                batch_.Add(icon);
            }
        }
        return;
    }
    if (auto* t = dynamic_cast<engine::Text*>(w)) {
        Placement scaled = p;
        scaled.scale *= t->scale;
        if (!t->capitals) {
            DrawText(t->text, FittingSize(*t, scaled), t->color, t->alignment, t->bold, scaled);
        } else {
            // Markup tags read in any letter case, so the whole text can go to capitals.
            std::string upper = t->text;
            for (char& ch : upper)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            DrawText(upper, FittingSize(*t, scaled), t->color, t->alignment, t->bold, scaled);
        }
        return;
    }
}

int UiRenderer::FittingSize(const engine::Text& t, const Placement& p) {
    int size = t.fontSize;
    if (t.minFontSize <= 0 || t.minFontSize >= size || !textOk_) return size;
    // A few steps: each shrinks by the share the widest line is too wide; rounding of the glyph
    // sizes can leave it a little over, which the next step takes in.
    for (int step = 0; step < 4 && size > t.minFontSize; ++step) {
        const auto& block = layout_.Lay(t.text, size, p.scale, 0, t.alignment, t.bold);
        float left = 0, right = 0;
        for (const auto& piece : block.pieces) {
            left = std::min(left, piece.x);
            right = std::max(right, piece.x + static_cast<float>(piece.width));
        }
        const float widest = right - left;
        if (widest <= p.rect.width) break;
        size = std::max(
            t.minFontSize,
            std::min(size - 1, static_cast<int>(static_cast<float>(size) * p.rect.width / widest)));
    }
    return size;
}

void UiRenderer::DrawSprite(const engine::Sprite* sprite, Color color, const Placement& p,
                            const engine::Image* img, bool buttonFace) {
    UiBatch::Quad q;
    q.rect = p.rect;
    q.color = Tint(color, p.dim);
    if (img) Fill(q, *img);
    ShapeLibrary::Vector vec = ShapeLibrary::Vector::Rect;
    GLuint picture = sprite && sprite->picture ? textures_->Get(sprite->picture) : 0;
    const UiAtlas::Region* icon = nullptr;
    if (picture) {
        q.kind = UiBatch::Kind::Textured;
        q.texture = picture;
        q.texels = UiBatch::Texels::Picture;
        vec = ShapeLibrary::Vector::None;
    } else if (sprite && !sprite->shape.empty()) {
        vec = ShapeLibrary::VectorShape(sprite->shape);
        if (vec == ShapeLibrary::Vector::None) {
            icon = pictograms_.Find(sprite->shape);
            if (!icon) {
                if (unknownShapes_.insert(sprite->shape).second)
                    engine::EngineLog::LogWarning("No drawing for sprite shape '" + sprite->shape +
                                                  "'; drawn rounded");
                vec = ShapeLibrary::Vector::Rounded;
            }
        }
    }
    float minSide = std::min(p.rect.width, p.rect.height);
    switch (vec) {
        case ShapeLibrary::Vector::Rect:
            q.kind = UiBatch::Kind::RoundedRect;
            q.radius = 0;
            break;
        case ShapeLibrary::Vector::Rounded:
            q.kind = UiBatch::Kind::RoundedRect;
            q.radius = std::min(kCornerRadius * p.scale, minSide * 0.5f);
            break;
        case ShapeLibrary::Vector::Pill:
            q.kind = UiBatch::Kind::RoundedRect;
            q.radius = minSide * 0.5f;
            break;
        case ShapeLibrary::Vector::Circle:
            q.kind = UiBatch::Kind::Ellipse;
            break;
        case ShapeLibrary::Vector::None:
            break;
    }
    if (icon) {
        q.kind = UiBatch::Kind::Textured;
        q.u0 = pictogramAtlas_.U(icon->x), q.v0 = pictogramAtlas_.V(icon->y);
        q.u1 = pictogramAtlas_.U(icon->x + icon->w), q.v1 = pictogramAtlas_.V(icon->y + icon->h);
        // Pictograms keep their proportions inside the rect.
        float w = p.rect.width, h = p.rect.height;
        if (static_cast<float>(icon->w) * h > static_cast<float>(icon->h) * w)
            h = w * (static_cast<float>(icon->h) / static_cast<float>(icon->w));
        else
            w = h * (static_cast<float>(icon->w) / static_cast<float>(icon->h));
        q.rect = {p.rect.x + (p.rect.width - w) / 2, p.rect.y + (p.rect.height - h) / 2, w, h};
    }
    // A solid shape may stand on a lip or a shadow, drawn first.
    if (!icon && !picture && q.color.a > 0.8f)
        DrawUnder(q, p, buttonFace, vec != ShapeLibrary::Vector::Rect, minSide);
    batch_.Add(q);
}

// The lip under a button's face, or the shadow under a card, as the widget style has them; none
// under a backdrop, a world-space widget or a shape only partly filled.
void UiRenderer::DrawUnder(const UiBatch::Quad& q, const Placement& p, bool buttonFace,
                           bool rounded, float minSide) {
    const engine::WidgetStyle& st = style_;
    bool backdrop =
        p.rect.width * p.rect.height > st.backdropShare * engine::Canvas::kReferenceWidth *
                                           engine::Canvas::kReferenceHeight * p.scale * p.scale;
    if (!backdrop && !p.world && q.fillX1 >= 1 && q.fillY0 <= 0 && q.radial >= 1) {
        UiBatch::Quad under = q;
        if (buttonFace && st.buttonLip) {
            // A darker lip below the face gives buttons a pressable depth.
            under.color = {q.color.r * st.lipShade, q.color.g * st.lipShade,
                           q.color.b * st.lipShade, q.color.a};
            under.rect.y += st.lipDrop * p.scale;
        } else if (!buttonFace && st.cardShadow && rounded && minSide > st.cardMinSide * p.scale) {
            // Cards float on a soft shadow.
            under.color = st.cardShadowColor;
            under.color.a *= q.color.a;
            under.rect.y += st.cardShadowDrop * p.scale;
            under.softness = st.cardShadowSoftness * p.scale;
        } else {
            under.color.a = 0;
        }
        batch_.Add(under);
    }
}

void UiRenderer::DrawLabel(const std::string& label, Color color, const Placement& p) {
    int size = std::max(8, static_cast<int>(p.rect.height / std::max(p.scale, 1e-3f) * 0.42f));
    DrawText(label, size, color, engine::TextAlign::Center, true, p);
}

void UiRenderer::DrawText(const std::string& markup, int fontSize, Color color,
                          engine::TextAlign align, bool bold, const Placement& p) {
    if (!textOk_ || markup.empty()) return;
    Color c = Tint(color, p.dim);
    if (c.a <= 0.002f) return;
    const auto& block = layout_.Lay(markup, fontSize, p.scale, p.rect.width, align, bold);
    float top = p.rect.y + (p.rect.height - block.height) * 0.5f;
    // Light text gets a faint drop shadow so it stays readable over the bright scene.
    bool shadow = style_.textRim && Luma(c) > style_.textRimLuma && c.a > style_.textRimMinAlpha;
    auto SetUv = [this](UiBatch::Quad& quad, const UiAtlas::Region& r) {
        quad.texture = textAtlas_.texture();  // anew each time: growing renames it
        quad.texels = UiBatch::Texels::Alpha;
        quad.u0 = textAtlas_.U(r.x), quad.v0 = textAtlas_.V(r.y);
        quad.u1 = textAtlas_.U(r.x + r.w), quad.v1 = textAtlas_.V(r.y + r.h);
    };
    for (const auto& piece : block.pieces) {
        const TextCache::Glyphs* g = text_.Get(piece.text, piece.pixels, bold);
        if (!g) continue;
        const float lineX = std::round(p.rect.x + piece.x), lineY = std::round(top + piece.y);
        auto Place = [&](UiBatch::Quad& quad, const TextCache::Glyphs& glyphs) {
            quad.rect = {lineX + static_cast<float>(glyphs.offsetX),
                         lineY + static_cast<float>(glyphs.offsetY),
                         static_cast<float>(glyphs.width), static_cast<float>(glyphs.height)};
            SetUv(quad, glyphs.region);
        };
        UiBatch::Quad q;
        q.kind = UiBatch::Kind::Textured;
        Place(q, *g);
        if (shadow) {
            // A thin dark rim all round, then a soft drop: light letters stay readable over a
            // pale pole or a yellow band alike.
            if (const TextCache::Glyphs* sg = text_.Shadow(piece.text, piece.pixels, bold)) {
                UiBatch::Quad s = q;
                Place(s, *sg);
                s.color = style_.textRimColor;
                s.color.a = c.a;
                batch_.Add(s);
                // Making the shadow may have wiped the atlas: the letters are fetched again.
                g = text_.Get(piece.text, piece.pixels, bold);
                if (!g) continue;
                Place(q, *g);
            }
        }
        q.color = c;
        batch_.Add(q);
    }
}

}  // namespace platform
