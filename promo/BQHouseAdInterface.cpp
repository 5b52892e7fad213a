/*
 * Builds store addresses from a package id or the publisher's name and hands them to the app to
 * open. An advert's link reaches the store only through OpenHouseAdUrl, which first puts it
 * through IsPackageId.
 */
#include "promo/BQHouseAdInterface.h"

#include <cctype>

#include "engine/AppFacts.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Printable.h"
#include "promo/BQHouseAd.h"
#include "services/PluginInterface.h"

namespace promo {

bool BQHouseAdInterface::IsPackageId(const std::string& text) {
    if (text.empty() || text.size() > 255) return false;
    // The cast matters: isalnum is undefined for a negative char, which bytes above 127 can be.
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') return false;
    return true;
}

void BQHouseAdInterface::OpenHouseAdUrl(const std::string& urlLink, const std::string&) {
    if (!IsPackageId(urlLink)) {
        engine::EngineLog::LogWarning("BQHouseAdInterface: '" + engine::Printable(urlLink, 200) +
                                      "' is not a store package id; no link is opened");
        return;
    }
    engine::Engine::Get().app().OpenURL("market://details?id=" + urlLink);
}

void BQHouseAdInterface::OpenMoreGamesPage() {
    std::string id;
    // Spaces become plus signs for the query, so "A B" gives "A+B"; other characters pass
    // unchanged.
    for (char c : developerName) id += c == ' ' ? '+' : c;
    engine::Engine::Get().app().OpenURL(services::PluginInterface::GetKey("Publisher/StoreSite") +
                                        "/store/apps/developer?id=" + id);
}

void BQHouseAd::AdvertPressed() const { BQHouseAdInterface::OpenHouseAdUrl(adURL); }

}  // namespace promo
