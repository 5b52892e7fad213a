/*
 * Builds UI widgets as new child objects of a given parent and ties them to the window's shape.
 * Panel and Label each create an object, add one component and fill in its fields. Pin and Cover
 * find or add the UiAnchor that Widget::CanvasRect reads later.
 */
#include "engine/UiKit.h"

#include <map>
#include <memory>

#include "engine/UiAnchor.h"

namespace engine::ui {

SpritePtr Shape(const std::string& shape) {
    static std::map<std::string, SpritePtr> cache;
    // A new name inserts a null pointer here, so the sprite is made on first request and shared
    // from then on.
    auto& s = cache[shape];
    if (!s) {
        auto sp = std::make_shared<Sprite>();
        sp->name = shape;
        sp->shape = shape;
        s = sp;
    }
    return s;
}

SceneObject* Pin(SceneObject* o, float x, float y) {
    // An existing anchor is reused, so Pin and Cover can combine on one object; Apply ignores pin
    // on a stretched axis.
    auto* a = o->GetComponent<UiAnchor>();
    if (!a) a = o->AddComponent<UiAnchor>();
    a->pin = {x, y};
    return o;
}

UiAnchor* Cover(Component* widget, bool acrossOnly) {
    SceneObject* o = widget->gameObject();
    auto* a = o->GetComponent<UiAnchor>();
    if (!a) a = o->AddComponent<UiAnchor>();
    a->stretchX = true;
    a->stretchY = !acrossOnly;
    return a;
}

SceneObject* Group(SceneObject* parent, const std::string& name, bool active) {
    auto* o = SceneObject::Create(name, parent);
    o->SetActive(active);
    return o;
}

Image* Panel(SceneObject* parent, const std::string& name, Rect r, Color c,
             const std::string& shape) {
    auto* img = SceneObject::Create(name, parent)->AddComponent<Image>();
    img->rect = r;
    img->color = c;
    img->sprite = Shape(shape);
    return img;
}

Text* Label(SceneObject* parent, const std::string& name, Rect r, const std::string& text, int size,
            Color c, TextAlign align) {
    auto* t = SceneObject::Create(name, parent)->AddComponent<Text>();
    t->rect = r;
    t->text = text;
    t->fontSize = size;
    t->color = c;
    t->alignment = align;
    t->raycastTarget = false;
    return t;
}

}  // namespace engine::ui
