/*
 * Checks the rule that opens or closes adverts, and how yes-or-no answers are kept in the
 * preferences. The rule reads two static flags about the player's region and one stored value, so
 * the tests set these directly and ask for no region over the network. The static flags belong to
 * the class and not to an engine, so SetUp puts them back to false before each test.
 */
#include <gtest/gtest.h>

#include "engine/PreferenceStore.h"
#include "engine/SceneObject.h"
#include "promo/BQConsentForm.h"
#include "support/EngineFixture.h"

namespace {

using promo::BQConsentForm;

// Marks a row whose key must be absent, which is not the same as a stored 0. It has to differ from
// the stored values in the table, -1 to 2.
constexpr int kNoKey = -100;

class ConsentStateTest : public testing_support::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        BQConsentForm::downloadedEEALocation = false;
        BQConsentForm::isInEEAOrUnknown = false;
    }
};

TEST_F(ConsentStateTest, AdvertGate) {
    const struct {
        const char* name;
        bool answered, inArea;
        int stored;  // "hasPickedConsent"
        bool open;
    } cases[] = {
        {"no region answer, answered before", false, false, 1, false},
        {"no region answer, in the area", false, true, 1, false},
        {"outside, never asked", true, false, kNoKey, true},
        {"outside, answered", true, false, 1, true},
        {"inside, never asked", true, true, kNoKey, false},
        {"inside, stored 0", true, true, 0, false},
        {"inside, answered earlier", true, true, 1, true},
        {"inside, stored 2", true, true, 2, true},
        {"inside, stored -1", true, true, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BQConsentForm::downloadedEEALocation = c.answered;
        BQConsentForm::isInEEAOrUnknown = c.inArea;
        if (c.stored == kNoKey)
            E().prefs().DeleteKey("hasPickedConsent");
        else
            E().prefs().SetInt("hasPickedConsent", c.stored);
        // The rows agree with one rule: the region is answered, and the player is outside the area
        // or the stored value is above 0. So inside the area 2 opens the gate and -1 does not.
        EXPECT_EQ(BQConsentForm::AdvertsAllowed(), c.open);
        // Asking the gate must not create the key, or a player never asked would look like one
        // with an answer.
        EXPECT_EQ(E().prefs().HasKey("hasPickedConsent"), c.stored != kNoKey);
    }
}

TEST_F(ConsentStateTest, AnswersAreStoredAsOneOrZeroUnderTheirOwnKeys) {
    auto* form = engine::SceneObject::Create("ConsentForm")->AddComponent<BQConsentForm>();
    // True comes first, so the false pass must overwrite a stored 1 and cannot succeed by writing
    // nothing.
    for (bool value : {true, false}) {
        SCOPED_TRACE(value);
        BQConsentForm::hasPickedConsent(value);
        form->personalisedAdsAllowed(value);
        BQConsentForm::isGermany(value);
        // The default of 9 is neither answer, so a key that was not written fails here.
        for (const char* key : {"hasPickedConsent", "personalisedAdsAllowed", "isGermany"})
            EXPECT_EQ(E().prefs().GetInt(key, 9), value ? 1 : 0) << key;
        EXPECT_EQ(BQConsentForm::hasPickedConsent(), value);
        EXPECT_EQ(form->personalisedAdsAllowed(), value);
        EXPECT_EQ(BQConsentForm::isGermany(), value);
    }
    EXPECT_TRUE(E().prefs().HasUnsavedChanges());  // a write does not flush

    // The loop left false behind, so reading true after the restart shows that this later write
    // was the one kept.
    BQConsentForm::hasPickedConsent(true);
    E().prefs().Save();
    RestartEngine();
    EXPECT_TRUE(BQConsentForm::hasPickedConsent());
}

}  // namespace
