/*
 * Starts, stops and sends through a connection's Bluetooth server, and keeps m_sBluetoothStatus as
 * the text of the last start or stop. Starting goes in three steps: PrepareBluetoothStart resets
 * the server and gets a starter object from it, the starter's Start runs, and FinishBluetoothStart
 * hands the starter back, starts the server's thread and sets the status.
 */
#include "BluetoothServer.h"
#include "Connection.h"
#include "TextFormat.h"

int CConnection::StartBluetooth()
{
    const std::unique_ptr<CBluetoothServer> starter = PrepareBluetoothStart();
    // Without a server or a starter, -1 is returned and the status text is left as it was.
    if (!starter)
        return -1;
    return FinishBluetoothStart(*starter, starter->Start());
}

std::unique_ptr<CBluetoothServer> CConnection::PrepareBluetoothStart()
{
    if (m_pBluetoothServer == nullptr)
        return nullptr;
    m_pBluetoothServer->Reset();
    return m_pBluetoothServer->MakeStarter();
}

int CConnection::FinishBluetoothStart(CBluetoothServer& starter, int result)
{
    if (m_pBluetoothServer == nullptr)
        return -1;
    m_pBluetoothServer->TakeStart(starter);
    // The thread starts only after Start succeeded; a failure of either step sets the error text
    // for that result code.
    if (result == BLUETOOTH_OK)
        result = m_pBluetoothServer->StartThread();
    if (result != BLUETOOTH_OK)
        m_sBluetoothStatus = m_pBluetoothServer->GetErrorText(result);
    else
        m_sBluetoothStatus = BluetoothStartedText(m_bMarvosk, m_sBluetoothUuid);
    return result;
}

std::string BluetoothStartedText(bool marvosk, const std::string& uuid)
{
    if (marvosk)
        return "Android Marvosk Bluetooth Server is started successfully.";
    return StringFormat("Android Bluetooth Server is started successfully @ UUID: %s.", uuid.c_str());
}

void CConnection::StopBluetooth()
{
    if (m_pBluetoothServer != nullptr)
        m_pBluetoothServer->Stop();
    if (m_bMarvosk)
        m_sBluetoothStatus = "Android Marvosk Bluetooth Server is stopped successfully.";
    else
        m_sBluetoothStatus =
            StringFormat("Android Bluetooth Server is stopped successfully @ UUID: %s.", m_sBluetoothUuid.c_str());
}

void CConnection::SendBluetooth(const std::string& text)
{
    CBluetoothServer* server = m_pBluetoothServer;
    // Sends only through a started server with at least one client; Send's result is ignored.
    if (server != nullptr && server->IsStarted() && server->GetClientCount() > 0)
        (void)server->Send(text);
}
