/*
 * Tests the core's messages as plain bytes, with no pipe involved. The first tests cover the
 * framing: a message travels as a four-byte length, a type byte and a payload, and
 * CoreMessageReader cuts a stream back into such messages or turns bad. The others cover the
 * payloads, where each encoder is paired with its decoder, and a payload that does not fit its
 * kind has to be refused rather than half read.
 */
#include "run_core/core_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_core/core_orders.h"
#include "run_core/core_peer_rows.h"

namespace vextral {
namespace {

// Builds only the start of a message, so that a test can claim a length it does not deliver. The
// length counts the type byte and the payload, lowest byte first: 300 is 0x12C and gives 2C 01 00
// 00.
std::string header(std::uint32_t length, std::uint8_t type) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    }
    bytes.push_back(static_cast<char>(type));
    return bytes;
}

TEST(CoreMessageReader, GathersMessagesFromPiecesOfAnySize) {
    // The messages differ in what is hard to cut: one has no payload at all, one carries UTF-8
    // text and one is much longer than the small pieces.
    const std::vector<CoreMessage> sent = {
        encodeHello(),
        encodeConnectOrder({"a.example:7777", "家里", false, "10.0.0.5", true}),
        {CoreMessageType::Stop, ""},
        encodeText(CoreMessageType::Refusal, std::string(1000, 'x')),
    };
    std::string stream;
    for (const CoreMessage& message : sent) {
        stream += encodeCoreMessage(message);
    }
    // Pieces of 1, 3 and 7 bytes split the five-byte header at different places; the last size
    // delivers all four messages in a single piece.
    for (const std::size_t pieceSize :
         {std::size_t{1}, std::size_t{3}, std::size_t{7}, stream.size()}) {
        CoreMessageReader reader(kMaxOrderBytes);
        std::vector<CoreMessage> received;
        for (std::size_t at = 0; at < stream.size(); at += pieceSize) {
            ASSERT_TRUE(reader.add(std::string_view(stream).substr(at, pieceSize)));
            // Has to be a loop, since one piece may finish no message or several. Taking them out
            // after each piece also tests that add() and next() can alternate.
            while (std::optional<CoreMessage> message = reader.next()) {
                received.push_back(*message);
            }
        }
        ASSERT_EQ(received.size(), sent.size()) << "pieces of " << pieceSize;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(received[i].type, sent[i].type);
            EXPECT_EQ(received[i].payload, sent[i].payload);
        }
        // Nothing may be left over once the last message has been taken, or the reader would still
        // be waiting for bytes.
        EXPECT_FALSE(reader.isInsideMessage());
    }
}

TEST(CoreMessageReader, AStreamThatIsNotOursTurnsBadForGood) {
    // The cap is on the payload and the length also counts the type byte, so kMaxOrderBytes + 1 is
    // the largest good length and + 2 the first bad one. Plain text fails by its length as well:
    // the bytes of "GET " read as 542,393,671.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a length over the cap, before its bytes arrive", header(kMaxOrderBytes + 2, 2)},
        {"a flood's length", header(100'000'000, 2)},
        {"a length of zero", header(0, 2)},
        {"an unknown kind", header(1, 200)},
        {"text", "GET / HTTP/1.1\r\n\r\n"},
        {"a good message, then garbage", encodeCoreMessage(encodeHello()) + header(5, 0)},
    };
    for (const auto& each : cases) {
        CoreMessageReader reader(kMaxOrderBytes);
        // The result is not checked here, because the case with a good message in front may turn
        // bad only after that message has been taken out.
        reader.add(each.bytes);
        while (reader.next()) {
        }
        EXPECT_TRUE(reader.isBad()) << each.what;
        // After a bad length nobody can tell where the next message starts, so even a perfect
        // Hello must be refused from then on.
        EXPECT_FALSE(reader.add(encodeCoreMessage(encodeHello()))) << each.what;
        EXPECT_FALSE(reader.next()) << each.what;
    }
}

TEST(CoreMessageReader, TheLargestMessageWithinTheCapPasses) {
    CoreMessageReader reader(kMaxOrderBytes);
    // The counterpart of the kMaxOrderBytes + 2 case above: together they pin the limit from both
    // sides.
    const CoreMessage largest{CoreMessageType::RestartWithOptions,
                              std::string(kMaxOrderBytes, 'o')};
    ASSERT_TRUE(reader.add(encodeCoreMessage(largest)));
    const std::optional<CoreMessage> message = reader.next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->payload.size(), kMaxOrderBytes);
}

TEST(CoreOrders, EveryKindComesBackAsItWasSent) {
    const ConnectOrder order{"n2n.example.org:10086", "组名", false, "10.1.2.3", true};
    EXPECT_EQ(decodeConnectOrder(encodeConnectOrder(order).payload), order);

    const RunCoreState state{" 连接成功！点此查看日志", "10.1.2.3", true, false};
    EXPECT_EQ(decodeRunCoreState(encodeRunCoreState(state).payload), state);

    // One of the numbers is larger than 32 bits can hold (4,294,967,295), so a field narrowed on
    // its way would come back changed.
    const RunLogMark mark{7, 1 << 20, 12000, 123456789012};
    const RunLogChange change{"[2026-12-18 10:00:00] line\r\n", true, 5, 1, mark};
    const std::optional<RunLogChange> changeBack =
        decodeRunLogChange(encodeRunLogChange(change).payload);
    ASSERT_TRUE(changeBack);
    EXPECT_EQ(changeBack->text, change.text);
    EXPECT_EQ(changeBack->replace, change.replace);
    EXPECT_EQ(changeBack->cutBytes, change.cutBytes);
    EXPECT_EQ(changeBack->cutLines, change.cutLines);
    // The mark's four fields are checked in two halves: end and cutBytes here, version and
    // cutLines on the mark sent alone further down.
    EXPECT_EQ(changeBack->mark.end, mark.end);
    EXPECT_EQ(changeBack->mark.cutBytes, mark.cutBytes);

    EXPECT_EQ(decodeHello(encodeHello().payload), kCoreProtocolVersion);
    const std::optional<RunLogMark> markBack = decodeLogSince(encodeLogSince(mark).payload);
    ASSERT_TRUE(markBack);
    EXPECT_EQ(markBack->version, mark.version);
    EXPECT_EQ(markBack->cutLines, mark.cutLines);
    EXPECT_EQ(decodeRestartOrder(encodeRestartOrder("-k secret -m 1400").payload),
              "-k secret -m 1400");
    EXPECT_EQ(decodeText(encodeText(CoreMessageType::Notice, "edge ended").payload), "edge ended");
    EXPECT_EQ(decodeReadSetting(encodeReadSetting("ServerCustom").payload), "ServerCustom");
    const SettingOrder write{"ServerCustom", "a:1|b:2"};
    EXPECT_EQ(decodeWriteSetting(encodeWriteSetting(write).payload), write);
    const SettingReply reply{"P2P", false, "拒绝访问。"};
    EXPECT_EQ(
        decodeSettingReply(encodeSettingReply(CoreMessageType::SettingWritten, reply).payload),
        reply);
}

TEST(CoreOrders, APayloadThatIsNotExactlyItsKindIsRefused) {
    const std::string good = encodeConnectOrder({"s:1", "g", true, "", false}).payload;
    std::string badFlag = good;
    // The flag follows the two texts, each with a four-byte length before it: 4 + 3 for "s:1" and
    // 4 + 1 for "g" put it at offset 12.
    badFlag[4 + 3 + 4 + 1] = 2;  // the assigned-address flag
    const std::string tooLongServer =
        encodeConnectOrder({std::string(kMaxServerBytes + 1, 's'), "g", true, "", false}).payload;
    const std::string tooLongAddress =
        encodeConnectOrder({"s:1", "g", false, std::string(kMaxAddressBytes + 1, '1'), false})
            .payload;
    std::string lengthPastTheEnd = good;
    // Changes the lowest byte of the first text's length from 3 to 100, far more than the payload
    // holds.
    lengthPastTheEnd[0] = 100;

    const struct {
        const char* what;
        std::string payload;
    } cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 1)},
        {"a byte left over", good + "x"},
        {"a flag that is neither 0 nor 1", badFlag},
        {"a server name over its limit", tooLongServer},
        {"an address over its limit", tooLongAddress},
        {"a text length past the end", lengthPastTheEnd},
    };
    for (const auto& each : cases) {
        EXPECT_FALSE(decodeConnectOrder(each.payload)) << each.what;
    }
    EXPECT_FALSE(decodeHello(""));
    EXPECT_FALSE(decodeLogSince(std::string(31, '\0')));
    // The type is kept beside the payload and not in it, so the decoder can only go by the layout
    // to see that this is another kind of message.
    EXPECT_FALSE(decodeRunCoreState(encodeConnectOrder({"s:1", "g", true, "", false}).payload));
}

TEST(CorePeerRows, TheEdgesAnswerComesBackAsItWasSent) {
    // The four answers must stay apart: no edge runs, an edge runs but gave no rows, it gave an
    // empty list, and it gave two rows. Treating a missing list as an empty one would merge the
    // second with the third.
    EdgeRowsAnswer answers[4] = {
        {false, std::nullopt},
        {true, std::nullopt},
        {true, std::vector<JsonDocument>{}},
        {true, std::vector<JsonDocument>(2)},
    };
    // In the raw string \n stays a JSON escape. The reply separates its parts by line breaks, so a
    // break inside a host name must not be taken for the end of a row.
    ASSERT_TRUE(
        answers[3].rows->at(0).parse(R"({"desc":"pc\n1","mode":"p2p","ip4addr":"10.0.0.2"})"));
    ASSERT_TRUE(answers[3].rows->at(1).parse(R"({"desc":"pc2","mode":"pSp"})"));
    for (const EdgeRowsAnswer& sent : answers) {
        const std::optional<EdgeRowsAnswer> heard =
            decodePeerRowsReply(encodePeerRowsReply(sent).payload);
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->edgeRuns, sent.edgeRuns);
        ASSERT_EQ(heard->rows.has_value(), sent.rows.has_value());
        if (sent.rows) {
            ASSERT_EQ(heard->rows->size(), sent.rows->size());
            for (std::size_t i = 0; i < sent.rows->size(); ++i) {
                EXPECT_EQ(heard->rows->at(i).toText(), sent.rows->at(i).toText());
            }
        }
    }
    // In order: no text at all, a line that is not JSON, JSON that is not an object, rows although
    // no edge runs, and an unknown first word.
    for (const char* text : {"", "answered\nnot json", "answered\n[1]", "no edge\n{}", "maybe"}) {
        EXPECT_FALSE(decodePeerRowsReply(encodeText(CoreMessageType::PeerRowsReply, text).payload))
            << text;
    }
}

}  // namespace
}  // namespace vextral
