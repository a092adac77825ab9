#include "ZorvStandard/DesignPatterns/BaseEventType.h"

namespace Zorv {

const RTTIType::Holder BaseEventType::kType = std::make_shared<const RTTIType>("BaseEventType");

} // namespace Zorv
