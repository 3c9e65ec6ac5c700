// The legacy view's handlers on a real display: its server fed by its Send
// button, its COM port assembling pieces from a pseudo-terminal, its
// messages, and closing it while its threads run. The tests give the view
// the controls these handlers use.
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "GPSSimView.h"
#include "GuiTestHarness.h"
#include "LoopbackSockets.h"
#include "NmeaText.h"
#include "PseudoTerminal.h"
#include "ThreadCount.h"

using namespace std::chrono_literals;

namespace {

wxChoice* LinkTestChoice(wxWindow* parent, const wxString& entry)
{
    auto* choice = new wxChoice(parent, wxID_ANY);
    choice->Append(entry);
    choice->SetSelection(0);
    return choice;
}

// A view with the controls of its links, its typed text and its output.
CGPSSimView* MakeLinkedView()
{
    auto* view = new CGPSSimView();
    EXPECT_TRUE(view->Create(nullptr));
    view->m_oSendButton = new wxButton(view, ID_VIEW_SEND, "Send");
    view->m_oLinkButton = new wxButton(view, ID_VIEW_LINK_BUTTON, "Start Server");
    view->m_oComConnectButton = new wxButton(view, ID_VIEW_COM_CONNECT, "Connect");
    view->m_oClientRadio = new wxRadioButton(view, ID_VIEW_CLIENT_RADIO, "Client", wxDefaultPosition,
                                             wxDefaultSize, wxRB_GROUP);
    view->m_oServerRadio = new wxRadioButton(view, ID_VIEW_SERVER_RADIO, "Server");
    view->m_oServerRadio->SetValue(true);
    view->m_oPortText = new wxTextCtrl(view, wxID_ANY);
    view->m_oServerIpText = new wxTextCtrl(view, wxID_ANY);
    view->m_oTextToSend = new wxTextCtrl(view, wxID_ANY);
    view->m_oComRepeatCheck = new wxCheckBox(view, ID_VIEW_COM_REPEAT, "Repeat");
    view->m_oComRepeatInterval = LinkTestChoice(view, "100");
    view->m_oTcpToComCheck = new wxCheckBox(view, ID_VIEW_TCP_TO_COM, "TCP to COM");
    view->m_oComToTcpCheck = new wxCheckBox(view, ID_VIEW_COM_TO_TCP, "COM to TCP");
    view->m_oComPortChoice = LinkTestChoice(view, "COM5");
    view->m_oBaudChoice = LinkTestChoice(view, "9600");
    view->m_oDataBitsChoice = LinkTestChoice(view, "8");
    view->m_oStopBitsChoice = LinkTestChoice(view, "1");
    for (wxTextCtrl** text : {&view->m_oTextMainView, &view->m_oTextSentView, &view->m_oReceiveView})
        *text = new wxTextCtrl(view, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_RICH2);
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
    CGPSSimView* view = MakeLinkedView();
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

TEST(LegacyViewLinks, AssemblesComPiecesFromAPseudoTerminalIntoOneParsedSentence)
{
    PseudoTerminal line;
    ASSERT_TRUE(line.IsOpen());
    ASSERT_TRUE(line.LinkAs("COM5"));
    CGPSSimView* view = MakeLinkedView();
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
    CGPSSimView* view = MakeLinkedView();
    ClickButton(*view, ID_VIEW_SEND);
    view->m_oComPortChoice->SetString(0, "COM77");
    ClickButton(*view, ID_VIEW_COM_CONNECT);
    view->m_oComToTcpCheck->SetValue(true);
    wxCommandEvent checked(wxEVT_CHECKBOX, ID_VIEW_COM_TO_TCP);
    checked.SetEventObject(view->m_oComToTcpCheck);
    view->GetEventHandler()->ProcessEvent(checked);
    view->m_oClientRadio->SetValue(true);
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

TEST(LegacyViewLinks, ClosingWithRunningThreadsEndsThemAndTheLinks)
{
    const int threadsBefore = CountThreads();
    CGPSSimView* view = MakeLinkedView();
    const std::uint16_t port = StartViewServer(*view);
    ASSERT_NE(port, 0);
    loopback::Peer client = loopback::Peer::Tcp(port);
    ASSERT_TRUE(PumpUntil([&] { return view->m_pLinks->ListenSlot() == 1; }));

    view->m_oTextToSend->SetValue("again\r\n");
    view->m_oComRepeatCheck->SetValue(true);
    ClickButton(*view, ID_VIEW_SEND);
    EXPECT_EQ(view->m_oSendButton->GetLabel(), "Stop");
    EXPECT_EQ(client.ReceiveBytes(21), "again\r\nagain\r\nagain\r\n") << "the repeat thread sends";

    view->Close(true);
    PumpFor(50ms);
    bool closed = false;
    for (int i = 0; i < 1000 && !closed; ++i)
        client.Receive(5000, &closed);
    EXPECT_TRUE(closed) << "closing the view stops its server";
    EXPECT_EQ(ThreadCountSettledAt(threadsBefore), threadsBefore);
}

TEST(LegacyViewFields, TimeFieldsRefuseValuesOutOfRangeAndResetThem)
{
    CGPSSimView* view = MakeLinkedView();
    auto* hour = new wxTextCtrl(view, ID_VIEW_TIME1_HOUR);
    auto* minute = new wxTextCtrl(view, ID_VIEW_TIME2_MINUTE);
    auto* second = new wxTextCtrl(view, ID_VIEW_TIME1_SECOND);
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
    CGPSSimView* view = MakeLinkedView();
    view->m_oTcpIpCheck = new wxCheckBox(view, ID_VIEW_TCPIP_CHECK, "TCP/IP");
    view->m_oComCheck = new wxCheckBox(view, ID_VIEW_COM_CHECK, "COM");
    auto click = [&](wxCheckBox* box, bool checked) {
        box->SetValue(checked);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(checked);
        view->GetEventHandler()->ProcessEvent(event);
    };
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
