/*
 * Tests run-time type information, events, feature bits, named switches, case-insensitive hashes
 * and registered name sets. Several of these keep addresses given to them, such as parent holders
 * and change flags, and the tests check what happens when the content behind those addresses
 * changes later. Feature bits and switches live in global instances, which their tests create and
 * destroy in a fixed order, while the name sets live in an instance reached through GetInstance.
 */
#include "Support/LogCapture.h"
#include "ZorvStandard/DesignPatterns/BaseEventType.h"
#include "ZorvStandard/DesignPatterns/FeaturesConfig.h"
#include "ZorvStandard/DesignPatterns/HashedNameSetRegistry.h"
#include "ZorvStandard/DesignPatterns/NamedSwitchRegistry.h"
#include "ZorvStandard/SystemHooks/HashFunctions.h"

#include <gmock/gmock.h>

namespace Zorv {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

TEST(RTTIType, FindsAncestorsThroughHoldersThatAreFilledLater) {
    RTTIType::Holder a;
    // The parent is given as the address of a holder that is still empty. It is looked up at each
    // query, so filling the holder later completes the chain.
    const RTTIType::Holder b = std::make_shared<RTTIType>("B", &a);
    const RTTIType::Holder side = std::make_shared<RTTIType>("Side", -1);
    const RTTIType::Holder* const noHolder = nullptr;
    // One of the three parents is a null holder pointer, which must be passed over without hiding
    // the two after it.
    const RTTIType c("C", 3, noHolder, &side, &b);
    EXPECT_FALSE(c.IsDerivedFrom(a.get()));

    a = std::make_shared<RTTIType>("A");
    for (const RTTIType* ancestor : {&c, b.get(), side.get(), a.get()})
        EXPECT_TRUE(c.IsDerivedFrom(ancestor)) << ancestor->GetName();
    // Types are told apart by address, so an equal name doesn't make this one an ancestor.
    const RTTIType namesake("A");
    EXPECT_FALSE(c.IsDerivedFrom(&namesake));
    EXPECT_FALSE(a->IsDerivedFrom(b.get()));
    EXPECT_FALSE(b->IsDerivedFrom(side.get()));
}

TEST(BaseEventType, IsTheRootOfEventsAndEveryCopyPointsToItself) {
    static const RTTIType kClickType("Click", &BaseEventType::kType);
    struct Click : BaseEventType {
        const RTTIType* GetType() const override { return &kClickType; }
    };
    Click original;
    Click copy = original;
    Click assigned;
    assigned = original;

    EXPECT_EQ(BaseEventType().GetType()->GetName(), "BaseEventType");
    for (BaseEventType* event : {&original, &copy, &assigned}) {
        EXPECT_TRUE(event->GetType()->IsDerivedFrom(BaseEventType().GetType()));
        // GetData leads to a pointer to the event itself. If copying or assigning took that
        // pointer over, the copy would lead to the original, perhaps after its end.
        EXPECT_EQ(*static_cast<BaseEventType**>(event->GetData()), event);
    }
}

TEST(FeaturesConfig, BitsGovernFeaturesModulo64) {
    FeaturesConfig::CreateInstance();
    FeaturesConfig& config = *FeaturesConfig::GetInstance();
    for (uint32 n = 0; n < 66; ++n)
        config.AddFeature({"feature", std::to_string(n), n});

    // The low half comes first: 0b100 sets bit 2 and the high half sets bit 63. Feature 64 then
    // sets bit 0 and feature 40 sets bit 40, which gives the mask below.
    config.SetFeatureMask(0b100, 0x80000000);
    config.EnableFeature(64);
    config.EnableFeature(40);
    EXPECT_EQ(config.GetFeatureMask(), 0x8000010000000005);
    // 255 modulo 64 is 63, whose bit is set.
    EXPECT_TRUE(config.IsFeatureEnabled(255));
    EXPECT_FALSE(config.IsFeatureEnabled(32));
    // Feature 64 shares bit 0 with feature 0, so enabling one enables both.
    EXPECT_THAT(config.GetEnabledFeatureValues(), ElementsAre("0", "2", "40", "63", "64"));

    config.ClearFeatures();
    EXPECT_THAT(config.GetEnabledFeatureValues(), ElementsAre());
    // Clearing takes away the bits but not the features that were added.
    EXPECT_EQ(config.GetFeatures().at(65).userData, 65u);
    FeaturesConfig::DestroyInstance();
}

TEST(FeaturesConfig, MisuseIsReportedAndSurvived) {
    Testing::LogCapture log;
    Logger::SetDebugText(true);
    EXPECT_EQ(FeaturesConfig::GetInstance(), nullptr);
    EXPECT_THAT(log.TakeText(),
                HasSubstr("FeaturesConfig::GetInstance: Instance not created yet or already destroyed."));

    FeaturesConfig::CreateInstance();
    // The second CreateInstance puts a new instance in place without deleting this one, so the
    // test has to own it.
    const std::unique_ptr<FeaturesConfig> replaced(FeaturesConfig::GetInstance());
    replaced->EnableFeature(1);
    EXPECT_EQ(log.TakeText(), "");
    FeaturesConfig::CreateInstance();
    EXPECT_THAT(log.TakeText(),
                AllOf(HasSubstr("!mFeaturesConfigInstance"),
                      HasSubstr("FeaturesConfig::CreateInstance: Instance already created.")));
    // The first instance has bit 1 set, so an empty mask shows that another one is now current.
    EXPECT_EQ(FeaturesConfig::GetInstance()->GetFeatureMask(), 0u);

    FeaturesConfig::DestroyInstance();
    FeaturesConfig::DestroyInstance();
    EXPECT_THAT(log.TakeLines(),
                ElementsAre(HasSubstr("GameFeaturesConfig::DestroyInstance: Instance already destroyed.")));
    Logger::SetDebugText(false);
}

TEST(NamedSwitches, EverySetRaisesTheFlagsOfThatNameWhileTheRegistryLives) {
    EXPECT_FALSE(SetNamedSwitch("Fog", true));
    CreateNamedSwitchRegistry();
    bool first = true;
    bool second = true;
    // Asking with a flag lowers the flag and registers its address. The registry writes to it on
    // later sets, so the flag must live as long as the registry or until its last set.
    EXPECT_FALSE(GetNamedSwitch("Fog", &first));
    // Switch names are case-sensitive: this creates a second switch and leaves "Fog" and its flags
    // alone.
    EXPECT_TRUE(SetNamedSwitch("fog", true));
    EXPECT_FALSE(GetNamedSwitch("Fog", &second));
    EXPECT_FALSE(first || second);

    EXPECT_TRUE(SetNamedSwitch("Fog", false));
    // Setting "Fog" to the value it already reported still raises both flags.
    EXPECT_TRUE(first && second);
    SetNamedSwitch("Fog", true);
    EXPECT_TRUE(GetNamedSwitch("Fog", &first));
    // Each flag is lowered only by its own query, so one reader can't hide a change from another.
    EXPECT_TRUE(!first && second);
    EXPECT_TRUE(GetNamedSwitch("fog", nullptr));
    EXPECT_FALSE(GetNamedSwitch("Rain", nullptr));

    DestroyNamedSwitchRegistry();
    EXPECT_FALSE(GetNamedSwitch("Fog", &second));
    // Without a registry the query returns false and doesn't touch the flag.
    EXPECT_TRUE(second);
}

TEST(HashedName, FoldsCaseAndTakesBytesAsUnsigned) {
    EXPECT_EQ(HashedName("Some/Longer Name").GetHash(), HashNoCase("some/longer name"));
    // Each step multiplies the hash by 65599 and adds the next byte. As a signed char, 0xE9 would
    // add -23 instead of 233.
    EXPECT_EQ(HashedName("A\xE9").GetHash(), 'a' * 65599u + 0xE9);
    EXPECT_EQ(HashedName(nullptr).GetHash(), 0u);
    // Folded, the codes are 97 and 98. Without folding, 'B' would be 66 and the order would turn
    // round.
    EXPECT_TRUE(HashedName("a") < HashedName("B") && HashedName("B") > HashedName("a"));
}

TEST(HashedNameSetRegistry, BindsTheFirstSetOfANameAndSurvivesLaterSets) {
    HashedNameSetRegistry& registry = HashedNameSetRegistry::GetInstance();
    registry.AddSet("Fruit", {"Apple", "Pear"});
    registry.AddSet("FRUIT", {"Plum"});
    registry.Bind(1, -2, "fruit");
    // An unknown set name leaves the existing binding as it was.
    registry.Bind(1, -2, "no such set");
    const HashedNameSet* fruit = registry.Find(1, -2);
    // The many additions give the storage reason to grow, while the pointer found before must stay
    // valid.
    for (int n = 0; n < 100; ++n)
        registry.AddSet(std::to_string(n), {"Nut"});

    ASSERT_EQ(registry.Find(1, -2), fruit);
    EXPECT_EQ(registry.GetSetName(1, -2), "Fruit");
    EXPECT_TRUE(registry.Contains(1, -2, "PEAR"));
    // The second "FRUIT" counts as the same name and is ignored, so its entry was not merged in.
    EXPECT_FALSE(registry.Contains(1, -2, "Plum"));

    EXPECT_EQ(registry.Find(1, 2), nullptr);
    EXPECT_EQ(registry.GetSetName(2, -2), "");
    EXPECT_FALSE(registry.Contains(1, 2, "Pear"));
    registry.Bind(1, -2, "99");
    EXPECT_TRUE(registry.Contains(1, -2, "nut"));
}

} // namespace
} // namespace Zorv
