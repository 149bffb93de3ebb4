/*
 * Matches call arguments against handler signatures and keeps handlers in a table where adding one
 * replaces any with the same name and signature. Registration compares declared kinds with each
 * other; a call compares its values' kinds with the declared ones, with leeway for null and "any".
 * The two text functions render both sides in the same form.
 */
#include "platform/net/rpc.h"

namespace plat::net {

namespace {
bool nullable(Value::Kind k) {
    using K = Value::Kind;
    return k == K::String || k == K::IntArray || k == K::StringArray || k == K::Vector3Array ||
           k == K::Array;
}
bool sameSignature(const std::vector<ArgKind>& a, const std::vector<ArgKind>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The kind of an "any" parameter is ignored, and "any" equals only "any": (any) and
        // (String) stay separate handlers, though one string argument fits both.
        if (a[i].any != b[i].any || (!a[i].any && a[i].kind != b[i].kind)) return false;
    }
    return true;
}
}  // namespace

bool RpcHandler::accepts(const ValueArray& args) const {
    if (args.size() != signature.size()) return false;
    for (size_t i = 0; i < args.size(); ++i) {
        const ArgKind& want = signature[i];
        if (want.any) continue;
        Value::Kind got = args[i].kind();
        if (got == want.kind) continue;
        // Kinds are never converted; null is the one exception, and only for the kinds nullable()
        // lists.
        if (got == Value::Kind::Null && nullable(want.kind)) continue;
        return false;
    }
    return true;
}

bool RpcHandler::sameSignatureAs(const RpcHandler& other) const {
    return sameSignature(signature, other.signature);
}

void RpcTable::add(RpcHandler handler) {
    for (auto& h : handlers_) {
        if (h.name == handler.name && h.sameSignatureAs(handler)) {
            // Overwritten in place, so the handler keeps its position in the table.
            h = std::move(handler);
            return;
        }
    }
    handlers_.push_back(std::move(handler));
}

bool RpcTable::hasName(const std::string& name) const {
    for (auto& h : handlers_) {
        if (h.name == name) return true;
    }
    return false;
}

std::string signatureText(const std::vector<ArgKind>& signature) {
    std::string out = "(";
    for (size_t i = 0; i < signature.size(); ++i) {
        if (i) out += ", ";
        out += signature[i].any ? "any" : Value::kindName(signature[i].kind);
    }
    return out + ")";
}

std::string argumentsText(const ValueArray& args) {
    std::string out = "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += Value::kindName(args[i].kind());
    }
    return out + ")";
}

}  // namespace plat::net
