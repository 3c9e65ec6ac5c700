#pragma once
// A workspace window on a real display for a connection with a real
// transport: a plain multiple-document main window stands in for the
// program's main window (the context's main frame) and records every
// command posted to it.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/tabmdi.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include "ClientConnect.h"
#include "ConnectionEvent.h"
#include "ControlInput.h"
#include "ComPort.h"
#include "CommandIds.h"
#include "ConnWorkspaceFrame.h"
#include "Connection.h"
#include "FileContents.h"
#include "GPSSimContext.h"
#include "GuiTestHarness.h"
#include "ImageResources.h"
#include "LoopbackSockets.h"
#include "PseudoTerminal.h"
#include "SendTextPanel.h"
#include "SenderOpArea.h"
#include "TextCommandEvent.h"

namespace workspace_test {

using namespace std::chrono_literals;

// A command that reached the stand-in main window.
struct PostedCommand {
    int id = 0;
    std::string bytes;
    int value = 0;
    std::string caption; // of the connection the command is about, if any
};

class WorkspaceGui : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static const bool loaded = [] {
            RegisterImageHandlers();
            TheContext().LoadImages();
            return true;
        }();
        (void)loaded;
    }

    void SetUp() override
    {
        m_parent = new wxAuiMDIParentFrame(nullptr, wxID_ANY, "Main", wxPoint(0, 0), wxSize(1100, 820));
        m_parent->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            m_posted.push_back({event.GetId(), CommandEventBytes(event), event.GetInt(), EventConnectionCaption(event)});
        });
        m_parent->Show();
        TheContext().SetMainFrame(m_parent);
    }

    void TearDown() override
    {
        if (m_workspace)
            m_workspace->Close(true);
        EXPECT_TRUE(PumpUntil([this] { return !m_workspace; }));
        TheContext().SetMainFrame(nullptr);
        TheContext().Routing().Set(RoutingDirection::Forward, false);
        TheContext().Routing().Set(RoutingDirection::Multiplex, false);
        m_parent->Destroy();
        PumpUntil([] { return wxTopLevelWindows.empty(); });
        // The transports go before their connection records.
        if (m_comPort)
            m_comPort->ClosePort();
        m_comPort.reset();
        m_socket.reset();
    }

    // A connected TCP client connection to the test's server on 127.0.0.1.
    CConnection& TcpClient()
    {
        m_connection.m_sName = "Chart";
        m_connection.m_nType = CONN_TCP_CLIENT;
        m_connection.SetServerIp("127.0.0.1");
        m_connection.SetPortText(loopback::PortText(m_listener.LocalPort()));
        m_connection.m_sCaption = MakeConnectionCaption(m_connection);
        m_socket = std::make_unique<CConnSocket>();
        m_socket->SetName(m_connection.m_sCaption);
        EXPECT_TRUE(loopback::ConnectClient(*m_socket, "127.0.0.1", m_connection.m_sPort, SOCK_STREAM));
        EXPECT_TRUE(m_socket->StartReceiver());
        m_connection.m_pSocket = m_socket.get();
        m_connection.m_bConnected = true;
        m_server.emplace(m_listener.Accept());
        EXPECT_TRUE(m_server->IsOpen());
        return m_connection;
    }

    // A connected UDP client connection to the test's UDP peer.
    CConnection& UdpClient()
    {
        m_connection.m_sName = "Plotter";
        m_connection.m_nType = CONN_UDP_CLIENT;
        m_connection.SetServerIp("127.0.0.1");
        m_connection.SetPortText(loopback::PortText(m_udpPeer.LocalPort()));
        m_connection.m_sCaption = MakeConnectionCaption(m_connection);
        m_socket = std::make_unique<CConnSocket>();
        EXPECT_TRUE(loopback::ConnectClient(*m_socket, "127.0.0.1", m_connection.m_sPort, SOCK_DGRAM));
        m_connection.m_pSocket = m_socket.get();
        m_connection.m_bConnected = true;
        return m_connection;
    }

    // A connected COM connection on COM9, a pseudo-terminal.
    CConnection& ComPort()
    {
        m_pty = std::make_unique<PseudoTerminal>();
        EXPECT_TRUE(m_pty->IsOpen());
        EXPECT_TRUE(m_pty->LinkAs("COM9"));
        m_connection.m_sName = "Logger";
        m_connection.SetComSettings(9, 4800, 8, 1, 'N');
        m_connection.m_sCaption = MakeConnectionCaption(m_connection);
        m_comPort = std::make_unique<CComPort>();
        m_comPort->SetName(m_connection.m_sCaption);
        EXPECT_EQ(m_comPort->OpenPort(9, 4800, 'N', 8, 1, EV_CTS | EV_RXCHAR, 2240), COMPORT_OK);
        EXPECT_TRUE(m_comPort->StartMonitoring());
        m_connection.m_pComPort = m_comPort.get();
        m_connection.m_bConnected = true;
        return m_connection;
    }

    // The three logs of the connection, switched on, in the working folder.
    void LogsOn()
    {
        m_connection.m_sRawLogPath = "raw.txt";
        m_connection.m_sParsedLogPath = "parsed.txt";
        m_connection.m_sCombinedLogPath = "combined.txt";
        m_connection.m_bLogRaw = true;
        m_connection.m_bLogParsed = true;
        m_connection.m_bLogCombined = true;
    }

    // Opens the workspace of the connection as the main window does.
    CConnWorkspaceFrame& Open()
    {
        auto* workspace = new CConnWorkspaceFrame(m_parent, &m_connection);
        m_connection.m_bWorkspaceOpen = true;
        m_connection.m_pWorkspace = workspace;
        m_workspace = workspace;
        PumpFor(100ms);
        return *workspace;
    }

    // Opens the workspace in the "None" input mode, with the send panel.
    CSendTextPanel& OpenSendPanel()
    {
        CConnWorkspaceFrame& workspace = Open();
        Click(workspace.m_oNoneModeRadio);
        return *workspace.m_oSendTextPanel;
    }

    CSendTextPanel& Panel() { return *m_workspace->m_oSendTextPanel; }
    wxString SendLabel() { return Panel().m_oSendButton->GetLabel(); }
    bool Send() { return ClickButton(Panel(), ID_SENDTEXT_SEND_BUTTON); }

    // Bytes at the TCP server, gathered while the GUI runs, until there
    // are expected bytes or the time is up.
    std::string ServerBytes(std::size_t expected, std::chrono::milliseconds timeout = 5000ms)
    {
        PumpUntil(
            [&] {
                m_serverBytes += m_server->Receive(0);
                return m_serverBytes.size() >= expected;
            },
            timeout);
        return m_serverBytes;
    }

    // Datagrams at the UDP peer, gathered while the GUI runs.
    std::vector<std::string> Datagrams(std::size_t expected, std::chrono::milliseconds timeout = 5000ms)
    {
        PumpUntil(
            [&] {
                for (std::string got = m_udpPeer.Receive(0); !got.empty(); got = m_udpPeer.Receive(0))
                    m_datagrams.push_back(got);
                return m_datagrams.size() >= expected;
            },
            timeout);
        return m_datagrams;
    }

    std::vector<PostedCommand> Posted(int id) const
    {
        std::vector<PostedCommand> found;
        for (const PostedCommand& command : m_posted)
            if (command.id == id)
                found.push_back(command);
        return found;
    }

    std::string Page() const { return Utf8(m_workspace->m_oOutputTextCtrl->GetValue()); }

    wxAuiMDIParentFrame* m_parent = nullptr;
    wxWeakRef<CConnWorkspaceFrame> m_workspace;
    std::vector<PostedCommand> m_posted;

    loopback::Peer m_listener = loopback::Peer::Listen();
    std::optional<loopback::Peer> m_server;
    std::string m_serverBytes;
    loopback::Peer m_udpPeer = loopback::Peer::Udp();
    std::vector<std::string> m_datagrams;
    std::unique_ptr<PseudoTerminal> m_pty;

    // Declared before the transports, so destroyed after them.
    CConnection m_connection;
    std::unique_ptr<CConnSocket> m_socket;
    std::unique_ptr<CComPort> m_comPort;
};

} // namespace workspace_test
