#pragma once
// DynamicData: the dynamic-properties provider that EventTrackProxy registers with the analytics SDK.
// At each event it asks the stored handler (EventTrackProxy::DoDynamicPropertyHandler) and hands its
// JSON text on as properties when it reads as an object; otherwise the event gets none from here.
#include <nlohmann/json.hpp>

#include "platform/analytics/Analytics.h"

namespace tessary {

class DynamicData : public AnalyticsDynamicProperties {
public:
    nlohmann::json GetDynamicSuperProperties() override;
};

}  // namespace tessary
