#include "ZorvStandard/DesignPatterns/FeaturesConfig.h"

#include "ZorvStandard/SystemHooks/Assert.h"

#include <utility>

#define ZORV_SOFT_ASSERT(expression, description)                                                            \
    ((expression) ? void()                                                                                   \
                  : ReportAssertFormat(#expression, __FILE__, __LINE__, __PRETTY_FUNCTION__, description))

namespace Zorv {

FeaturesConfig* FeaturesConfig::mFeaturesConfigInstance = nullptr;

void FeaturesConfig::CreateInstance() {
    ZORV_SOFT_ASSERT(!mFeaturesConfigInstance, "FeaturesConfig::CreateInstance: Instance already created.");
    mFeaturesConfigInstance = new FeaturesConfig;
}

void FeaturesConfig::DestroyInstance() {
    ZORV_SOFT_ASSERT(mFeaturesConfigInstance,
                     "GameFeaturesConfig::DestroyInstance: Instance already destroyed.");
    delete std::exchange(mFeaturesConfigInstance, nullptr);
}

FeaturesConfig* FeaturesConfig::GetInstance() {
    ZORV_SOFT_ASSERT(mFeaturesConfigInstance,
                     "FeaturesConfig::GetInstance: Instance not created yet or already destroyed.");
    return mFeaturesConfigInstance;
}

std::vector<std::string> FeaturesConfig::GetEnabledFeatureValues() const {
    std::vector<std::string> values;
    for (std::size_t n = 0; n < mFeatures.size(); ++n) {
        if (mMask & BitOf(n))
            values.push_back(mFeatures[n].value);
    }
    return values;
}

} // namespace Zorv
