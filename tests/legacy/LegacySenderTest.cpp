// The legacy view's send side: typed text whole or in pieces, files at once
// or by the file-piece thread, the sentence modes, the log-line thread, the
// repeat threads and stopping them all. A stepped clock stands in for the
// waits; one test sends over a real loopback server.
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LegacyFakes.h"
#include "LegacySender.h"
#include "LoopbackSockets.h"
#include "TempDir.h"
#include "WaitUntil.h"

using namespace std::chrono_literals;

namespace {

// Repeats the alphabet, so 28 gives "ABC…ZAB". Pieces joined in order can then be compared against
// the pattern to check their order and content.
std::string SenderPattern(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>('A' + i % 26);
    return text;
}

class LegacySenderTest : public ::testing::Test {
protected:
    void SetInputs(const std::function<void(LegacySendInputs&)>& change) { m_sender.Inputs().Update(change); }
    std::string WriteFile(std::size_t length)
    {
        // The path is always the same, so each call truncates and replaces the previous file.
        // Binary mode keeps the file size equal to length.
        const std::string path = m_folder.File("send.txt");
        std::ofstream(path, std::ios::binary) << SenderPattern(length);
        return path;
    }
    // Keeps only the sends the link recorded under the given one-letter target, in the order they
    // were sent.
    std::vector<std::size_t> SentSizes(char where)
    {
        std::vector<std::size_t> sizes;
        for (const auto& sent : m_link.Taken())
            if (sent.where == where)
                sizes.push_back(sent.text.size());
        return sizes;
    }

    TempDir m_folder;
    // Members are built in declaration order. The clock must come before the link and the sender,
    // which take it by reference, and the link and output before the sender.
    SteppedLegacyClock m_clock;
    RecordingLegacyLink m_link{m_clock};
    RecordingLegacyOutput m_output;
    CLegacySender m_sender{m_link, m_output, m_clock};
};

} // namespace

// Each case sends a text of the given length and lists the piece sizes it expects on each target,
// for example 2241 = 8 × 256 + 193. A text of up to 2240 characters goes in one send and is shown
// once. A longer one is cut into 256-character pieces and is not shown. A 3-character text with
// appendCr set arrives as 4 characters.
TEST_F(LegacySenderTest, SendsTypedTextWholeUpTo2240CharactersAndLongerInPiecesOf256)
{
    m_link.server = true;
    m_link.client = true;
    struct Case {
        std::size_t length;
        bool appendCr;
        std::vector<std::size_t> pieces;
        bool shown;
    };
    const Case cases[] = {
        {2241, false, {256, 256, 256, 256, 256, 256, 256, 256, 193}, false},
        {2241, true, {256, 256, 256, 256, 256, 256, 256, 256, 193}, false},
        {2240, false, {2240}, true},
        {3, true, {4}, true},
    };
    for (const Case& c : cases) {
        // Each case gets its own link, output and sender, so the taken sends and the shown count
        // belong to that case alone.
        RecordingLegacyLink link(m_clock);
        link.server = true;
        link.client = true;
        RecordingLegacyOutput output;
        CLegacySender sender(link, output, m_clock);
        const std::string text = SenderPattern(c.length);
        sender.Inputs().Update([&](LegacySendInputs& in) {
            in.mode = VIEW_MODE_TEXT;
            in.text = text;
            in.appendCr = c.appendCr;
        });
        // With an empty argument the sender works from its inputs. A non-empty argument is sent as
        // given, as the bridging test below shows.
        sender.SendNow("");
        std::vector<std::size_t> clients, server;
        std::string joined;
        for (const auto& sent : link.Taken()) {
            (sent.where == 'C' ? clients : server).push_back(sent.text.size());
            if (sent.where == 'C')
                joined += sent.text;
        }
        EXPECT_EQ(clients, c.pieces) << c.length;
        EXPECT_EQ(server, c.pieces) << c.length << ": the client link gets the same";
        // The CR is expected only on a text sent whole. When the text goes in pieces, the joined
        // pieces equal the typed text with no CR added, even with appendCr set.
        EXPECT_EQ(joined, c.pieces.size() == 1 && c.appendCr ? text + "\r" : text);
        EXPECT_EQ(output.shown.size(), c.shown ? 1u : 0u) << c.length;
    }
    // The test expects an empty text to give -1 from SendLongText.
    EXPECT_EQ(m_sender.SendLongText(""), -1);
}

TEST_F(LegacySenderTest, TextFilesAndLogLinesReachClientsWithTheComPortClosed)
{
    // Only the server is started: no COM port, no client link.
    m_link.server = true;
    // Mode is left at its default here, so "abc" is sent as typed text.
    SetInputs([](LegacySendInputs& in) { in.text = "abc"; });
    m_sender.SendNow("");
    SetInputs([&](LegacySendInputs& in) {
        in.sendFile = true;
        // A 2239-byte file is under the 2240 limit, so it goes in a single send and not through
        // the file-piece thread.
        in.sendFilePath = WriteFile(2239);
    });
    m_sender.SendNow("");
    EXPECT_EQ(SentSizes('C'), (std::vector<std::size_t>{3, 2239}));
    EXPECT_EQ(SentSizes('S'), std::vector<std::size_t>{});
    EXPECT_EQ(m_output.shown.size(), 2u) << "the small file is shown once";

    // The expected sizes 5, 5 and 7 below are the lengths of these three entries with their CR LF.
    m_sender.SetLogLines({"one\r\n", "two\r\n", "three\r\n"}, {});
    SetInputs([](LegacySendInputs& in) {
        in.mode = VIEW_MODE_LOG;
        in.logInterval = 250;
    });
    m_sender.SendNow("");
    // The log is sent by a thread, so the checks wait until it has finished.
    ASSERT_TRUE(WaitUntil([&] { return !m_sender.AnyThreadRunning() && !m_sender.IsLogSending(); }));
    EXPECT_EQ(SentSizes('C'), (std::vector<std::size_t>{3, 2239, 5, 5, 7})) << "every log entry is sent";
    m_output.Read([](RecordingLegacyOutput& o) {
        EXPECT_EQ(o.counters, (std::vector<std::string>{"0", "1", "2", "2"}));
        EXPECT_EQ(o.labels.back(), "Send");
        // Loading is expected to be disabled while the log runs and enabled again afterwards.
        EXPECT_EQ(o.loadEnabled, (std::vector<bool>{false, true}));
    });
    // There is one 250 ms wait for each of the three entries, taken from the stepped clock, so the
    // test does not really pause.
    EXPECT_EQ(m_clock.Sleeps(), (std::vector<int>{250, 250, 250}));
}

// Unlike typed text, a 2240-byte file is not sent whole. It goes in 256-byte pieces: 8 × 256 + 192
// = 2240.
TEST_F(LegacySenderTest, SendsA2240ByteFileAsNinePieces100MsApart)
{
    m_link.server = true;
    SetInputs([&](LegacySendInputs& in) {
        in.sendFile = true;
        in.sendFilePath = WriteFile(2240);
    });
    m_sender.SendNow("");
    ASSERT_TRUE(WaitUntil([&] { return !m_sender.IsFileSending() && !m_sender.AnyThreadRunning(); }));
    const auto sent = m_link.Taken();
    ASSERT_EQ(sent.size(), 9u);
    std::string joined;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].text.size(), i < 8 ? 256u : 192u) << i;
        // Sends are stamped from the stepped clock. Piece i at i × 100 ms means the first piece
        // goes without a wait and each later one follows a 100 ms wait.
        EXPECT_EQ(sent[i].atMs, static_cast<long>(i) * 100) << "piece " << i;
        joined += sent[i].text;
    }
    EXPECT_EQ(joined, SenderPattern(2240));
    m_output.Read([](RecordingLegacyOutput& o) {
        EXPECT_EQ(o.shown.size(), 9u) << "each piece is shown";
        // The button label changes to "Stop" while the file runs and back to "Send" when it ends.
        EXPECT_EQ(o.labels, (std::vector<std::string>{"Stop", "Send"}));
    });
}

TEST_F(LegacySenderTest, ReportsFileAndTextProblemsInMessages)
{
    struct Case {
        bool sendFile;
        std::string path;
        std::string text;
        std::string message;
    };
    // A directory path exists but cannot be opened as a file, so it gets the same message as a
    // missing file. WriteFile(0) gives an empty file.
    const Case cases[] = {
        {true, "", "", "Invalid File Path!!!"},
        {true, m_folder.File("missing.txt"), "", "Unable to open specified file!!!"},
        {true, m_folder.Path().string(), "", "Unable to open specified file!!!"},
        {true, WriteFile(0), "", "No data is there in the specified file!!!"},
        {false, "", "", "Please enter the text to send!!!"},
    };
    m_link.server = true;
    for (const Case& c : cases) {
        RecordingLegacyOutput output;
        CLegacySender sender(m_link, output, m_clock);
        // Server repeat is switched on first, so the test can see which problems clear it.
        sender.SetServerRepeat(true);
        sender.Inputs().Update([&](LegacySendInputs& in) {
            in.sendFile = c.sendFile;
            in.sendFilePath = c.path;
            in.text = c.text;
        });
        sender.SendNow("");
        EXPECT_EQ(output.messages, std::vector<std::string>{c.message}) << c.path;
        // An empty typed text also ends the server's repeat.
        EXPECT_EQ(sender.ServerRepeat(), c.sendFile);
        EXPECT_EQ(output.serverRepeatUnchecked, c.sendFile ? 0 : 1);
    }
    // The link is shared by all the cases, so a count of zero shows that none of the refused sends
    // reached it.
    EXPECT_EQ(m_link.Count(), 0u);

    // No SetLogLines call has been made, so log mode has nothing loaded.
    SetInputs([](LegacySendInputs& in) { in.mode = VIEW_MODE_LOG; });
    m_sender.SendNow("");
    EXPECT_EQ(m_output.messages, std::vector<std::string>{"Please load an NMEA Log file first!"});
}

TEST_F(LegacySenderTest, SendsTheCheckedSentencesOfTheBuilderAndTheSet)
{
    m_link.server = true;
    m_link.client = true;
    SetInputs([](LegacySendInputs& in) {
        in.mode = VIEW_MODE_BUILDER;
        in.builderTexts = {"$GGA\r\n", "$GLL\r\n", "$RMC\r\n", "$WPL\r\n"};
        // Only the first and third sentences are checked. They are expected in order, each sent to
        // 'C' and then to 'S'.
        in.builderChecks = {true, false, true, false};
    });
    m_sender.SendNow("");
    std::vector<std::string> texts;
    for (const auto& sent : m_link.Taken())
        texts.push_back(std::string(1, sent.where) + sent.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"C$GGA\r\n", "S$GGA\r\n", "C$RMC\r\n", "S$RMC\r\n"}));

    // Nothing fills the set: its slots are not ready, so nothing goes.
    SetInputs([](LegacySendInputs& in) {
        in.mode = VIEW_MODE_SENTENCES;
        // setChecks is a fixed-size array, so fill marks every slot as checked.
        in.setChecks.fill(true);
    });
    m_sender.SendNow("");
    SetInputs([](LegacySendInputs& in) {
        in.mode = VIEW_MODE_BUILDER;
        in.builderChecks.fill(false);
    });
    m_sender.SendNow("");
    // The count is still 4: neither the empty set nor the builder with no boxes checked adds a
    // send.
    EXPECT_EQ(m_link.Count(), 4u);
    m_output.Read([](RecordingLegacyOutput& o) {
        ASSERT_EQ(o.shown.size(), 4u);
        EXPECT_EQ(o.shown[0].target, 1);
        // The third and fourth shown entries are the two refusals, with the same kind but
        // different targets.
        EXPECT_EQ(o.shown[2].target, 0);
        EXPECT_EQ(o.shown[2].kind, 2);
        EXPECT_EQ(o.shown[2].text, "Please select any NMEA sentence to generate!!!");
        EXPECT_EQ(o.shown[3].target, 1);
        EXPECT_EQ(o.shown[3].kind, 2);
    });
}

TEST_F(LegacySenderTest, BridgesTextToTheOpenComPortOnly)
{
    m_link.server = true;
    // The server is running but the COM port is closed, so this text goes nowhere.
    m_sender.SendNow("$GPHDT,1*00\r\n");
    m_link.com = true;
    m_sender.SendNow("$GPHDT,2*00\r\n");
    const auto sent = m_link.Taken();
    ASSERT_EQ(sent.size(), 1u);
    // Bridged text goes only to the 'P' target, never to the server side.
    EXPECT_EQ(sent[0].where, 'P');
    EXPECT_EQ(sent[0].text, "$GPHDT,2*00\r\n");
}

TEST_F(LegacySenderTest, RepeatsAtTheIntervalUntilTheBoxIsUnchecked)
{
    m_link.server = true;
    SetInputs([](LegacySendInputs& in) {
        in.text = "x";
        in.comRepeatInterval = 500;
        in.serverRepeatInterval = 700;
    });
    // The boxes are set before the threads start, since each thread keeps running only while its
    // box stays checked.
    m_sender.SetComRepeat(true);
    m_sender.SetServerRepeat(true);
    ASSERT_TRUE(m_sender.StartRepeatSend());
    ASSERT_TRUE(m_sender.StartServerRepeatSend());
    ASSERT_TRUE(WaitUntil([&] { return m_link.Count() >= 10; }));
    m_sender.SetComRepeat(false);
    m_sender.SetServerRepeat(false);
    ASSERT_TRUE(WaitUntil([&] { return !m_sender.AnyThreadRunning(); }));
    const std::size_t sent = m_link.Count();
    // Every wait asked of the clock must be one of the two repeat intervals.
    for (int sleep : m_clock.Sleeps())
        EXPECT_TRUE(sleep == 500 || sleep == 700) << sleep;
    EXPECT_EQ(m_link.Count(), sent) << "nothing is sent once both boxes are unchecked";

    // A repeated file waits for the run before it to end.
    m_sender.SetComRepeat(true);
    SetInputs([&](LegacySendInputs& in) {
        in.sendFile = true;
        // WriteFile reuses the same path. 2300 bytes is over the limit, so the file goes in nine
        // pieces: 8 × 256 + 252.
        in.sendFilePath = WriteFile(2300);
    });
    m_sender.SendNow("");
    ASSERT_TRUE(m_sender.StartRepeatSend());
    // Thirty more sends means the 9-piece file has been sent at least four times, one run after
    // another.
    ASSERT_TRUE(WaitUntil([&] { return m_link.Count() >= sent + 30; }));
    m_sender.SetComRepeat(false);
    // Both the repeat box and the running file are stopped before the test waits for every thread
    // to end.
    m_sender.StopFileSending();
    ASSERT_TRUE(WaitUntil([&] { return !m_sender.AnyThreadRunning(); }));
}

TEST(LegacySenderStop, EndsEveryRunningThreadAtOnce)
{
    // Real waits: a long file at 100 ms a piece, a log with long pauses and
    // both repeat threads; stopping must not wait for any of them.
    TempDir folder;
    const std::string path = folder.File("long.txt");
    // 100000 bytes at 100 ms a piece is 391 pieces, about 39 seconds, and every other interval is
    // 60 seconds. Only an immediate stop lets the test finish quickly.
    std::ofstream(path, std::ios::binary) << std::string(100000, 'q');
    SteppedLegacyClock stamps;
    RecordingLegacyLink link(stamps);
    link.server = true;
    RecordingLegacyOutput output;
    // The sender uses the real clock. The link is given its own stepped clock only to stamp what
    // it records.
    auto sender = std::make_unique<CLegacySender>(link, output, SystemLegacySendClock());
    sender->Inputs().Update([&](LegacySendInputs& in) {
        in.sendFile = true;
        in.sendFilePath = path;
        in.comRepeatInterval = 60000;
        in.serverRepeatInterval = 60000;
        in.logInterval = 60000;
    });
    sender->SendNow("");
    sender->SetLogLines({"a", "b"}, {});
    sender->Inputs().Update([](LegacySendInputs& in) { in.mode = VIEW_MODE_LOG; });
    sender->SendNow("");
    sender->SetComRepeat(true);
    sender->SetServerRepeat(true);
    ASSERT_TRUE(sender->StartRepeatSend());
    ASSERT_TRUE(sender->StartServerRepeatSend());
    // Waiting for two sends makes sure the threads are really running before the stop.
    ASSERT_TRUE(WaitUntil([&] { return link.Count() >= 2; }));
    EXPECT_TRUE(sender->AnyThreadRunning());

    sender->StopAll();
    // This is checked straight after StopAll returns, with no wait.
    EXPECT_FALSE(sender->AnyThreadRunning());
    const std::size_t sent = link.Count();
    sender->SendNow(""); // nothing starts after the stop
    EXPECT_FALSE(sender->AnyThreadRunning());
    sender.reset();
    // Destroying the sender must not let any thread that was stopped send again.
    EXPECT_LE(link.Count(), sent + 0u);
}

TEST(LegacySenderLoopback, A2241CharacterTextArrivesWholeAtAServerClient)
{
    LegacyQueueSink sink;
    CLegacyLinks links(sink);
    // OnFreePort tries ports until the lambda succeeds, and returns 0 if none does.
    const std::uint16_t port = loopback::OnFreePort([&](std::uint16_t p) {
        return links.FindFreeServerSocket() && links.StartListening(loopback::PortText(p));
    });
    ASSERT_NE(port, 0);
    loopback::Peer client = loopback::Peer::Tcp(port);
    ASSERT_TRUE(client.IsOpen());
    // The test pumps link events until the server reports the accepted client, so the send below
    // has someone to reach.
    ASSERT_TRUE(sink.PumpUntil(links, CLegacyLinks::EventOutcome::ListeningOnNext));

    RecordingLegacyOutput output;
    CLegacySender sender(links, output, SystemLegacySendClock());
    const std::string text = SenderPattern(2241);
    sender.Inputs().Update([&](LegacySendInputs& in) { in.text = text; });
    sender.SendNow("");
    // Over the TCP stream, the 256-character pieces of the 2241-character text join back into the
    // text in order.
    EXPECT_EQ(client.ReceiveBytes(text.size()), text);
}
