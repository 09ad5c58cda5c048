// The attribution service: token events, one generic event per analytics event, user properties, ad
// revenue, and the install's attribution record once the service reports it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "framework/services/analytics/Analytics.h"

namespace Pelmo {
class AdKeys;
}

namespace Pelmo::HyperCasual {

class AdjustWrapper : public engine::Component {
    HP_COMPONENT(AdjustWrapper)
public:
    struct AttributionInfo {
        std::string AdId, Network, AdGroup, Campaign, Creative, ClickLabel, TrackerName, TrackerToken, CostType;
        std::optional<double> CostAmount;
        std::string CostCurrency, FbInstallReferrer;
        // "[AttributeionInfo]" and one "\t<field>: <value>" line per field.
        std::string ToString() const;
    };

    float engagementEventInterval = 30;

    void Fields(engine::FieldVisitor& v) override;

    void ManualStart();
    void ManualUpdate();
    // A token event without parameters; an absent or empty token sends nothing.
    void SendEvent(const std::optional<std::string>& token);
    void SendEvent(const Analytics::Event& e);
    void SendUserProperty(const Analytics::UserProperty& data);
    void SendMaxRevenueEvent(double revenue, const std::string& networkName, const std::string& adUnitId,
                             const std::string& placement);
    void OnLevelStart();
    void OnLevelEnd(bool justLooped);
    void OnMaxSdkInitialized();
    void CheckNewAttStatus();

    // Absent until the service reports the install's attribution.
    const std::optional<AttributionInfo>& Attribution() const { return attribution; }

private:
    std::optional<AttributionInfo> attribution;
    std::shared_ptr<AdKeys> adKeys;
    float time = 0;
};

} // namespace Pelmo::HyperCasual
