// The wire format: exact kinds survive a round trip, and whatever is malformed or over a
// limit is refused with a reason instead of being read.

#include <gtest/gtest.h>

#include "platform/net/wire.h"

namespace {

using namespace plat;
using namespace plat::net;

// Positions matter: the round trip test looks up index 2 (the byte) and index 5 (2.0f), so new
// kinds belong at the end.
Value everyKind() {
    ValueArray nested{Value(),
                      Value(true),
                      Value::byte(200),
                      Value(-7),
                      Value(1.5f),
                      Value(2.0f),
                      Value("text"),
                      Value::nullOf(Value::Kind::String),
                      Value(glm::vec3(1, 2, 3)),
                      Value(glm::quat(0.5f, 0.5f, 0.5f, 0.5f)),
                      Value(IntArray{1, -2, 3}),
                      Value(StringArray{"a", "", "\xc3\xa9"}),
                      Value(Vector3Array{{1, 2, 3}, {4, 5, 6}}),
                      Value::nullOf(Value::Kind::Array),
                      Value(ValueArray{Value(ValueArray{})})};
    return Value(std::move(nested));
}

TEST(Wire, EveryMessageAndValueKindRoundTrips) {
    // View ids carry the actor in the upper 32 bits: this is number 5 of actor 3, too large for a
    // 32-bit field to keep.
    up::Rpc call{(ViewId(3) << 32) + 5, "hit", RpcTarget::OthersBuffered, {everyKind()}};
    auto back = decodeUp(encode(UpMessage(call)));
    ASSERT_TRUE(back);
    auto& got = std::get<up::Rpc>(*back);
    EXPECT_EQ(got.viewId, call.viewId);
    EXPECT_EQ(got.target, RpcTarget::OthersBuffered);
    ASSERT_EQ(got.args.size(), 1u);
    EXPECT_EQ(got.args[0], everyKind()) << got.args[0].debugString();
    // The byte 200 would also fit an int, so its kind is checked separately.
    EXPECT_EQ(got.args[0].asArray()->at(2).kind(), Value::Kind::Byte);
    EXPECT_EQ(got.args[0].asArray()->at(5).kind(), Value::Kind::Float);  // 2.0 stays a float

    // The downward direction has its own decoder, tried here with nested structures: a room with
    // properties and a list of players.
    down::Joined joined;
    joined.room.name = "room";
    joined.room.maxPlayers = 10;
    joined.room.properties = {{"v", Value("1.0")}, {"t", Value(45)}};
    joined.room.lobbyProperties = {"v", "t"};
    joined.actor = 2;
    joined.master = 1;
    joined.players = {Player{1, "host"}, Player{2, "me"}};
    auto down = decodeDown(encode(DownMessage(joined)));
    ASSERT_TRUE(down);
    auto& j = std::get<down::Joined>(*down);
    EXPECT_EQ(j.room.properties, joined.room.properties);
    EXPECT_EQ(j.room.maxPlayers, 10);
    EXPECT_EQ(j.players.size(), 2u);
    EXPECT_EQ(j.players[1].nickname, "me");
}

TEST(Wire, MalformedInputIsRefusedWithAReason) {
    auto valid = encode(UpMessage(up::JoinRoom{"room"}));
    // The text's length still says four bytes while only three follow.
    Bytes truncated(valid.begin(), valid.end() - 1);
    Bytes trailing = valid;
    // The message before this byte is complete and valid; decoding must use up the whole input,
    // not stop at the first full message.
    trailing.push_back(0xc0);
    Bytes unknownType = valid;
    unknownType[1] = 99;  // [type, ...]: the type byte follows the array header
    Bytes garbage{0xc1, 0xff, 0x00};
    Bytes notUtf8 = encode(UpMessage(up::JoinRoom{"ok"}));
    // The room name is encoded last, so this replaces its final letter with a byte that never
    // occurs in UTF-8.
    notUtf8[notUtf8.size() - 1] = 0xff;
    std::string longName(1025, 'x');
    Bytes tooLong = encode(UpMessage(up::JoinRoom{longName}));
    // A service-to-client message sent upwards does not decode as a client message.
    Bytes forged = encode(DownMessage(down::Rpc{1, "x", {}, 1, "host", true}));
    Bytes nonFinite =
        encode(UpMessage(up::Sync{1, glm::vec3(NAN, 0, 0), glm::quat(1, 0, 0, 0), {}}));
    Bytes zeroRotation = encode(UpMessage(up::Sync{1, glm::vec3(0), glm::quat(0, 0, 0, 0), {}}));
    Bytes badTarget = encode(UpMessage(up::Rpc{1, "x", RpcTarget::All, {}}));
    // The last byte is the empty argument list and the one before it the target, so 9 lands there
    // and names no target. Adding a field to the end of Rpc would shift this position.
    badTarget[badTarget.size() - 2] = 9;
    Bytes negativeView = encode(UpMessage(up::Destroy{-1}));
    Bytes farView = encode(UpMessage(up::Destroy{limits::kMaxViewId + 1}));

    struct Case {
        const char* name;
        Bytes bytes;
    };
    for (const Case& c :
         {Case{"truncated", truncated}, Case{"trailing", trailing},
          Case{"unknown type", unknownType}, Case{"garbage", garbage}, Case{"not utf-8", notUtf8},
          Case{"1025 code points", tooLong}, Case{"forged", forged}, Case{"non-finite", nonFinite},
          Case{"zero rotation", zeroRotation}, Case{"bad target", badTarget},
          Case{"negative view id", negativeView}, Case{"view id past the last actor", farView},
          Case{"empty", {}}}) {
        std::string why;
        EXPECT_FALSE(decodeUp(c.bytes, &why)) << c.name;
        // Each refusal must also say why, as the caller has only this text to log.
        EXPECT_FALSE(why.empty()) << c.name;
    }
    // The other side of two limits above: 1024 characters pass where 1025 fail, and the highest
    // view id passes where the next one fails.
    std::string exactly(1024, 'x');
    EXPECT_TRUE(decodeUp(encode(UpMessage(up::JoinRoom{exactly}))));
    EXPECT_TRUE(decodeUp(encode(UpMessage(up::Destroy{limits::kMaxViewId}))));
}

TEST(Wire, LimitsOnArraysDepthAndSize) {
    auto rpcWith = [](Value v) { return encode(UpMessage(up::Rpc{1, "m", RpcTarget::All, {v}})); };
    Value deep = Value(ValueArray{});
    // One empty array wrapped twelve times makes thirteen levels.
    for (int i = 0; i < 12; ++i)
        deep = Value(ValueArray{deep});
    EXPECT_FALSE(decodeUp(rpcWith(deep)));
    // The array is one element over, and the next line takes exactly the limit, so an error by one
    // in either direction shows.
    EXPECT_FALSE(decodeUp(rpcWith(Value(IntArray(limits::kArrayElements + 1)))));
    EXPECT_TRUE(decodeUp(rpcWith(Value(IntArray(limits::kArrayElements)))));
    ValueArray many(limits::kRpcArguments + 1, Value(1));
    EXPECT_FALSE(decodeUp(encode(UpMessage(up::Rpc{1, "m", RpcTarget::All, many}))));
    // Well formed in every other respect: only its size is over the limit.
    auto strings = [](size_t n) { return Value(ValueArray(n, Value(std::string(1000, 'x')))); };
    // Each string takes 1003 bytes encoded, so 250 of them make about 250750 bytes and 270 about
    // 270810. The two assertions confirm that the message limit still lies between them.
    Bytes fits = rpcWith(strings(250));
    Bytes over = rpcWith(strings(270));
    ASSERT_LE(fits.size(), limits::kMessageBytes);
    ASSERT_GT(over.size(), limits::kMessageBytes);
    EXPECT_TRUE(decodeUp(fits));
    std::string why;
    EXPECT_FALSE(decodeUp(over, &why));
    // The exact reason shows that the size was refused, not the depth or the number of elements.
    EXPECT_EQ(why, "message too large");
}

// Text is checked in runs of ASCII and one code point at a time past them: what is refused
// stays refused wherever it falls in a run, and the length counts code points, not bytes.
TEST(Wire, TextIsWellFormedUtf8WithinItsLength) {
    struct Case {
        std::string text;
        size_t max;
        bool valid;
    };
    // Lengths of 15 and 16 put the character that follows just before or on a 16-byte boundary,
    // where a check working in runs is most easily wrong.
    const std::string ascii15(15, 'a'), ascii16(16, 'a');
    const std::string e = "\xc3\xa9";  // two bytes, one code point
    // Seven letters, the two-byte character and seven more are 16 bytes but 15 code points: valid
    // with limit 15, not with 14. The malformed texts have a limit of 100, so their length cannot
    // be the reason. The NUL is built by count, since a literal would end at it.
    const Case cases[] = {
        {"", 0, true},
        {ascii16, 16, true},
        {ascii16, 15, false},
        {ascii15 + "b", 15, false},
        {ascii16 + e, 17, true},
        {ascii16 + e, 16, false},
        {e + ascii16, 17, true},
        {std::string(7, 'a') + e + std::string(7, 'a'), 15, true},
        {std::string(7, 'a') + e + std::string(7, 'a'), 14, false},
        {ascii15 + "\xe2\x82\xac" + ascii16, 32, true},
        {ascii16 + "\xff" + ascii16, 100, false},
        {ascii15 + "\x80", 100, false},
        {ascii16 + "\xc3", 100, false},
        {std::string(9, 'a') + "\xc0\xaf" + ascii16, 100, false},  // overlong
        {ascii16 + "\xed\xa0\x80", 100, false},                    // a surrogate
        {ascii16 + "\xf4\x90\x80\x80", 100, false},                // past Unicode
        {ascii16 + "\xf0\x9f\x98\x80" + ascii16, 33, true},
        {std::string(1, '\0') + ascii15, 16, true},
    };
    for (const Case& c : cases) {
        // Prints sizes instead of the text, which may not be printable.
        EXPECT_EQ(isValidText(c.text, c.max), c.valid)
            << "text of " << c.text.size() << " bytes, limit " << c.max;
    }
}

// The sender sizes the stamped form of its call from the form it sends: exactly, whatever
// the target, the actor's number and the nickname's length (each crossing an encoding step).
TEST(Wire, TheDeliveredSizeOfACallIsKnownFromItsSentSize) {
    const RpcTarget targets[] = {RpcTarget::All, RpcTarget::Others, RpcTarget::Host,
                                 RpcTarget::AllBuffered, RpcTarget::OthersBuffered};
    // Pairs on both sides of the points where a whole number needs more bytes: 127 and 128, 255
    // and 256, 65535 and 65536.
    const int32_t actors[] = {1, 127, 128, 255, 256, 65535, 65536, limits::kMaxActor};
    // The same for the length in front of a text, which grows between 31 and 32 and between 255
    // and 256.
    const size_t nicknames[] = {0, 31, 32, 255, 256, 1000};
    // No arguments, a few mixed ones, and a text whose length no longer fits 16 bits.
    const ValueArray argLists[] = {{},
                                   {Value(7), Value("a short text"), Value(glm::vec3(1, 2, 3))},
                                   {Value(std::string(70000, 'x'))}};
    for (RpcTarget target : targets) {
        for (int32_t actor : actors) {
            for (size_t n : nicknames) {
                for (const ValueArray& args : argLists) {
                    for (bool master : {false, true}) {
                        std::string nickname(n, 'p');
                        // The same view id, method and arguments go into both forms. They differ
                        // in the target, which only the sent form has, and in the actor, nickname
                        // and master flag, which only the delivered form has.
                        ViewId view = (ViewId(actor) << 32) + 1;
                        size_t sent = encode(UpMessage(up::Rpc{view, "hit", target, args})).size();
                        size_t delivered = encode(DownMessage(down::Rpc{view, "hit", args, actor,
                                                                        nickname, master}))
                                               .size();
                        // Must be exact, since the sender refuses a call by this number: too low
                        // lets an oversized one through, too high refuses one that fits. The loops
                        // cover 5 * 8 * 6 * 3 * 2 = 1440 combinations.
                        ASSERT_EQ(deliveredRpcSize(sent, target, actor, nickname, master),
                                  delivered)
                            << "actor " << actor << ", nickname of " << n << ", " << args.size()
                            << " arguments";
                    }
                }
            }
        }
    }
}

TEST(Wire, DeepCopySharesNoArray) {
    // The array sits one level down, so copying only the outer one is not enough: the copy would
    // then see the added element and have size 2.
    auto inner = std::make_shared<IntArray>(IntArray{1});
    Value original(ValueArray{Value(inner)});
    Value copy = deepCopy(original);
    inner->push_back(2);
    EXPECT_EQ(copy.asArray()->at(0).asIntArray()->size(), 1u);
}

}  // namespace
