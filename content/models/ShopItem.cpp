/*
 * Builds the shop display for one animal: a pedestal at the root, the enlarged animal above it, a
 * floating name and a tap area around both. The template's builder creates these parts and then
 * hands the animal's renderer and the label to ShopCharacterAssignment.
 */
#include "content/models/ShopItem.h"

#include <string>

#include "content/models/MeshBuilder.h"
#include "content/models/Palette.h"
#include "engine/BoxCollider.h"
#include "engine/Canvas.h"
#include "engine/MeshRenderer.h"
#include "engine/Text.h"
#include "shop/ShopCharacterAssignment.h"

namespace content {

namespace {
// One mesh is shared by all shop items; the base is slightly wider than the top, 1.25 against 1.1.
engine::MeshPtr Pedestal() {
    static auto m =
        MeshBuilder("Pedestal").Cylinder({0, 0, 0}, 1.25f, 1.1f, 0.35f, 0, {}, 28).Build();
    return m;
}
}  // namespace

engine::Template MakeShopItem(const char* animal, engine::MeshPtr mesh) {
    using engine::SceneObject;
    // The mesh pointer is captured by value, but animal is only a pointer to characters, so its
    // text must outlive the template, as a string literal does.
    return engine::Template(
        std::string(animal) + "ShopItem", [animal, mesh](engine::Transform* parent) {
            const Palette& pal = Palette::Get();
            auto* root = SceneObject::Create(std::string(animal) + "ShopItem", parent);
            auto* base = root->AddComponent<engine::MeshRenderer>();
            base->mesh = Pedestal();
            auto* tap = root->AddComponent<engine::BoxCollider>();
            tap->isTrigger = true;
            // Centred at y = 1 with side 2.6, the box reaches from -0.3 to 2.3, covering pedestal
            // and animal but ending below the label.
            tap->center = {0, 1.0f, 0};
            tap->size = {2.6f, 2.6f, 2.6f};
            auto* model = SceneObject::Create("Model", root);
            model->transform().SetLocalPosition({0, 0.95f, 0});
            model->transform().SetLocalScale({2.4f, 2.4f, 2.4f});
            model->transform().SetLocalEulerAngles({0, 25, 0});
            auto* rend = model->AddComponent<engine::SkinnedMeshRenderer>();
            rend->mesh = mesh;
            rend->materials = {pal.white, pal.details};
            auto* labelObj = SceneObject::Create("NameLabel", root);
            labelObj->transform().SetLocalPosition({0, 2.6f, 0});
            labelObj->AddComponent<engine::Canvas>()->worldSpace = true;
            auto* label = labelObj->AddComponent<engine::Text>();
            // The rectangle is centred on the label object, from -150 to 150 across and -30 to 30
            // down.
            label->rect = {-150, -30, 300, 60};
            label->fontSize = 52;
            // Keeps the text from catching taps meant for the box.
            label->raycastTarget = false;
            auto* a = root->AddComponent<shop::ShopCharacterAssignment>();
            a->thisCharacterMesh = rend;
            a->nameText = label;
            return root;
        });
}

}  // namespace content
