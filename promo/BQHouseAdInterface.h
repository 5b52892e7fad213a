#pragma once
#include <string>

namespace promo {

// Opens store pages for house adverts and the more-games panel.
struct BQHouseAdInterface {
    // The publisher's name on the store, for its page of all apps.
    static inline std::string developerName = "Skypaw Games";

    // A store package id: letters, digits, dots and underscores, nothing else. Feed text reaches
    // a store link only in this form.
    static bool IsPackageId(const std::string& text);
    // The store's app page of the package; anything but a package id is refused with a warning.
    static void OpenHouseAdUrl(const std::string& urlLink, const std::string& fromSlotId = "");
    static void OpenMoreGamesPage();
};

}  // namespace promo
