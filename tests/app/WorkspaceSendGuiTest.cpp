// The send-text panel of a workspace on a real display, sending to real
// connections: a TCP client to a server on 127.0.0.1, a UDP client to a
// peer on 127.0.0.1 (one datagram per text shows the pieces), and a COM
// port on a pseudo-terminal.

#include <filesystem>
#include <thread>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/modalhook.h>

#include "TextSearch.h"
#include "WaitUntil.h"
#include "WorkspaceGuiFixture.h"

using namespace workspace_test;

TEST_F(WorkspaceGui, TypedTextWithCrReachesTheServerThePageAndTheRawLog)
{
    TcpClient();
    LogsOn();
    CSendTextPanel& panel = OpenSendPanel();

    panel.m_oTextCrCtrl->SetValue("abc");
    ASSERT_TRUE(Send());
    // ServerBytes(4) waits for the three typed bytes plus the CR that this mode appends, so "abc"
    // reaches the server as "abc\r".
    EXPECT_EQ(ServerBytes(4), "abc\r");
    EXPECT_EQ(SendLabel(), "Send");
    EXPECT_NE(Page().find("abc"), std::string::npos);
    EXPECT_EQ(ReadFile("raw.txt"), "abc\r");
    // "abc" is no NMEA sentence, so the parsed log holds only the error line, and the combined log
    // holds the raw bytes followed by that same line.
    EXPECT_EQ(ReadFile("parsed.txt"), "Error: Could not parse NMEA sentence.\r\n");
    EXPECT_EQ(ReadFile("combined.txt"), "abc\rError: Could not parse NMEA sentence.\r\n");

    // Without CR the text goes as it is; any character goes as UTF-8.
    Click(panel.m_oTextRadio);
    // "é" is the two UTF-8 bytes C3 A9, so "déf" is four bytes and the server total grows from 4
    // to 8, with no CR added in this mode.
    panel.m_oTextCtrl->SetValue(wxString::FromUTF8("d\xc3\xa9" "f"));
    ASSERT_TRUE(Send());
    EXPECT_EQ(ServerBytes(8), "abc\rd\xc3\xa9" "f");
    // Neither send may have raised a message box.
    EXPECT_TRUE(Dialogs().Records().empty());
}

TEST_F(WorkspaceGui, LoopRepeatsAtItsIntervalUntilStop)
{
    ComPort();
    CSendTextPanel& panel = OpenSendPanel();
    panel.m_oTextCrCtrl->SetValue("ping");
    // With "Loop" checked and an interval of 100, one press keeps sending until the button, now
    // labelled "Stop", is pressed again.
    Click(panel.m_oLoopCheck, true);
    Choose(panel.m_oIntervalChoice, "100");

    ASSERT_TRUE(Send());
    EXPECT_EQ(SendLabel(), "Stop");
    EXPECT_FALSE(panel.IsTextIdle());
    std::string received;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] {
        received += m_pty->ReadNow();
        // Reads are gathered across pump rounds because a text can arrive split over several
        // reads.
        return CountOccurrences(received, "ping\r") >= 5;
    }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 380ms) << "four pauses of 100 ms at least";
    // This only checks that no character outside "ping\r" arrived, not the order of the
    // characters.
    EXPECT_EQ(received.find_first_not_of("ping\r"), std::string::npos);

    ASSERT_TRUE(Send());
    EXPECT_EQ(SendLabel(), "Send");
    EXPECT_TRUE(panel.IsTextIdle());
    EXPECT_TRUE(panel.AreThreadsFinished());
    // Every text the loop sent reaches the line; once it has, nothing more.
    const std::size_t sent = CountOccurrences(Page(), "ping");
    EXPECT_TRUE(PumpUntil([&] {
        received += m_pty->ReadNow();
        return CountOccurrences(received, "ping\r") >= sent;
    }));
    EXPECT_EQ(CountOccurrences(received, "ping\r"), sent);
    // Three intervals with nothing new show that the loop really ended at Stop.
    PumpFor(300ms);
    EXPECT_EQ(m_pty->ReadNow(), "") << "nothing after Stop";

    // Unchecking "Loop" stops a running loop too.
    ASSERT_TRUE(Send());
    EXPECT_EQ(SendLabel(), "Stop");
    // Unchecking while running ends the loop without a press: the label returns at once and the
    // threads have finished.
    Click(panel.m_oLoopCheck, false);
    EXPECT_EQ(SendLabel(), "Send");
    EXPECT_TRUE(panel.AreThreadsFinished());
}

TEST_F(WorkspaceGui, LoopWithoutPauseKeepsTheWindowResponsive)
{
    TcpClient();
    CSendTextPanel& panel = OpenSendPanel();
    panel.m_oTextCrCtrl->SetValue("x");
    Click(panel.m_oLoopCheck, true);
    // An interval of 0 sends with no pause between texts.
    Choose(panel.m_oIntervalChoice, "0");
    ASSERT_TRUE(Send());

    // Other work of the GUI thread keeps getting its turn (a loop that
    // held the thread would never give it one).
    int turns = 0;
    // Each of five rounds queues a call on the GUI thread and gives it up to 2.5 s to run while
    // the loop keeps sending.
    for (int i = 0; i < 5; ++i) {
        bool ran = false;
        m_parent->CallAfter([&ran] { ran = true; });
        EXPECT_TRUE(PumpUntil([&] { return ran; }, 2500ms));
        turns += ran;
    }
    EXPECT_EQ(turns, 5);
    // At least 20 bytes, ten "x\r" texts, show that the loop kept sending while the GUI stayed
    // free.
    EXPECT_GE(ServerBytes(20).size(), 20u);
    ASSERT_TRUE(Send());
    EXPECT_EQ(SendLabel(), "Send");
}

TEST_F(WorkspaceGui, LargeFileGoesInPiecesAndSmallFileAsOneText)
{
    UdpClient();
    CSendTextPanel& panel = OpenSendPanel();
    Click(panel.m_oFileRadio);

    struct Case {
        std::size_t size;
        std::size_t pieces;
        std::size_t last;
    };
    // Files of 2240 bytes or more go in 256-byte pieces: 3000 = 11 × 256 + 184 gives 12 pieces,
    // 2240 = 8 × 256 + 192 gives 9, and 2239 goes as a single datagram.
    const Case cases[] = {
        {3000, 12, 184},
        {2240, 9, 192},
        {2239, 1, 2239},
    };
    for (const Case& c : cases) {
        const std::string bytes = Digits(c.size);
        WriteFile("file.txt", bytes);
        panel.m_oFilePathCtrl->SetValue("file.txt");
        // Datagrams() adds to m_datagrams, so it is emptied before each case.
        m_datagrams.clear();
        ASSERT_TRUE(Send());
        // A text sent in pieces is still going when Send returns, so the label reads "Stop"; a
        // single text is already done.
        EXPECT_EQ(SendLabel(), c.pieces > 1 ? "Stop" : "Send") << c.size;
        const std::vector<std::string> got = Datagrams(c.pieces);
        ASSERT_TRUE(PumpUntil([&] { return SendLabel() == "Send" && panel.IsFileIdle(); })) << c.size;
        PumpFor(50ms);
        // After the panel is idle and another 50 ms have passed, the count must still match: no
        // extra datagram came after the last piece.
        ASSERT_EQ(Datagrams(c.pieces).size(), c.pieces) << c.size;
        for (std::size_t i = 0; i + 1 < got.size(); ++i)
            EXPECT_EQ(got[i].size(), 256u) << c.size;
        EXPECT_EQ(got.back().size(), c.last) << c.size;
        std::string joined;
        for (const std::string& piece : got)
            joined += piece;
        EXPECT_EQ(joined, bytes) << c.size;
    }
    EXPECT_TRUE(Dialogs().Records().empty());
    EXPECT_TRUE(SaveScreenshot(m_parent, ScreenshotPath("workspace_file_page")));
}

TEST_F(WorkspaceGui, FileBytesArriveExactlyUpToTheFirstZero)
{
    TcpClient();
    CSendTextPanel& panel = OpenSendPanel();
    Click(panel.m_oFileRadio);
    std::string bytes;
    for (int i = 0; i < 200; ++i)
        bytes += static_cast<char>(0x80 + i % 0x7f);
    bytes += std::string("\0after", 6);
    WriteFile("latin.txt", bytes);
    panel.m_oFilePathCtrl->SetValue("latin.txt");
    ASSERT_TRUE(Send());
    EXPECT_EQ(ServerBytes(200), bytes.substr(0, 200));
    PumpFor(100ms);
    // The zero ends what is sent: "after" never reaches the server.
    EXPECT_EQ(m_server->Receive(0), "");
    // The page shows each of the 200 bytes as its ISO 8859-1 character.
    EXPECT_EQ(m_workspace->m_oOutputTextCtrl->GetValue(), wxString(bytes.data(), wxConvISO8859_1, 200))
        << "bytes that are not UTF-8 are shown one character each";
}

TEST_F(WorkspaceGui, SmallFileLoopStopsAtOnceWhateverThePath)
{
    TcpClient();
    CSendTextPanel& panel = OpenSendPanel();
    Click(panel.m_oFileRadio);
    WriteFile("small.txt", "$GPHDT,274.07,T*03\r\n");
    panel.m_oFilePathCtrl->SetValue("small.txt");
    Click(panel.m_oLoopCheck, true);
    Choose(panel.m_oIntervalChoice, "100");
    ASSERT_TRUE(Send());
    EXPECT_EQ(SendLabel(), "Stop");
    // Forty bytes are two copies of the 20-byte sentence, so at least two passes have run.
    ServerBytes(40);

    // The path emptied meanwhile: "Stop" still stops, without a box.
    panel.m_oFilePathCtrl->SetValue("");
    ASSERT_TRUE(Send());
    EXPECT_EQ(SendLabel(), "Send");
    EXPECT_TRUE(panel.IsTextIdle());
    EXPECT_TRUE(panel.AreThreadsFinished());
    EXPECT_TRUE(Dialogs().Records().empty());
    // The first 40 bytes are two whole sentences, so no pass sent a partial file.
    EXPECT_EQ(ServerBytes(40).substr(0, 40), "$GPHDT,274.07,T*03\r\n$GPHDT,274.07,T*03\r\n");
}

TEST_F(WorkspaceGui, BadInputGetsItsMessageAndSendsNothing)
{
    TcpClient();
    CSendTextPanel& panel = OpenSendPanel();
    WriteFile("empty.txt", "");
    std::filesystem::create_directory("folder");
    struct Case {
        SendTextMode mode;
        const char* path;
        const char* message;
    };
    // Each case must show exactly one "Error" box with its text, leave the label at "Send" and
    // leave both text and file sending idle; the text fields stay empty from the fresh panel.
    const Case cases[] = {
        {SEND_MODE_TEXT_CR, "", "Please enter text to send."},
        {SEND_MODE_TEXT, "", "Please enter text to send."},
        {SEND_MODE_FILE, "", "Invalid file path"},
        {SEND_MODE_FILE, "missing.txt", "Unable to open the file."},
        {SEND_MODE_FILE, "folder", "Unable to open the file."},
        {SEND_MODE_FILE, "empty.txt", "No data is there in the selected file."},
    };
    for (const Case& c : cases) {
        Dialogs().Reset();
        // SetMode switches the mode directly; the path is set in the text modes too, where it
        // plays no part.
        panel.SetMode(c.mode);
        panel.m_oFilePathCtrl->SetValue(c.path);
        ASSERT_TRUE(Send());
        ASSERT_EQ(Dialogs().Records().size(), 1u) << c.message;
        EXPECT_EQ(Dialogs().Records()[0].caption, "Error");
        EXPECT_EQ(Dialogs().Records()[0].text, c.message);
        EXPECT_EQ(SendLabel(), "Send");
        EXPECT_TRUE(panel.IsTextIdle() && panel.IsFileIdle());
    }
    // After all six cases, nothing may have reached the server or the page.
    PumpFor(100ms);
    EXPECT_EQ(m_server->Receive(0), "");
    EXPECT_EQ(Page(), "");

    // A large file in a loop that is gone before a later pass: one message,
    // and the button keeps "Stop" until it is pressed.
    WriteFile("large.txt", Digits(3000));
    panel.m_oFilePathCtrl->SetValue("large.txt");
    Click(panel.m_oLoopCheck, true);
    Choose(panel.m_oIntervalChoice, "1000");
    Dialogs().Reset();
    ASSERT_TRUE(Send());
    EXPECT_EQ(ServerBytes(3000).size(), 3000u);
    std::filesystem::remove("large.txt");
    // Five seconds leave room for the next pass after the 1000 ms interval.
    ASSERT_TRUE(PumpUntil([&] { return Dialogs().Records().size() == 1; }, 5 * 1000ms)) << "at the next pass";
    // A pass that finds the file gone gives a different message from the one for a missing file
    // before sending starts.
    EXPECT_EQ(Dialogs().Records()[0].text, "Unable to open selected file.");
    PumpFor(100ms);
    // The threads have finished, but the label stays "Stop" until the user presses it.
    EXPECT_EQ(SendLabel(), "Stop");
    EXPECT_TRUE(panel.AreThreadsFinished());
    ASSERT_TRUE(Send());
    EXPECT_EQ(SendLabel(), "Send");
    EXPECT_TRUE(panel.IsFileIdle());
}

TEST_F(WorkspaceGui, ClearEmptiesTheWholePageAndOnlyTheModesText)
{
    TcpClient();
    CSendTextPanel& panel = OpenSendPanel();
    m_workspace->ShowOutput("earlier lines\r\n", false);
    panel.m_oTextCrCtrl->SetValue("typed");
    // In the CR-text mode, Clear empties both the page and the typed text.
    ASSERT_TRUE(ClickButton(panel, ID_SENDTEXT_CLEAR_BUTTON));
    ASSERT_TRUE(PumpUntil([&] { return Page().empty(); }));
    EXPECT_EQ(panel.m_oTextCrCtrl->GetValue(), "");

    m_workspace->ShowOutput("more\r\n", false);
    Click(panel.m_oFileRadio);
    panel.m_oFilePathCtrl->SetValue("kept.txt");
    ASSERT_TRUE(ClickButton(panel, ID_SENDTEXT_CLEAR_BUTTON));
    ASSERT_TRUE(PumpUntil([&] { return Page().empty(); }));
    // In the file mode, Clear empties the page but leaves the path.
    EXPECT_EQ(panel.m_oFilePathCtrl->GetValue(), "kept.txt");
}

TEST_F(WorkspaceGui, RoutingDestinationsRefuseEverySendWithOneBoxAtATime)
{
    CConnection& connection = TcpClient();
    LogsOn();
    CSendTextPanel& panel = OpenSendPanel();
    connection.m_bForwardDestination = true;
    // The connection is a forwarding destination while forwarding is on, so every send from this
    // workspace is refused with a box.
    TheContext().Routing().Set(RoutingDirection::Forward, true);

    // While the first box is open, two more texts come (another sender).
    WhileDialogOpen others([this](wxDialog&) {
        for (const char* text : {"second\r", "third\r"}) {
            CTextCommandEvent event(ID_SEND_TEXT, text, -1);
            m_workspace->m_oSenderOpAreaScrolledWnd->GetEventHandler()->ProcessEvent(event);
        }
    });
    panel.m_oTextCrCtrl->SetValue("first");
    ASSERT_TRUE(Send());
    // Three line ends on the page show that all three texts were shown, whichever line ending the
    // page uses.
    ASSERT_TRUE(PumpUntil([&] { return CountOccurrences(Page(), "\r") == 3 || CountOccurrences(Page(), "\n") == 3; }));
    const std::string forwarding = "Error: Data forward is ON for this connection. Please deselect this connection in "
                                   "Data Forward Settings or Stop Data Forward and Retry.";
    ASSERT_EQ(Dialogs().Records().size(), 1u);
    EXPECT_EQ(Dialogs().Records()[0].text, forwarding);
    EXPECT_EQ(ReadFile("raw.txt"), "first\rsecond\rthird\r") << "refused texts are still shown and logged";

    // Each text of a running loop is refused with its own box, one after
    // the other, never stacked.
    Dialogs().Reset();
    Click(panel.m_oLoopCheck, true);
    Choose(panel.m_oIntervalChoice, "0");
    ASSERT_TRUE(Send());
    // At interval 0 the loop produces one refusal after another; three boxes recorded one at a
    // time show that they came in turn.
    ASSERT_TRUE(PumpUntil([&] { return Dialogs().Records().size() >= 3; }));
    ASSERT_TRUE(Send());
    EXPECT_EQ(SendLabel(), "Send");
    for (const DialogRecord& box : Dialogs().Records())
        EXPECT_EQ(box.text, forwarding);

    // The multiplexer refuses its destinations the same way.
    TheContext().Routing().Set(RoutingDirection::Forward, false);
    connection.m_bMuxDestination = true;
    TheContext().Routing().Set(RoutingDirection::Multiplex, true);
    Dialogs().Reset();
    Click(panel.m_oLoopCheck, false);
    ASSERT_TRUE(Send());
    ASSERT_TRUE(PumpUntil([&] { return Dialogs().Records().size() == 1; }));
    EXPECT_EQ(Dialogs().Records()[0].text,
              "Error: Data Multiplexing is ON for this connection. Please deselect this connection in Data "
              "Multiplexer Settings or Stop Data Multiplexing and Retry.");
    PumpFor(100ms);
    // In no case did a refused text reach the server.
    EXPECT_EQ(m_server->Receive(0), "");
}

TEST_F(WorkspaceGui, TypedTextGoesWhereTheCheckBoxesSay)
{
    CConnection& connection = TcpClient();
    CSendTextPanel& panel = OpenSendPanel();
    panel.m_oTextCrCtrl->SetValue("abc");

    // A multiplexer source hands what it sent to the main window too.
    connection.m_bMuxSource = true;
    // A multiplexer source still sends to its own server and also posts the bytes to the main
    // window with value -1.
    TheContext().Routing().Set(RoutingDirection::Multiplex, true);
    ASSERT_TRUE(Send());
    EXPECT_EQ(ServerBytes(4), "abc\r");
    ASSERT_TRUE(PumpUntil([&] { return !Posted(ID_MULTIPLEX_DATA).empty(); }));
    EXPECT_EQ(Posted(ID_MULTIPLEX_DATA).front().bytes, "abc\r");
    EXPECT_EQ(Posted(ID_MULTIPLEX_DATA).front().value, -1);

    // "Send to all connections": handed to the main window, not sent here.
    Click(m_workspace->m_oSendToAllCheck, true);
    // With "Send to all connections" checked, the text is posted with ID_WORKSPACE_WINDOW as its
    // value and is not written to this socket.
    ASSERT_TRUE(Send());
    ASSERT_TRUE(PumpUntil([&] { return !Posted(ID_SEND_TO_ALL_CONNECTIONS).empty(); }));
    EXPECT_EQ(Posted(ID_SEND_TO_ALL_CONNECTIONS).front().bytes, "abc\r");
    EXPECT_EQ(Posted(ID_SEND_TO_ALL_CONNECTIONS).front().value, ID_WORKSPACE_WINDOW);

    // Both off: shown only. Not connected: shown only, silently.
    Click(m_workspace->m_oSendToAllCheck, false);
    ASSERT_TRUE(Send());
    Click(m_workspace->m_oSendToThisCheck, true);
    connection.m_bConnected = false;
    ASSERT_TRUE(Send());
    // Four sends were made, and the page shows each one, whether or not it went anywhere.
    ASSERT_TRUE(PumpUntil([&] { return CountOccurrences(Page(), "abc") == 4; }));
    PumpFor(100ms);
    EXPECT_EQ(m_server->Receive(0), "");
    EXPECT_EQ(Posted(ID_SEND_TO_ALL_CONNECTIONS).size(), 1u);
    EXPECT_EQ(Posted(ID_MULTIPLEX_DATA).size(), 1u);
    // The one box came from checking a box, not from sending while disconnected.
    ASSERT_EQ(Dialogs().Records().size(), 1u) << "only the warning of the check box";
    EXPECT_EQ(Dialogs().Records()[0].caption, "Important Warning");
}

TEST_F(WorkspaceGui, BrowseAsksForTheFileToSend)
{
    TcpClient();
    CSendTextPanel& panel = OpenSendPanel();
    Click(panel.m_oFileRadio);
    panel.m_oFilePathCtrl->SetValue("chosen.txt");
    wxFileDialog* asked = nullptr;
    wxString title, directory, wildcard;
    long style = 0;
    WhileDialogOpen look([&](wxDialog& dialog) {
        // The hook sees every dialog that opens; only a file dialog is inspected.
        asked = dynamic_cast<wxFileDialog*>(&dialog);
        if (!asked)
            return;
        title = asked->GetMessage();
        directory = asked->GetDirectory();
        wildcard = asked->GetWildcard();
        style = asked->GetWindowStyle();
    });
    // The queued Cancel answers the file dialog, so the chosen path must not change.
    Dialogs().QueueAnswer(wxID_CANCEL);
    ASSERT_TRUE(ClickButton(panel, ID_SENDTEXT_BROWSE_BUTTON));
    ASSERT_NE(asked, nullptr);
    ASSERT_EQ(Dialogs().Records().size(), 1u);
    EXPECT_EQ(Dialogs().Records()[0].className, "wxFileDialog");
    EXPECT_EQ(Dialogs().Records()[0].answer, wxID_CANCEL);
    EXPECT_EQ(title, "Choose the file to send");
    EXPECT_EQ(directory, ".");
    EXPECT_EQ(wildcard, "*.txt");
    EXPECT_TRUE(style & wxFD_OPEN);
    EXPECT_TRUE(style & wxFD_FILE_MUST_EXIST);
    EXPECT_EQ(panel.m_oFilePathCtrl->GetValue(), "chosen.txt") << "a cancelled choice changes nothing";
}
