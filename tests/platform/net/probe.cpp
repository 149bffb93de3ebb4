/*
 * Declares which remote calls reach the probe components and under which rule, and builds one
 * registry of them for the networked tests.
 */
#include "tests/platform/net/probe.h"

#include "platform/media/types.h"

#include "platform/net/net_types.h"

namespace net_test {

PLAT_COMPONENT(Probe) {
    rpcHandlers(type)
        .on("hit", &Probe::hit)
        .on("say", &Probe::say)
        .on("say", &Probe::sayNothing)
        .on("ownerOnly", &Probe::ownerOnly, RpcRule::owner())
        .on("masterOnly", &Probe::masterOnly, RpcRule::master())
        .on("profile", &Probe::profile,
            RpcRule::custom<Probe>([](Probe&, const plat::ValueArray& args, const RpcInfo& i) {
                // The call passes only when the name in its first argument equals the sender's
                // nickname.
                return *args[0].asString() == i.senderNickname;
            }))
        .on("items", &Probe::items)
        .on("mark", &Probe::mark);
}

PLAT_COMPONENT(LoudProbe) {
    // LoudProbe lists no handlers; naming its base lets it use Probe's.
    type.base("Probe");
}

PLAT_COMPONENT(Thrower) {
    rpcHandlers(type).on("boom", &Thrower::boom);
}

std::shared_ptr<const plat::Registry> testRegistry() {
    // A static local, so it is built on the first call and shared afterwards.
    static const auto shared = plat::Registry::build([](plat::Registry& r) {
        registerNetTypes(r);
        plat::media::registerMediaTypes(r);
        PLAT_REGISTER(r, Probe);
        PLAT_REGISTER(r, LoudProbe);
        PLAT_REGISTER(r, Thrower);
    });
    return shared;
}

}  // namespace net_test
