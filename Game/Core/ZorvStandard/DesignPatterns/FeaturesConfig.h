#pragma once

#include "ZorvStandard/Types.h"

#include <string>
#include <vector>

namespace Zorv {

/// The process's list of features and the mask that enables them: feature n is governed by bit n mod 64.
/// One thread uses it at a time.
class FeaturesConfig {
public:
    struct Feature {
        std::string name;
        std::string value;
        uint32 userData = 0; ///< Kept for the host and never read.
    };

    // Misuse of these three is reported by ReportAssertFormat and does not end the process.

    /// Makes an empty instance. One that exists is replaced but not destroyed, so pointers to it stay valid.
    static void CreateInstance();
    static void DestroyInstance();
    /// Null when there is none.
    static FeaturesConfig* GetInstance();

    /// Appends to the list and leaves the mask as it is.
    void AddFeature(Feature feature) { mFeatures.push_back(std::move(feature)); }
    std::vector<Feature> GetFeatures() const { return mFeatures; }
    /// In list order.
    std::vector<std::string> GetEnabledFeatureValues() const;

    void SetFeatureMask(uint32 low, uint32 high) { mMask = uint64{high} << 32 | low; }
    uint64 GetFeatureMask() const { return mMask; }
    void EnableFeature(uint8 n) { mMask |= BitOf(n); }
    bool IsFeatureEnabled(uint8 n) const { return mMask & BitOf(n); }
    /// Clears the mask; the list stays.
    void ClearFeatures() { mMask = 0; }

private:
    FeaturesConfig() = default;

    static constexpr uint64 BitOf(std::size_t n) { return uint64{1} << n % 64; }

    static FeaturesConfig* mFeaturesConfigInstance;

    std::vector<Feature> mFeatures;
    uint64 mMask = 0;
};

} // namespace Zorv
