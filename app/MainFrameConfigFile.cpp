// The main window's connection configuration file: the connections it
// holds, with their transports, tree items and workspaces, read at start-up;
// written when the user says so; whether they differ from those loaded.
#include "ConnTreeCtrl.h"
#include "ConnWorkspaceFrame.h"
#include "Connection.h"
#include "ConnectionConfig.h"
#include "GPSSimContext.h"
#include "GPSSimMainFrame.h"
#include "ui/DisplayText.h"

void CGPSSimMainFrame::LoadConnections()
{
    ConnectionLoad load = ::LoadConnections(kConnectionConfigFile);
    for (const std::string& line : load.m_lHistory)
        TheContext().AppendActivityHistory(line);
    // A damaged file is reported too: what could be told apart in it is
    // loaded, and the file is kept as a backup before it is replaced.
    if (load.ShowCorruptedBox() || load.m_nState == ConfigFileState::Damaged)
        TheContext().ShowError(this, kConfigCorruptedText);
    bool added = false;
    for (std::unique_ptr<CConnection>& record : load.m_lConnections) {
        ConnectionTransports transports = m_oConnections.MakeTransports(*record);
        if (CConnection* connection = AddConnectionToList(std::move(record), std::move(transports))) {
            AddConnectionToSnapshot(*connection);
            added = true;
        }
    }
    if (added)
        OpenLoadedConnections();
}

void CGPSSimMainFrame::OpenLoadedConnections()
{
    const std::vector<CConnection*> connections = m_oConnections.Connections();
    for (CConnection* connection : connections) {
        if (connection->m_nType == CONN_SERIAL)
            connection->SetComSettings(connection->m_nComPort, connection->m_nBaudRate, connection->m_nDataBits,
                                       connection->m_dStopBits, connection->m_cParity);
        GetConnectionTree()->AddConnection(connection);
        OpenWorkspace(connection, false);
        ++m_nOpenedAtLoad;
    }
    if (!connections.empty() && connections.front()->m_pWorkspace) {
        connections.front()->m_pWorkspace->Activate();
        connections.front()->m_pWorkspace->SetFocus();
    }
    UpdateConnectionListCommands();
}

bool CGPSSimMainFrame::SaveConnections()
{
    const std::vector<CConnection*> connections = m_oConnections.Connections();
    const SaveConnectionsResult result =
        ::SaveConnections(kConnectionConfigFile, {connections.begin(), connections.end()});
    if (!result.m_sHistory.empty())
        TheContext().AppendActivityHistory(result.m_sHistory);
    if (!result.m_bSaved)
        TheContext().ShowError(this, ToDisplayText(result.m_sError));
    return result.m_bSaved;
}

bool CGPSSimMainFrame::ConnectionsChanged() const
{
    std::vector<std::string> names;
    for (const CConnection* connection : m_oConnections.Connections())
        names.push_back(connection->GetName());
    return ::ConnectionsChanged(names, m_oLoadedConnections);
}

void CGPSSimMainFrame::AddConnectionToSnapshot(const CConnection& connection)
{
    m_oLoadedConnections.Add(connection.GetName());
}
