/*
 * Gives disconnect causes a readable name and checks that text is well-formed UTF-8 within a
 * length limit. The check is a single pass: runs of ASCII are skipped in blocks and the rest is
 * decoded one character at a time. Length counts code points, not bytes, and empty text is valid.
 */
#include "platform/net/types.h"

#include <cstring>

namespace plat::net {

const char* causeName(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None:
            return "none";
        case DisconnectCause::ClientRequest:
            return "client request";
        case DisconnectCause::Timeout:
            return "timeout";
        case DisconnectCause::ClosedByMaster:
            return "closed by the host";
        case DisconnectCause::CannotConnect:
            return "cannot connect";
        case DisconnectCause::Refused:
            return "refused";
        case DisconnectCause::ServiceShutdown:
            return "service shut down";
    }
    // Reached only by a value outside the enumerators, such as one cast from a number.
    return "unknown";
}

bool isValidText(const std::string& text, size_t maxCodePoints) {
    size_t codePoints = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        // Plain ASCII, most of what travels, is taken eight bytes at a time: every text field
        // of every message is checked on the relay and again on each receiver.
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            // A set top bit in any of the eight bytes means non-ASCII, which is left to the
            // decoder below.
            if (word & 0x8080808080808080ull) break;
            p += 8;
            codePoints += 8;
        }
        if (codePoints > maxCodePoints) return false;
        // The block loop can stop exactly at the end, as with 16 ASCII bytes, and the byte after
        // the text must not be decoded.
        if (p == end) break;
        unsigned char c = *p;
        size_t extra;
        uint32_t cp;
        if (c < 0x80) {
            extra = 0;
            cp = c;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails before its missing bytes are read.
        if (static_cast<size_t>(end - p) < extra + 1) return false;
        for (size_t i = 1; i <= extra; ++i) {
            if ((p[i] & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3f);
        }
        // Overlong forms, surrogates and values past Unicode are not text.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the 0x80 a two-byte form must reach, and fails; C3 A9 gives (3
        // << 6) | 0x29 = 0xe9 and passes.
        if (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        p += extra + 1;
        if (++codePoints > maxCodePoints) return false;
    }
    return true;
}

}  // namespace plat::net
