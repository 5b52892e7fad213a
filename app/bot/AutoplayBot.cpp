#include "app/bot/AutoplayBot.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "content/ui/WidgetNames.h"
#include "engine/Button.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/RigidBody.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "engine/UISystem.h"
#include "game/GameManager.h"
#include "game/HelixController.h"
#include "game/RingPieces.h"
#include "player/CharacterMovement.h"
#include "promo/BQConsentForm.h"
#include "shop/ShopManager.h"

namespace tools {

namespace {
constexpr int kFinger = 0;
constexpr float kSlot = 30.0f;

float Wrap180(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0) a += 360.0f;
    return a - 180.0f;
}

// The layout a ring shows now: its active child holding segments.
engine::SceneObject* ActiveLayout(engine::SceneObject* ring) {
    for (engine::Transform* ch : ring->transform().children()) {
        auto* o = ch->gameObject();
        if (o->activeSelf() &&
            (o->Find(game::pieces::kBasePlatform) || o->Find(game::pieces::kKillPlatform) ||
             o->Find(game::pieces::kGoalTrigger)))
            return o;
    }
    return nullptr;
}
}  // namespace

PlayerSettings PlayerSettings::Parse(const std::string& text) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("not JSON: ") + e.what());
    }
    if (!j.is_object()) throw std::runtime_error("not a JSON object");
    PlayerSettings s;
    auto rate = [](const nlohmann::json& v, const std::string& key) {
        if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1)
            throw std::runtime_error("'" + key + "' must be a number from 0 to 1");
        return v.get<double>();
    };
    auto count = [](const nlohmann::json& v, const std::string& key) {
        if (!v.is_number_integer() || v.get<long>() < 0 || v.get<long>() > 1000000)
            throw std::runtime_error("'" + key + "' must be a whole number from 0");
        return static_cast<int>(v.get<long>());
    };
    for (const auto& [key, v] : j.items()) {
        if (key == "mistake_rate")
            s.mistakeRate = rate(v, key);
        else if (key == "first_mistake_rate")
            s.firstMistakeRate = rate(v, key);
        else if (key == "learning_runs")
            s.learningRuns = count(v, key);
        else if (key == "reaction_frames")
            s.reactionFrames = count(v, key);
        else if (key == "respawn_rate")
            s.respawnRate = rate(v, key);
        else if (key == "earn_coins_rate")
            s.earnCoinsRate = rate(v, key);
        else if (key == "shop_rate")
            s.shopRate = rate(v, key);
        else if (key == "shop_at_coins")
            s.shopAtCoins = count(v, key);
        else if (key == "consent_yes_rate")
            s.consentYesRate = rate(v, key);
        else if (key == "quit_after_frustration")
            s.quitAfterFrustration = rate(v, key);
        else if (key == "frustration_share")
            s.frustrationShare = rate(v, key);
        else
            throw std::runtime_error("unknown setting '" + key + "'");
    }
    return s;
}

double PlayerSettings::MistakeRateAfter(long runs) const {
    if (firstMistakeRate < 0 || learningRuns <= 0 || runs >= learningRuns) return mistakeRate;
    const double learnt = static_cast<double>(runs) / learningRuns;
    return firstMistakeRate + (mistakeRate - firstMistakeRate) * learnt;
}

AutoplayBot::AutoplayBot(std::uint64_t seed, Settings settings) : rng_(seed), settings_(settings) {}

void AutoplayBot::Tap(engine::Vec2 screen) {
    auto& in = engine::Engine::Get().input();
    in.FingerDown(kFinger, screen);
    tapPending_ = true;
    tapAt_ = screen;
    ++taps_;
}

bool AutoplayBot::TapObject(const std::string& name) {
    auto* o = lookup_.Find(name);
    return o && TapButton(o->GetComponent<engine::Button>());
}

bool AutoplayBot::HandleAdvert() {
    engine::SceneObject* ad = nullptr;
    for (const char* name : {"MediationAdvert", "MobileAdsAdvert"})
        if (auto* o = lookup_.Find(name); o && o->activeInHierarchy()) ad = o;
    if (!ad) {
        advertFrames_ = 0;
        return false;
    }
    ReleaseDrag();
    ++advertFrames_;
    // A rewarded video is watched to its end; an interstitial gets a look.
    if (auto* countdown = ad->Find("Countdown")) {
        auto* t = countdown->GetComponent<engine::Text>();
        if (t && t->text != "Reward earned") return true;
    } else if (advertFrames_ < kAdvertLookFrames) {
        return true;
    }
    if (auto* close = ad->Find("Close")) TapButton(close->GetComponent<engine::Button>());
    return true;
}

bool AutoplayBot::TapButton(engine::Button* b) {
    if (!b || !b->interactable || !b->gameObject()->activeInHierarchy()) return false;
    engine::Rect r = b->CanvasRect();
    Tap(engine::Engine::Get().ui().CanvasToScreen({r.x + r.width / 2, r.y + r.height / 2}));
    return true;
}

void AutoplayBot::ReleaseDrag() {
    if (!dragging_) return;
    engine::Engine::Get().input().FingerUp(kFinger, finger_);
    dragging_ = false;
}

float AutoplayBot::ChooseTarget(engine::SceneObject* ring) {
    std::vector<int> gaps, any;
    // Gap slots: those whose centre is not inside any segment of the active layout.
    auto* layout = ActiveLayout(ring);
    for (int s = 0; s < 12; ++s) {
        any.push_back(s);
        if (!layout) continue;
        engine::Vec3 local{
            std::sin((static_cast<float>(s) + 0.5f) * kSlot * engine::kDeg2Rad) * 1.75f, 0,
            std::cos((static_cast<float>(s) + 0.5f) * kSlot * engine::kDeg2Rad) * 1.75f};
        const engine::Vec3 w = ring->transform().TransformPoint(local);
        bool solid = false;
        for (engine::Transform* ch : layout->transform().children()) {
            auto* seg = ch->gameObject();
            if (seg->name() == game::pieces::kGoalTrigger) continue;
            auto* c = seg->GetComponent<engine::Collider>();
            if (!c) continue;
            // One segment over the slot's centre is enough.
            if (engine::Length(c->ClosestPoint(w) - w) < 1e-3f) {
                solid = true;
                break;
            }
        }
        if (!solid) gaps.push_back(s);
    }
    std::uniform_real_distribution<double> u(0, 1);
    const auto* gm = game::GameManager::instance.get();
    const double mistakeRate = settings_.MistakeRateAfter(gm ? gm->TimesPlayed : 0);
    const std::vector<int>& pool = (gaps.empty() || u(rng_) < mistakeRate) ? any : gaps;
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    return (static_cast<float>(pool[pick(rng_)]) + 0.5f) * kSlot;
}

void AutoplayBot::PlayRun() {
    auto* gm = game::GameManager::instance.get();
    auto* helix = gm ? gm->helix.get() : nullptr;
    auto* character = gm ? gm->player.get() : nullptr;
    if (!helix || !character) return;
    float cy = character->transform()->position().y;
    // The ring just below the character, while the character is clear above its top.
    engine::SceneObject* below = nullptr;
    float bestY = -1e9f;
    for (auto& r : helix->Platforms) {
        if (!r) continue;
        float y = r->transform().position().y;
        if (y < cy && y > bestY) {
            bestY = y;
            below = r.get();
        }
    }
    if (!below || cy - bestY < 0.5f) {
        ReleaseDrag();
        return;
    }
    // A new ring, or a bounce on the same one (the last aim landed on a segment): aim again.
    float vy = character->rb ? character->rb->velocity.y : 0.0f;
    bool bounced = vy > 0 && lastVy_ <= 0;
    lastVy_ = vy;
    if (below != targetRing_ || bounced) {
        // A new ring takes a moment to see; a bounce on the same one does not.
        if (below != targetRing_) reactionWait_ = settings_.reactionFrames;
        targetRing_ = below;
        targetAngle_ = ChooseTarget(below);
    }
    if (reactionWait_ > 0) {
        --reactionWait_;
        return;
    }
    // The character sits on the tower's -Z side; the ring's local angle under it is 180 - yaw.
    float yaw = helix->transform()->rotation().YawDegrees() +
                below->transform().localRotation().YawDegrees();
    float need = Wrap180((180.0f - targetAngle_) - yaw);
    if (std::abs(need) < 4.0f) {
        ReleaseDrag();
        return;
    }
    auto& in = engine::Engine::Get().input();
    if (!dragging_) {
        finger_ = {360, 700};
        in.FingerDown(kFinger, finger_);
        dragging_ = true;
        ++drags_;
        return;
    }
    float dx = std::clamp(-need * 1.6f, -40.0f, 40.0f);
    finger_.x += dx;
    if (finger_.x < 40 || finger_.x > 680) {
        // Out of room: lift and start a new drag from the middle.
        ReleaseDrag();
        return;
    }
    in.FingerMove(kFinger, finger_);
}

void AutoplayBot::Shop() {
    auto* gm = game::GameManager::instance.get();
    auto* shop = gm->ShopMenu ? gm->ShopMenu->GetComponent<shop::ShopManager>() : nullptr;
    if (!shop) return;
    auto& in = engine::Engine::Get().input();
    if (TapObject(content::widgets::kNotEnoughCoinsOkButton)) return;
    switch (shopStep_) {
        case 0: {  // pick a strip (the tutorial asks for the pony) and an item
            std::uniform_int_distribution<int> tab(1, 3), item(0, 7);
            bool tutorial = gm->ShopTutorialPonyHand && gm->ShopTutorialPonyHand->activeSelf();
            int t = tutorial ? 2 : tab(rng_);
            shopItem_ = tutorial ? 0 : item(rng_);
            const char* names[] = {"", "TabDOG", "TabPONY", "TabCAT"};
            if (TapObject(names[t])) shopStep_ = 1;
            return;
        }
        case 1: {  // drag the strip until the chosen item is in the centre
            engine::SceneObject* strip = shop->CurrentStrip();
            float x = strip ? strip->transform().position().x : 0;
            float want = -5.0f * static_cast<float>(shopItem_);
            if (std::abs(x - want) < 1.0f) {
                ReleaseDrag();
                shopStep_ = 2;
                cooldown_ = 45;  // let it snap
                return;
            }
            if (!dragging_) {
                finger_ = {360, 560};
                in.FingerDown(kFinger, finger_);
                dragging_ = true;
                return;
            }
            finger_.x += std::clamp((want - x) * 50.0f, -30.0f, 30.0f);
            if (finger_.x < 40 || finger_.x > 680) {
                ReleaseDrag();
                return;
            }
            in.FingerMove(kFinger, finger_);
            return;
        }
        case 2:  // buy it when it is for sale and affordable
            shopStep_ = 3;
            if (TapObject(content::widgets::kBuyButton)) return;
            return;
        default:  // wear it, or leave; while the tutorial locks the way out, wear the first item
            shopStep_ = 0;
            if (TapObject(content::widgets::kUseButton)) return;
            if (TapObject(content::widgets::kShopBackButton)) return;
            shopItem_ = 0;
            shopStep_ = 1;
            return;
    }
}

bool AutoplayBot::AnswerConsent() {
    auto* form = lookup_.FindOfType<promo::BQConsentForm>();
    if (!form || !form->Panel || !form->Panel->activeInHierarchy()) return false;
    if (dragging_) {
        ReleaseDrag();  // the finger comes up before it taps
        return true;
    }
    // A player's answer, Yes or No, drawn once per process from the seed.
    if (!consentYes_) consentYes_ = std::bernoulli_distribution(settings_.consentYesRate)(rng_);
    TapButton(*consentYes_ ? form->YesButton.get() : form->NoButton.get());
    return true;
}

void AutoplayBot::Play() {
    // An unlock popup over the run keeps the finger off the tower until it is closed; the
    // finger comes up before it taps.
    if (auto* ok = lookup_.Find(content::widgets::kUnlockOkButton); ok && ok->activeInHierarchy()) {
        if (dragging_)
            ReleaseDrag();
        else
            TapObject(content::widgets::kUnlockOkButton);
        return;
    }
    PlayRun();
}

void AutoplayBot::Menu(const game::GameManager& gm) {
    // Popups first, as a player would clear them.
    if (TapObject(content::widgets::kUnlockOkButton) ||
        TapObject(content::widgets::kRateNotNowButton) || TapObject(content::widgets::kClaimButton))
        return;
    // Now and then, with coins to spend, a look in the shop first.
    if (!menuDecided_) {
        menuDecided_ = true;
        std::uniform_real_distribution<double> u(0, 1);
        if (gm.Coins >= settings_.shopAtCoins && u(rng_) < settings_.shopRate &&
            TapObject(content::widgets::kShopButton))
            return;
        if (u(rng_) < settings_.earnCoinsRate && TapObject(content::widgets::kEarnCoinsButton))
            return;
    }
    if (TapObject(content::widgets::kPlayButton)) return;
    // The first-death shop tutorial locks the menu; follow it through the shop.
    TapObject(content::widgets::kShopButton);
}

void AutoplayBot::Death(const game::GameManager& gm) {
    if (TapObject(content::widgets::kUnlockOkButton)) return;
    if (!deathDecided_) {
        deathDecided_ = true;
        std::bernoulli_distribution take(settings_.respawnRate);
        takeRespawn_ = take(rng_);
        // A player who quits does not stop to watch a video first.
        const bool frustrating =
            gm.Score < settings_.frustrationShare * static_cast<double>(gm.highScore);
        if (settings_.quitAfterFrustration > 0 && frustrating &&
            std::bernoulli_distribution(settings_.quitAfterFrustration)(rng_)) {
            quit_ = true;
            return;
        }
    }
    if (takeRespawn_ && TapObject(content::widgets::kRespawnButton)) {
        takeRespawn_ = false;  // one ask; the video decides the rest
        return;
    }
    TapObject(content::widgets::kRestartButton);
}

void AutoplayBot::Tick() {
    auto& in = engine::Engine::Get().input();
    if (tapPending_) {
        in.FingerUp(kFinger, tapAt_);
        tapPending_ = false;
        cooldown_ = 12;
        return;
    }
    auto* gm = game::GameManager::instance.get();
    if (!gm || quit_) return;
    if (gm->currentState != game::GameState::Gameplay &&
        gm->currentState != game::GameState::Shopping)
        ReleaseDrag();
    if (gm->currentState != game::GameState::Shopping) shopStep_ = 0;
    if (gm->currentState != game::GameState::Menu) menuDecided_ = false;
    if (gm->currentState != game::GameState::Respawning) deathDecided_ = false;
    if (HandleAdvert()) return;
    if (cooldown_ > 0) {
        --cooldown_;
        return;
    }
    // The consent panel covers whatever screen it opens over; it is answered first.
    if (AnswerConsent()) return;
    switch (gm->currentState) {
        case game::GameState::Gameplay:
            Play();
            break;
        case game::GameState::Menu:
            Menu(*gm);
            break;
        case game::GameState::Shopping:
            Shop();
            break;
        case game::GameState::Respawning:
            Death(*gm);
            break;
    }
}

}  // namespace tools
