/*
 * Adds each analytics event, name and parameters together, to the scripted services' list, or
 * drops it once they are gone.
 */
#include "tests/support/backend/scripted_analytics.h"

#include "tests/support/backend/scripted_services.h"

namespace testing_support {

void ScriptedAnalytics::Send(const std::string& name,
                             const std::vector<backend::Parameter>& parameters) {
    if (auto services = _services.lock()) services->_events.push_back({name, parameters});
}

}  // namespace testing_support
