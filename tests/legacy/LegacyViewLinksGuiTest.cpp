// The legacy view's handlers on a real display: its server fed by its Send
// button, its COM port assembling pieces from a pseudo-terminal, its
// messages, closing it while its threads run, and a flooding peer while the
// window is busy. The tests give the view the controls these handlers use.
#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "CommandIds.h"
#include "GPSSimView.h"
#include "GuiTestHarness.h"
#include "LegacyFlood.h"
#include "LegacyViewHost.h"
#include "LoopbackSockets.h"
#include "NmeaText.h"
#include "ProgramLookups.h"
#include "PseudoTerminal.h"
#include "ThreadCount.h"
#include "WaitUntil.h"

using namespace std::chrono_literals;

namespace {

// Checks or unchecks a box as a click does.
void ClickViewBox(CGPSSimView& view, wxCheckBox* box, bool checked)
{
    box->SetValue(checked);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(checked);
    view.GetEventHandler()->ProcessEvent(event);
}

// The view with both links enabled, server mode chosen, COM5 and a repeat
// interval of 100 ms selected, as a user would set them.
CGPSSimView* MakeLinkedView(LegacyViewHost& host)
{
    CGPSSimView* view = host.CreateView();
    EXPECT_NE(view, nullptr);
    ClickViewBox(*view, view->m_oTcpIpCheck, true);
    ClickViewBox(*view, view->m_oComCheck, true);
    view->m_oServerRadio->SetValue(true);
    wxCommandEvent server(wxEVT_RADIOBUTTON, ID_VIEW_SERVER_RADIO);
    view->GetEventHandler()->ProcessEvent(server);
    EXPECT_EQ(view->m_oLinkButton->GetLabel(), "Start Server");
    EXPECT_TRUE(view->m_oComPortChoice->SetStringSelection("COM5"));
    EXPECT_TRUE(view->m_oComRepeatInterval->SetStringSelection("100"));
    return view;
}

// The linked view in client mode, its server IP 127.0.0.1.
CGPSSimView* MakeClientView(LegacyViewHost& host)
{
    CGPSSimView* view = MakeLinkedView(host);
    view->m_oClientRadio->SetValue(true);
    wxCommandEvent client(wxEVT_RADIOBUTTON, ID_VIEW_CLIENT_RADIO);
    view->GetEventHandler()->ProcessEvent(client);
    view->m_oServerIpText->ChangeValue("127.0.0.1");
    return view;
}

// Starts the view's server on a free port through its link button.
std::uint16_t StartViewServer(CGPSSimView& view)
{
    return loopback::OnFreePort([&](std::uint16_t port) {
        view.m_oPortText->ChangeValue(loopback::PortText(port));
        ClickButton(view, ID_VIEW_LINK_BUTTON);
        return view.m_bServerStarted;
    });
}

} // namespace

TEST(LegacyViewLinks, SendsTypedTextToAServerClientAndTheSecondClientIsAcceptedToo)
{
    LegacyViewHost host;
    CGPSSimView* view = MakeLinkedView(host);
    const std::uint16_t port = StartViewServer(*view);
    ASSERT_NE(port, 0);
    EXPECT_EQ(view->m_oLinkButton->GetLabel(), "Stop Server");
    EXPECT_FALSE(view->m_oClientRadio->IsEnabled());
    EXPECT_NE(view->m_oTextMainView->GetValue().Find("is started on port " + loopback::PortText(port)), wxNOT_FOUND);

    loopback::Peer first = loopback::Peer::Tcp(port);
    ASSERT_TRUE(first.IsOpen());
    ASSERT_TRUE(PumpUntil([&] { return view->m_pLinks->ListenSlot() == 1; }));
    loopback::Peer second = loopback::Peer::Tcp(port);
    ASSERT_TRUE(PumpUntil([&] { return view->m_pLinks->ListenSlot() == 2; }));

    std::string text;
    for (int i = 0; i < 2241; ++i)
        text += static_cast<char>('a' + i % 26);
    view->m_oTextToSend->SetValue(text);
    ClickButton(*view, ID_VIEW_SEND);
    EXPECT_EQ(first.ReceiveBytes(text.size()), text);
    EXPECT_EQ(second.ReceiveBytes(text.size()), text);
    EXPECT_EQ(view->m_oTextSentView->GetValue(), "") << "a long text is not shown";
    EXPECT_EQ(view->m_oSendButton->GetLabel(), "Send");

    // Text a client sends that is not a sentence is shown in green.
    ASSERT_TRUE(first.Send("hello"));
    ASSERT_TRUE(PumpUntil([&] { return view->m_oReceiveView->GetValue().EndsWith("hello"); }))
        << Utf8(view->m_oReceiveView->GetValue());

    ClickButton(*view, ID_VIEW_LINK_BUTTON);
    EXPECT_FALSE(view->m_bServerStarted);
    EXPECT_EQ(view->m_oLinkButton->GetLabel(), "Start Server");
    EXPECT_TRUE(view->m_oClientRadio->IsEnabled());
    view->Destroy();
}

TEST(LegacyViewLinks, AServerThatCannotHaveItsPortSaysWhyAndStaysStopped)
{
    // Another program listens on the port at 127.0.0.1.
    loopback::Peer other = loopback::Peer::Listen();
    const std::string port = loopback::PortText(other.LocalPort());
    LegacyViewHost host;
    CGPSSimView* view = MakeLinkedView(host);
    view->m_oPortText->ChangeValue(port);
    ClickButton(*view, ID_VIEW_LINK_BUTTON);

    EXPECT_FALSE(view->m_bServerStarted);
    EXPECT_EQ(view->m_oLinkButton->GetLabel(), "Start Server");
    EXPECT_TRUE(view->m_oClientRadio->IsEnabled());
    const wxString shown = view->m_oTextMainView->GetValue();
    EXPECT_NE(shown.Find("TCP/IP Simulation Server: "), wxNOT_FOUND) << Utf8(shown);
    EXPECT_NE(shown.Find(" could not be started on port " + port + ": Address already in use."), wxNOT_FOUND)
        << Utf8(shown);
    EXPECT_EQ(shown.Find("is started"), wxNOT_FOUND);
    view->Destroy();
}

TEST(LegacyViewLinks, AssemblesComPiecesFromAPseudoTerminalIntoOneParsedSentence)
{
    PseudoTerminal line;
    ASSERT_TRUE(line.IsOpen());
    ASSERT_TRUE(line.LinkAs("COM5"));
    LegacyViewHost host;
    CGPSSimView* view = MakeLinkedView(host);
    ClickButton(*view, ID_VIEW_COM_CONNECT);
    ASSERT_TRUE(view->m_bComConnected);
    EXPECT_EQ(view->m_oComConnectButton->GetLabel(), "Disconnect");

    const std::string gga = WithChecksum("$GPGGA,101530.00,5130.1234,N,00007.5678,W,1,08,0.9,35.0,M,47.0,M,,");
    for (const std::string& piece : {std::string("noise"), gga.substr(0, 25), gga.substr(25, 25), gga.substr(50)}) {
        ASSERT_TRUE(line.Write(piece));
        PumpFor(20ms);
    }
    ASSERT_TRUE(PumpUntil([&] { return view->m_oTextMainView->GetValue().Find("based upon a GPS fix") != wxNOT_FOUND; }))
        << Utf8(view->m_oTextMainView->GetValue());
    const wxString main = view->m_oTextMainView->GetValue();
    EXPECT_NE(main.Find(gga.substr(0, gga.size() - 2)), wxNOT_FOUND) << Utf8(main);
    EXPECT_EQ(main.Find("Could not parse"), wxNOT_FOUND) << Utf8(main);
    EXPECT_EQ(view->m_oReceiveView->GetValue().Left(5), "noise") << "text before the sentence is shown alone";

    // The TCP/IP-to-COM bridge queues received text to the port.
    view->m_oTcpToComCheck->SetValue(true);
    wxCommandEvent received(wxEVT_MENU, ID_VIEW_TCP_DATA);
    received.SetString("bridged\r\n");
    view->GetEventHandler()->ProcessEvent(received);
    EXPECT_EQ(line.Read(9), "bridged\r\n");

    ClickButton(*view, ID_VIEW_COM_CONNECT);
    EXPECT_FALSE(view->m_bComConnected);
    EXPECT_EQ(view->m_oComConnectButton->GetLabel(), "Connect");
    view->Destroy();
}

TEST(LegacyViewLinks, ExplainsWhatIsMissing)
{
    LegacyViewHost host;
    CGPSSimView* view = MakeLinkedView(host);
    ClickButton(*view, ID_VIEW_SEND);
    view->m_oComPortChoice->SetString(view->m_oComPortChoice->GetSelection(), "COM77");
    ClickButton(*view, ID_VIEW_COM_CONNECT);
    view->m_oComToTcpCheck->SetValue(true);
    wxCommandEvent checked(wxEVT_CHECKBOX, ID_VIEW_COM_TO_TCP);
    checked.SetEventObject(view->m_oComToTcpCheck);
    view->GetEventHandler()->ProcessEvent(checked);
    view->m_oClientRadio->SetValue(true);
    view->m_oPortText->ChangeValue("");
    ClickButton(*view, ID_VIEW_LINK_BUTTON);

    const auto boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, "Please establish TCP IP Connection or COM Connection or Start TCP IP Server!!!");
    EXPECT_EQ(boxes[0].caption, "Message");
    EXPECT_EQ(boxes[1].text, "Error: Port not found!");
    EXPECT_EQ(boxes[2].text, "Error : To make COM Port To TCP IP Bridge, COM Port should be in connected state!");
    EXPECT_EQ(boxes[3].text, "Please Enter Port Number!");
    EXPECT_FALSE(view->m_oComToTcpCheck->GetValue());
    EXPECT_FALSE(view->m_bComConnected);
    EXPECT_EQ(view->m_oComConnectButton->GetLabel(), "Connect");
    view->Destroy();
}

// Either bridge checked while the COM port is closed says why and unchecks
// itself; with the port open both stay checked, and the COM-to-TCP/IP
// bridge passes what the port receives, loose text and assembled sentences
// alike, to the server's client.
TEST(LegacyViewLinks, TheBridgesNeedTheOpenComPortAndTheComBridgeFeedsTheServersClient)
{
    PseudoTerminal line;
    ASSERT_TRUE(line.IsOpen());
    ASSERT_TRUE(line.LinkAs("COM5"));
    LegacyViewHost host;
    CGPSSimView* view = MakeLinkedView(host);
    struct Bridge {
        wxCheckBox* box;
        const char* refusal;
    };
    const Bridge bridges[] = {
        {view->m_oComToTcpCheck, "Error : To make COM Port To TCP IP Bridge, COM Port should be in connected state!"},
        {view->m_oTcpToComCheck, "Error : To make TCP IP To COM Port Bridge, COM Port should be in connected state!"},
    };
    for (const Bridge& bridge : bridges) {
        ClickViewBox(*view, bridge.box, true);
        EXPECT_FALSE(bridge.box->GetValue()) << bridge.refusal;
        const auto boxes = MessageBoxesShown();
        ASSERT_EQ(boxes.size(), 1u) << bridge.refusal;
        EXPECT_EQ(boxes[0].text, bridge.refusal);
        Dialogs().Reset();
    }

    ClickButton(*view, ID_VIEW_COM_CONNECT);
    ASSERT_TRUE(view->m_bComConnected);
    for (const Bridge& bridge : bridges) {
        ClickViewBox(*view, bridge.box, true);
        EXPECT_TRUE(bridge.box->GetValue()) << bridge.refusal;
    }
    EXPECT_TRUE(MessageBoxesShown().empty());
    // Only the way from the port to the link is under test here.
    ClickViewBox(*view, view->m_oTcpToComCheck, false);

    const std::uint16_t port = StartViewServer(*view);
    ASSERT_NE(port, 0);
    loopback::Peer client = loopback::Peer::Tcp(port);
    ASSERT_TRUE(client.IsOpen());
    ASSERT_TRUE(PumpUntil([&] { return view->m_pLinks->ClientCount() == 1; }));

    const std::string gga = WithChecksum("$GPGGA,101530.00,5130.1234,N,00007.5678,W,1,08,0.9,35.0,M,47.0,M,,");
    const std::string data = "noise" + gga + "\r\n" + "tail";
    ASSERT_TRUE(line.Write(data));
    std::string received;
    ASSERT_TRUE(PumpUntil([&] {
        received += client.Receive(0);
        return received.size() >= data.size();
    })) << received;
    EXPECT_EQ(received, data) << "loose text, the sentence and the text after it, in order";
    view->Destroy();
}

// The client link connects on a worker: the view keeps answering while a
// server that never answers is tried, with its link button waiting, and
// shows the outcome then; a listening server is connected; closing the view
// while a connect waits calls it off at once.
TEST(LegacyViewLinks, TheClientLinkConnectsWithoutHoldingTheView)
{
    LegacyViewHost host;
    CGPSSimView* view = MakeClientView(host);
    const loopback::SilentPort silent;
    ASSERT_TRUE(silent.IsOpen());
    const std::string silentPort = loopback::PortText(silent.Port());

    view->m_oPortText->ChangeValue(silentPort);
    {
        AnswerWatch watch;
        ClickButton(*view, ID_VIEW_LINK_BUTTON);
        EXPECT_FALSE(view->m_oLinkButton->IsEnabled());
        EXPECT_FALSE(view->m_oServerRadio->IsEnabled());
        EXPECT_TRUE(wxIsBusy());
        ASSERT_TRUE(PumpUntil([&] { return view->m_oLinkButton->IsEnabled(); }, 15000ms));
        // A connect on the GUI thread would hold it for the connect's 5 s.
        EXPECT_LT(watch.LongestGap(), 2500ms) << "the view kept answering";
    }
    EXPECT_FALSE(wxIsBusy());
    EXPECT_NE(view->m_oTextMainView->GetValue().Find(
                  "Error: Could not connect to server. Please check the ip and server status!!!"),
              wxNOT_FOUND);
    EXPECT_FALSE(view->m_bClientConnected);
    EXPECT_EQ(view->m_oLinkButton->GetLabel(), "Connect");
    EXPECT_TRUE(view->m_oServerRadio->IsEnabled());

    loopback::Peer listener = loopback::Peer::Listen();
    const std::string port = loopback::PortText(listener.LocalPort());
    view->m_oPortText->ChangeValue(port);
    ClickButton(*view, ID_VIEW_LINK_BUTTON);
    ASSERT_TRUE(PumpUntil([&] { return view->m_bClientConnected; }));
    EXPECT_EQ(view->m_oLinkButton->GetLabel(), "Disconnect");
    EXPECT_FALSE(view->m_oServerRadio->IsEnabled());
    EXPECT_NE(view->m_oTextMainView->GetValue().Find("Connection established with server: 127.0.0.1 on port " + port),
              wxNOT_FOUND);
    loopback::Peer server = listener.Accept();
    ASSERT_TRUE(server.IsOpen());
    ASSERT_TRUE(server.Send("$GPHDT,1*00\r\n"));
    EXPECT_TRUE(PumpUntil([&] { return view->m_oTextMainView->GetValue().Find("$GPHDT,1*00") != wxNOT_FOUND; }));
    ClickButton(*view, ID_VIEW_LINK_BUTTON);
    EXPECT_FALSE(view->m_bClientConnected);

    view->m_oPortText->ChangeValue(silentPort);
    ClickButton(*view, ID_VIEW_LINK_BUTTON);
    const auto closing = std::chrono::steady_clock::now();
    view->Close(true);
    PumpFor(50ms);
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 2500ms) << "closing waits for no time-out";
    EXPECT_FALSE(wxIsBusy());
}

// A client link to a server whose name is not found says so after the
// link's own error (before: the bare error, the connect having met the
// broadcast address that a failed lookup gave), and stays disconnected. The
// program's lookups answer as the test says: no name reaches a name server.
TEST(LegacyViewLinks, AServerWhoseNameIsNotFoundIsSaidToBe)
{
    const ScopedProgramLookUp unknown(UnknownNames());
    LegacyViewHost host;
    CGPSSimView* view = MakeClientView(host);
    view->m_oServerIpText->ChangeValue("gps.unknown.test");
    view->m_oPortText->ChangeValue("2947");
    ClickButton(*view, ID_VIEW_LINK_BUTTON);
    ASSERT_TRUE(PumpUntil([&] { return view->m_oLinkButton->IsEnabled(); }, 15000ms));
    EXPECT_NE(view->m_oTextMainView->GetValue().Find(
                  "Error: Could not connect to server. Please check the ip and server status!!! The host name "
                  "\"gps.unknown.test\" was not found.\n"),
              wxNOT_FOUND)
        << view->m_oTextMainView->GetValue();
    EXPECT_FALSE(view->m_bClientConnected);
    EXPECT_EQ(view->m_oLinkButton->GetLabel(), "Connect");
    view->Destroy();
}

// The TCP/IP box switched while a connect waits: the link button and the
// server radio stay disabled until its end and then show what the box says,
// not what they showed before the connect.
TEST(LegacyViewLinks, TheTcpIpBoxSwitchedWhileAConnectWaitsHoldsAtItsEnd)
{
    LegacyViewHost host;
    CGPSSimView* view = MakeClientView(host);
    const loopback::Peer refusing = loopback::Peer::RefusingPort();
    view->m_oPortText->ChangeValue(loopback::PortText(refusing.LocalPort()));

    struct Case {
        const char* what;
        std::vector<bool> boxMeanwhile;
        bool enabledAfter;
    };
    const Case cases[] = {
        {"switched off", {false}, false},
        {"switched off and on again", {false, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The connect's end is applied once the events are pumped: until
        // then it is under way, however soon the refusal comes.
        ClickButton(*view, ID_VIEW_LINK_BUTTON);
        ASSERT_TRUE(wxIsBusy());
        for (const bool checked : c.boxMeanwhile) {
            ClickViewBox(*view, view->m_oTcpIpCheck, checked);
            EXPECT_FALSE(view->m_oLinkButton->IsEnabled()) << "no second connect meanwhile";
            EXPECT_FALSE(view->m_oServerRadio->IsEnabled());
            EXPECT_EQ(view->m_oServerIpText->IsEnabled(), checked);
        }
        ASSERT_TRUE(PumpUntil([] { return !wxIsBusy(); }, 15000ms)) << "waited for the refused connect's end";
        EXPECT_FALSE(view->m_bClientConnected);
        EXPECT_EQ(view->m_oLinkButton->IsEnabled(), c.enabledAfter);
        EXPECT_EQ(view->m_oServerRadio->IsEnabled(), c.enabledAfter);
        ClickViewBox(*view, view->m_oTcpIpCheck, true);
    }
    view->Destroy();
}

TEST(LegacyViewLinks, ClosingWithRunningThreadsEndsThemAndTheLinks)
{
    LegacyViewHost host;
    const int threadsBefore = CountThreads();
    CGPSSimView* view = MakeLinkedView(host);
    const std::uint16_t port = StartViewServer(*view);
    ASSERT_NE(port, 0);
    loopback::Peer client = loopback::Peer::Tcp(port);
    ASSERT_TRUE(PumpUntil([&] { return view->m_pLinks->ListenSlot() == 1; }));

    view->m_oTextToSend->SetValue("again\r\n");
    view->m_oComRepeatCheck->SetValue(true);
    ClickButton(*view, ID_VIEW_SEND);
    EXPECT_EQ(view->m_oSendButton->GetLabel(), "Stop");
    // (A loaded machine may let more repeats arrive before the test reads.)
    EXPECT_EQ(client.ReceiveBytes(21).substr(0, 21), "again\r\nagain\r\nagain\r\n") << "the repeat thread sends";

    view->Close(true);
    PumpFor(50ms);
    bool closed = false;
    for (int i = 0; i < 1000 && !closed; ++i)
        client.Receive(5000, &closed);
    EXPECT_TRUE(closed) << "closing the view stops its server";
    EXPECT_EQ(ThreadCountSettledAt(threadsBefore), threadsBefore) << ProgramThreadNames();
}

// Unchecking the repeat box of a running repeat turns "Stop" back into
// "Send" and tells the send side; each box on its own.
TEST(LegacyViewLinks, UncheckingARunningRepeatTurnsStopBackIntoSend)
{
    LegacyViewHost host;
    CGPSSimView* view = MakeLinkedView(host);
    ASSERT_NE(StartViewServer(*view), 0);
    view->m_oTextToSend->SetValue("again\r\n");
    struct Repeat {
        wxCheckBox* box;
        std::function<bool()> running;
    };
    const Repeat repeats[] = {
        {view->m_oComRepeatCheck, [&] { return view->m_pSender->ComRepeat(); }},
        {view->m_oServerRepeatCheck, [&] { return view->m_pSender->ServerRepeat(); }},
    };
    for (const Repeat& repeat : repeats) {
        ClickViewBox(*view, repeat.box, true);
        ClickButton(*view, ID_VIEW_SEND);
        EXPECT_EQ(view->m_oSendButton->GetLabel(), "Stop") << repeat.box->GetId();
        EXPECT_TRUE(repeat.running()) << repeat.box->GetId();
        ClickViewBox(*view, repeat.box, false);
        EXPECT_EQ(view->m_oSendButton->GetLabel(), "Send") << repeat.box->GetId();
        EXPECT_FALSE(repeat.running()) << repeat.box->GetId();
    }
    view->Destroy();
}

TEST(LegacyViewFields, TimeFieldsRefuseValuesOutOfRangeAndResetThem)
{
    LegacyViewHost host;
    CGPSSimView* view = MakeLinkedView(host);
    wxTextCtrl* hour = view->m_oTime1HourText;
    wxTextCtrl* minute = view->m_oTime2MinuteText;
    wxTextCtrl* second = view->m_oTime1SecondText;
    struct Case {
        wxTextCtrl* field;
        const char* typed;
        const char* left;
        const char* message; // empty: accepted
    };
    const Case cases[] = {
        {hour, "0", "12", "Please enter the valid Hr!"},
        {hour, "13", "12", "Please enter the valid Hr!"},
        {hour, "7", "7", ""},
        {hour, "007", "007", ""},
        {hour, "", "", ""},
        {minute, "60", "00", "Please enter the valid Min!"},
        {minute, "59", "59", ""},
        {second, "60", "00", "Please enter the valid Second!"},
    };
    for (const Case& c : cases) {
        c.field->SetValue(c.typed);
        PumpFor(20ms);
        EXPECT_EQ(Utf8(c.field->GetValue()), c.left) << c.typed;
        const auto boxes = MessageBoxesShown();
        if (*c.message) {
            ASSERT_EQ(boxes.size(), 1u) << c.typed;
            EXPECT_EQ(boxes[0].text, c.message);
        } else {
            EXPECT_TRUE(boxes.empty()) << c.typed;
        }
        Dialogs().Reset();
    }
    view->Destroy();
}

TEST(LegacyViewFields, EnableBoxesAndModesSwitchTheSendControls)
{
    LegacyViewHost host;
    CGPSSimView* view = MakeLinkedView(host);
    auto click = [&](wxCheckBox* box, bool checked) { ClickViewBox(*view, box, checked); };
    click(view->m_oComCheck, false);
    click(view->m_oTcpIpCheck, false);
    EXPECT_FALSE(view->m_oSendButton->IsEnabled());
    EXPECT_FALSE(view->m_oComToTcpCheck->IsEnabled());
    EXPECT_FALSE(view->m_oLinkButton->IsEnabled());
    click(view->m_oComCheck, true);
    EXPECT_TRUE(view->m_oSendButton->IsEnabled());
    EXPECT_TRUE(view->m_oTcpToComCheck->IsEnabled());
    EXPECT_TRUE(view->m_oComConnectButton->IsEnabled());
    EXPECT_FALSE(view->m_oLinkButton->IsEnabled());

    struct Case {
        int radio;
        ViewSendMode mode;
        bool sendEnabled;
    };
    // Receive only disables Send; the sentence modes leave it as it was.
    const Case cases[] = {
        {ID_VIEW_MODE_RECEIVE_RADIO, VIEW_MODE_RECEIVE, false},
        {ID_VIEW_MODE_BUILDER_RADIO, VIEW_MODE_BUILDER, false},
        {ID_VIEW_MODE_LOG_RADIO, VIEW_MODE_LOG, true},
        {ID_VIEW_MODE_SENTENCES_RADIO, VIEW_MODE_SENTENCES, true},
        {ID_VIEW_MODE_TEXT_RADIO, VIEW_MODE_TEXT, true},
    };
    for (const Case& c : cases) {
        wxCommandEvent event(wxEVT_RADIOBUTTON, c.radio);
        view->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(view->GetSendMode(), c.mode) << c.radio;
        EXPECT_EQ(view->m_oSendButton->IsEnabled(), c.sendEnabled) << c.radio;
    }
    view->Destroy();
}

// A time group's override box locks that group's fields and no other; the
// option radios each show their own panel and hide the other.
TEST(LegacyViewFields, TimeOverridesLockTheirOwnFieldsAndOptionRadiosShowTheirOwnPanel)
{
    LegacyViewHost host;
    CGPSSimView* view = host.CreateView();
    ASSERT_NE(view, nullptr);
    struct TimeGroup {
        wxCheckBox* box;
        std::vector<wxWindow*> fields;
    };
    const TimeGroup groups[] = {
        {view->m_oTime1Check, {view->m_oTime1Choice, view->m_oTime1HourText, view->m_oTime1MinuteText,
                               view->m_oTime1SecondText}},
        {view->m_oTime2Check, {view->m_oTime2Choice, view->m_oTime2HourText, view->m_oTime2MinuteText,
                               view->m_oTime2SecondText}},
    };
    for (std::size_t g = 0; g < std::size(groups); ++g) {
        const TimeGroup& other = groups[1 - g];
        for (const bool overridden : {true, false}) {
            ClickViewBox(*view, groups[g].box, overridden);
            for (wxWindow* field : groups[g].fields)
                EXPECT_EQ(field->IsEnabled(), !overridden) << "group " << g + 1 << " " << field->GetName();
            for (wxWindow* field : other.fields)
                EXPECT_TRUE(field->IsEnabled()) << "group " << 2 - g << " untouched";
        }
    }

    struct Panel {
        int radio;
        bool aShown;
    };
    const Panel panels[] = {
        {ID_VIEW_PANEL_B_RADIO, false},
        {ID_VIEW_PANEL_A_RADIO, true},
        {ID_VIEW_PANEL_B_RADIO, false},
        {ID_VIEW_PANEL_A_RADIO_2, true},
    };
    for (const Panel& p : panels) {
        wxCommandEvent event(wxEVT_RADIOBUTTON, p.radio);
        view->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(view->m_oOptionPanelA->IsShown(), p.aShown) << p.radio;
        EXPECT_EQ(view->m_oOptionPanelB->IsShown(), !p.aShown) << p.radio;
    }
    view->Destroy();
}

TEST(LegacyViewLinks, ShowsTheLimitNoticeAtTheTenthClientAndListensAgainWhenOneLeaves)
{
    LegacyViewHost host;
    CGPSSimView* view = MakeLinkedView(host);
    const std::uint16_t port = StartViewServer(*view);
    ASSERT_NE(port, 0);
    std::vector<loopback::Peer> clients;
    for (int i = 1; i <= 10; ++i) {
        clients.push_back(loopback::Peer::Tcp(port));
        ASSERT_TRUE(clients.back().IsOpen()) << i;
        ASSERT_TRUE(PumpUntil([&] { return view->m_pLinks->ClientCount() == i && view->m_pLinks->ListenSlot() != i - 1; }))
            << "client " << i;
    }
    const wxString limit = "The server has 10 clients, its limit";
    ASSERT_TRUE(PumpUntil([&] { return view->m_oTextMainView->GetValue().Find(limit) != wxNOT_FOUND; }))
        << Utf8(view->m_oTextMainView->GetValue());
    EXPECT_EQ(view->m_pLinks->ListenSlot(), CLegacyLinks::kNoSlot);

    clients[6].Close();
    ASSERT_TRUE(PumpUntil([&] { return view->m_pLinks->ListenSlot() == 6; })) << "the freed socket listens";
    loopback::Peer again = loopback::Peer::Tcp(port);
    ASSERT_TRUE(again.IsOpen());
    ASSERT_TRUE(PumpUntil([&] { return view->m_pLinks->ClientCount() == 10; }));
    view->Close(true);
}

TEST(LegacyViewLinks, AFloodWhileTheWindowIsBusyCostsBoundedMemoryAndWhatFitsIsShownInOrder)
{
    LegacyViewHost host;
    CGPSSimView* view = host.CreateView();
    ASSERT_NE(view, nullptr);
    ClickViewBox(*view, view->m_oTcpIpCheck, true);
    loopback::Peer server = loopback::Peer::Listen();
    view->m_oServerIpText->ChangeValue("127.0.0.1");
    view->m_oPortText->ChangeValue(loopback::PortText(server.LocalPort()));
    ClickButton(*view, ID_VIEW_LINK_BUTTON);
    ASSERT_TRUE(PumpUntil([&] { return view->m_bClientConnected; }));
    loopback::Peer peer = server.Accept();
    ASSERT_TRUE(peer.IsOpen());
    const CLegacyLinkInbox& inbox = *view->m_pLinkInbox;

    // The peer sends 4.5 MB of text that is not a sentence, as fast as it
    // can, while the GUI thread handles no event; then it leaves.
    std::string stream = NumberedLines(4500 * 1000);
    std::replace(stream.begin(), stream.end(), '$', '#');
    const std::size_t pending = FloodUntaken(peer, inbox, stream);
    const std::size_t reports = inbox.PendingReports();
    peer.Close();
    ASSERT_TRUE(WaitUntil([&] { return inbox.PendingReports() > reports; })) << "the end is queued whatever waits";

    // Once the GUI thread runs, the view shows what waited as before: the
    // text in green in the received-data view, in order, then the end of
    // the link.
    ASSERT_TRUE(PumpUntil([&] { return view->m_oLinkButton->GetLabel() == "Connect"; }, 60s));
    EXPECT_FALSE(view->m_bClientConnected);
    const std::string shown = Utf8(view->m_oReceiveView->GetValue());
    const std::size_t at = shown.find(stream.substr(0, pending));
    ASSERT_NE(at, std::string::npos) << "the stream up to the gap, whole";
    EXPECT_EQ(shown.find(stream.substr(pending, 20)), std::string::npos) << "nothing after the gap";
    wxTextAttr style;
    ASSERT_TRUE(view->m_oReceiveView->GetStyle(static_cast<long>(at + 1), style));
    EXPECT_EQ(style.GetTextColour(), wxColour(0, 114, 41));
    EXPECT_NE(view->m_oTextMainView->GetValue().Find("Client is disconnected."), wxNOT_FOUND);
    EXPECT_EQ(inbox.PendingBytes(), 0u);
    view->Destroy();
}
