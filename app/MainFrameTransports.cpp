// The main window as the transports' owner: the entries of ITransportOwner,
// on the transports' threads, hand what they report to the connection
// manager; on the GUI thread its reports (IConnectionEvents) reach the
// connection's open workspace, or come back to the window as command
// events, error boxes and entries of the activity history, where the texts
// the connections dropped (that did not reach a peer), and apart the texts
// only not shown, are told once a second and at the close.
//
// Threads: the ITransportOwner entries run on the transports' threads and
// only hand their report to the connection manager (or read its closing
// flag); everything else runs on the GUI thread.

#include "GPSSimMainFrame.h"

#include <string>
#include <string_view>

#include <wx/event.h>

#include "CommandIds.h"
#include "ConnWorkspaceFrame.h"
#include "Connection.h"
#include "ConnectionEvent.h"
#include "GPSSimContext.h"
#include "MessageLayer.h"
#include "ui/DisplayText.h"

// ITransportOwner, on the transports' threads --------------------------------

void CGPSSimMainFrame::OnSerialByte(char byte, const std::string& portName)
{
    m_oConnections.OnSerialByte(byte, portName);
}

void CGPSSimMainFrame::OnSerialData(std::string_view data, const std::string& portName)
{
    m_oConnections.OnSerialData(data, portName);
}

void CGPSSimMainFrame::OnSocketData(const std::string& text, bool server, const std::string& socketName)
{
    m_oConnections.OnSocketData(text, server, socketName);
}

void CGPSSimMainFrame::PostSocketEvent(const std::string& text, int event, const std::string& socketName, int slot,
                                       std::uint64_t generation)
{
    m_oConnections.PostSocketEvent(text, event, socketName, slot, generation);
}

void CGPSSimMainFrame::PostStatusText(const std::string& text)
{
    m_oConnections.PostStatusText(text);
}

void CGPSSimMainFrame::PostErrorText(const std::string& text, const std::string& caption)
{
    m_oConnections.PostErrorText(text, caption);
}

bool CGPSSimMainFrame::IsClosing() const
{
    // Polled by workers: the connection manager's flag, set with the
    // context's when the window closes.
    return m_oConnections.IsClosing();
}

// IConnectionEvents, on the GUI thread ---------------------------------------

void CGPSSimMainFrame::OnSerialReceived(CConnection& connection, const std::string& bytes)
{
    // The bytes of a read are taken one by one, as the port received them.
    const std::string caption = connection.GetCaption();
    for (char byte : bytes)
        DeliverSerialByte(byte, caption);
}

void CGPSSimMainFrame::OnSocketReceived(CConnection& connection, const std::string& text, bool server)
{
    DeliverSocketData(text, server, connection.GetCaption());
}

void CGPSSimMainFrame::OnSocketEvent(CConnection& connection, const std::string& text, int event, int slot,
                                     std::uint64_t generation)
{
    wxQueueEvent(this, new CSocketStateEvent(connection.GetCaption(), text, event, slot, generation));
}

void CGPSSimMainFrame::OnStatusText(const std::string& text)
{
    auto* posted = new wxCommandEvent(wxEVT_MENU, ID_STATUS_TEXT);
    posted->SetString(ToDisplayText(text));
    posted->SetInt(-1);
    wxQueueEvent(this, posted);
}

void CGPSSimMainFrame::OnErrorText(const std::string& text, const std::string& caption)
{
    ShowMessageBox(this, ToDisplayText(text), ToDisplayText(caption), wxOK | wxICON_ERROR);
}

void CGPSSimMainFrame::OnHistoryText(const std::string& text)
{
    TheContext().AppendActivityHistory(text);
}

void CGPSSimMainFrame::OnDropTimer(wxTimerEvent&)
{
    m_oConnections.TellDrops();
}

void CGPSSimMainFrame::StopDropNotices()
{
    m_oDropTimer.Stop();
    m_oConnections.TellDrops(true);
}

void CGPSSimMainFrame::DeliverSerialByte(char byte, const std::string& portName)
{
    // Data forwarding will take the bytes here too, on the GUI thread.
    const CConnection* connection = FindConnection(portName);
    if (connection && connection->m_bWorkspaceOpen && connection->m_pWorkspace)
        connection->m_pWorkspace->OnSerialChar(byte);
}

void CGPSSimMainFrame::DeliverSocketData(const std::string& text, bool server, const std::string& socketName)
{
    // Data forwarding will take the text here too, on the GUI thread.
    (void)server;
    const CConnection* connection = FindConnection(socketName);
    if (connection && connection->m_bWorkspaceOpen && connection->m_pWorkspace)
        connection->m_pWorkspace->ShowSocketData(text);
}
