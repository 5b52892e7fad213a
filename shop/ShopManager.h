#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Template.h"
#include "shop/Buyable.h"

namespace engine {
class SceneObject;
class Text;
class Image;
}  // namespace engine

namespace shop {

// The shop screen: three draggable strips of models (dog, pony and cat skins), the selection in
// the centre and its information panel, buying with coins and using an item.
class ShopManager : public engine::Component {
  public:
    enum class Section : std::int32_t { Section1 = 0, Section2 = 1, Section3 = 2 };
    static constexpr float kItemSpacing = 5.0f;
    // The strip position that centres the eighth item, seven gaps of 5 from the start. Select
    // checks at most eight items to match, so a longer strip needs both changed.
    static constexpr float kStripEnd = -35.0f;
    static constexpr float kStripHeight = 1.5f;

    Section curSection = Section::Section1;
    std::vector<BuyablePtr> Item1Buyables, Item2Buyables, Item3Buyables;
    std::vector<engine::Ref<engine::SceneObject>> ShopObjects;
    engine::Ref<engine::SceneObject> UnlockCostParent;
    engine::Ref<engine::Text> costText;
    engine::Ref<engine::SceneObject> ScoreUnlockParent;
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::SceneObject> SmashUnlockParent;
    engine::Ref<engine::Text> smashText;
    engine::Ref<engine::SceneObject> PowerupsUnlockParent;
    engine::Ref<engine::Text> powerupsText;
    engine::Ref<engine::SceneObject> FinalLevelUnlockParent;
    engine::Ref<engine::Text> finalText;
    engine::Ref<engine::SceneObject> ProgressBarParent;
    engine::Ref<engine::Text> ProgressBarText;
    engine::Ref<engine::Image> ProgressBarFill;
    engine::Ref<engine::SceneObject> BuyBttnGO;
    engine::Ref<engine::Text> BuyBttnText;
    engine::Ref<engine::SceneObject> UseBttnGO;
    engine::Ref<engine::Text> UseBttnText;
    engine::MaterialPtr UnlockedMat, LockedMat;
    engine::Template Section1ShopItem, Section2ShopItem, Section3ShopItem;
    engine::Ref<engine::SceneObject> ShopItem1Parent, ShopItem2Parent, ShopItem3Parent;
    engine::Ref<engine::SceneObject> NotEnoughCoinsPopup;
    engine::Ref<engine::Text> curCoinsText;
    // Where the finger dragging the strip was last frame; none while no finger drags it.
    std::optional<engine::Vec2> lastPos;
    // Null until Select first finds an item in the centre, and kept when the shop closes.
    BuyablePtr thisBuyable;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void ChangeSection(std::int32_t newSection);
    void PuchaseCharacter();
    void UseBuyable();
    void CheckPlatforms();

    // Whether the character wears this item's skin now.
    bool Worn(const BuyablePtr& item) const;
    const std::vector<BuyablePtr>& CurrentItems() const;
    engine::SceneObject* CurrentStrip() const;

  private:
    // What the information panel shows: the item as it is now, whether it is worn, whether the
    // coins reach its price, and the statistics its rule reads. It is redrawn when this changes.
    struct PanelView {
        const Buyable* item = nullptr;
        Buyable shown;
        bool worn = false, affordable = false;
        int highScore = 0, finalReached = 0, powerupsUsed = 0, smashed = 0, played = 0;
        bool operator==(const PanelView& o) const;
    };

    void Drag();
    void Snap();
    void Select();
    void ShowPanel();
    void DrawPanel(const Buyable& b);

    std::optional<PanelView> panel_;
};

}  // namespace shop
