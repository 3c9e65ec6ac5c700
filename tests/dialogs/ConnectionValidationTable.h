#pragma once
// The configured connections, an edited connection and the table of input
// checks that the connection dialog's tests share: the rules are checked on
// their own (ConnectionDialogRulesTest) and through the dialog's controls
// (ConnectionDlgGuiTest), row by row.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ComPort.h"
#include "Connection.h"
#include "ConnectionDialogRules.h"

namespace dialog_test {

// A configured workspace: each connection made as the caller makes it from
// a dialog result, so its caption has the caller's form.
class Workspace {
public:
    Workspace()
    {
        Add(Serial("Boat_1", 3));
        Add(Network("Chart", CONN_TCP_SERVER, "", "5000"));
        Add(Network("Plotter", CONN_UDP_SERVER, "", "6000"));
        Add(Network("Radar", CONN_TCP_CLIENT, "127.0.0.1", "7000"));
        Add(Android("Phone", true, ""));
        Add(Android("Tablet", false, "{AAAAAAAA-1111-2222-3333-444455556666}"));
        Add(Http("Web", "www.example.com", "/a.php"));
        Add(Http("Site", "https://me:secret@site.example", "/a.php"));
    }

    static ConnectionDialogResult Serial(const std::string& name, unsigned port)
    {
        ConnectionDialogResult r;
        r.m_sName = name;
        r.m_nType = CONN_SERIAL;
        r.m_nComPort = port;
        r.m_nBaudRate = 4800;
        r.m_nDataBits = 8;
        r.m_dStopBits = 1;
        r.m_cParity = 'N';
        return r;
    }
    static ConnectionDialogResult Network(const std::string& name, ConnectionType type, const std::string& ip,
                                          const std::string& port)
    {
        ConnectionDialogResult r;
        r.m_sName = name;
        r.m_nType = type;
        r.m_sServerIp = ip;
        r.m_sPort = port;
        return r;
    }
    static ConnectionDialogResult Android(const std::string& name, bool marvosk, const std::string& uuid)
    {
        ConnectionDialogResult r;
        r.m_sName = name;
        r.m_nType = CONN_ANDROID;
        r.m_bMarvosk = marvosk;
        r.m_sBluetoothUuid = uuid;
        return r;
    }
    static ConnectionDialogResult Http(const std::string& name, const std::string& server, const std::string& page)
    {
        ConnectionDialogResult r;
        r.m_sName = name;
        r.m_nType = CONN_HTTP;
        r.m_sHttpServer = server;
        r.m_sHttpPage = page;
        return r;
    }

    CConnection& Add(const ConnectionDialogResult& result)
    {
        m_owned.push_back(std::make_unique<CConnection>());
        ApplyDialogResult(result, *m_owned.back());
        m_list.push_back(m_owned.back().get());
        return *m_owned.back();
    }
    CConnection& Named(const std::string& name)
    {
        for (auto& connection : m_owned)
            if (connection->m_sName == name)
                return *connection;
        throw std::logic_error("no connection " + name);
    }
    const std::vector<const CConnection*>& List() const { return m_list; }

private:
    std::vector<std::unique_ptr<CConnection>> m_owned;
    std::vector<const CConnection*> m_list;
};

inline ConnectionForm OnPage(ConnectionPage page, const std::string& name)
{
    ConnectionForm form;
    form.page = page;
    form.name = name;
    return form;
}


// A configured connection as an edit finds it: its record points at a COM
// port and a client socket of its own, whatever its kind, so that a test sees
// which of them an edit renames.
struct EditedConnection {
    explicit EditedConnection(const ConnectionDialogResult& settings)
    {
        ApplyDialogResult(settings, connection);
        connection.m_pComPort = &port;
        connection.m_pSocket = &client;
    }
    ~EditedConnection()
    {
        connection.m_pComPort = nullptr;
        connection.m_pSocket = nullptr;
    }
    EditedConnection(const EditedConnection&) = delete;
    EditedConnection& operator=(const EditedConnection&) = delete;

    CComPort port;
    CConnSocket client;
    CConnection connection;
};

// One check: a change to the form of a new serial connection "NewOne" on
// COM4, and the message that Connect (and Save) and Add give for it (empty:
// every check passes).
struct ValidationCase {
    const char* what;
    std::function<void(ConnectionForm&)> set;
    std::string connect;
    std::string add;
};

inline ConnectionForm ValidationForm(const ValidationCase& c)
{
    ConnectionForm form = OnPage(ConnectionPage::Serial, "NewOne");
    form.comPort = "COM4";
    c.set(form);
    return form;
}

// Against Workspace().
inline std::vector<ValidationCase> ValidationCases()
{
    const std::string none;
    const std::string nameTaken = "This connection name already exists. Please enter other name.";
    const std::string comTaken = "The same COM Port connection exists in workspace. Please try other COM Port.";
    const std::string marvosk =
        "Only one Andorid Marvosk connection can exist in workspace. It is already configured.";
    const std::string uuid = "The same Bluetooth UUID connection exists in workspace. Please try other UUID.";

    return {
        {"empty name", [](ConnectionForm& f) { f.name = ""; }, ConnectionMessages::kEnterName,
         ConnectionMessages::kEnterName},
        {"blank name", [](ConnectionForm& f) { f.name = "   "; }, ConnectionMessages::kEnterName,
         ConnectionMessages::kEnterName},
        {"empty name on the Http page", [](ConnectionForm& f) { f.page = ConnectionPage::Http; f.name = ""; },
         ConnectionMessages::kEnterName, ConnectionMessages::kEnterName},
        {"blank inside", [](ConnectionForm& f) { f.name = "My Boat"; }, ConnectionMessages::kSpecialCharacter,
         ConnectionMessages::kSpecialCharacter},
        {"hyphen", [](ConnectionForm& f) { f.name = "Boat-2"; }, ConnectionMessages::kSpecialCharacter,
         ConnectionMessages::kSpecialCharacter},
        {"letter beyond ASCII", [](ConnectionForm& f) { f.name = "B\xc3\xa5t"; },
         ConnectionMessages::kSpecialCharacter, ConnectionMessages::kSpecialCharacter},
        {"digit first", [](ConnectionForm& f) { f.name = "2Boat"; }, ConnectionMessages::kSpecialCharacter,
         ConnectionMessages::kSpecialCharacter},
        {"digits and underscore inside pass", [](ConnectionForm& f) { f.name = "_Boat_2"; }, none, none},
        {"name taken, blanks around it trimmed", [](ConnectionForm& f) { f.name = "  Boat_1 "; }, nameTaken,
         nameTaken},
        {"name taken before its COM port", [](ConnectionForm& f) { f.name = "Boat_1"; f.comPort = "COM3"; },
         nameTaken, nameTaken},
        {"another case is another name", [](ConnectionForm& f) { f.name = "boat_1"; f.comPort = "COM4"; }, none,
         none},
        {"COM port in use", [](ConnectionForm& f) { f.comPort = "COM3"; }, comTaken, comTaken},
        {"COM port in use, other page", [](ConnectionForm& f) { f.comPort = "COM3"; f.page = ConnectionPage::Http; },
         "The same Http Address exists in workspace. Please try other Http Address.",
         "The same Http connection exists in workspace. Please try other Http Address."},
        {"TCP/IP server on a TCP/IP server's port",
         [](ConnectionForm& f) { f.page = ConnectionPage::Network; f.server = true; f.port = 5000; },
         "The configured Server exists in workspace. Please try other IP or Port.",
         "The configured Server @ Port 5000 exists in workspace. Please try other Port."},
        {"TCP/IP server on a UDP server's port",
         [](ConnectionForm& f) { f.page = ConnectionPage::Network; f.server = true; f.port = 6000; },
         "The configured Server exists in workspace. Please try other IP or Port.",
         "The configured Server @ Port 6000 exists in workspace. Please try other Port."},
        {"UDP server on a TCP/IP server's port",
         [](ConnectionForm& f) { f.page = ConnectionPage::Network; f.server = f.udp = true; f.port = 5000; },
         "The configured Server exists in workspace. Please try other IP or Port.",
         "The configured Server @ Port 5000 exists in workspace. Please try other Port."},
        {"server on a free port",
         [](ConnectionForm& f) { f.page = ConnectionPage::Network; f.server = true; f.port = 5001; }, none, none},
        {"server port 0", [](ConnectionForm& f) { f.page = ConnectionPage::Network; f.server = true; f.port = 0; },
         ConnectionMessages::kServerPortZero, ConnectionMessages::kServerPortZero},
        {"client to a server's port",
         [](ConnectionForm& f) { f.page = ConnectionPage::Network; f.port = 5000; }, none, none},
        {"client like a configured client",
         [](ConnectionForm& f) { f.page = ConnectionPage::Network; f.port = 7000; }, none, none},
        {"client port 0", [](ConnectionForm& f) { f.page = ConnectionPage::Network; f.port = 0; },
         ConnectionMessages::kClientFailed, ConnectionMessages::kClientFailed},
        {"UDP client port 0", [](ConnectionForm& f) { f.page = ConnectionPage::Network; f.udp = true; f.port = 0; },
         ConnectionMessages::kClientFailed, ConnectionMessages::kClientFailed},
        {"client port 1", [](ConnectionForm& f) { f.page = ConnectionPage::Network; f.port = 1; }, none, none},
        {"server port 65535",
         [](ConnectionForm& f) { f.page = ConnectionPage::Network; f.server = true; f.port = 65535; }, none, none},
        {"second Marvosk", [](ConnectionForm& f) { f.page = ConnectionPage::Android; }, marvosk, marvosk},
        {"UUID in use", [](ConnectionForm& f) {
             f.page = ConnectionPage::Android; f.marvosk = false; f.uuid = "{AAAAAAAA-1111-2222-3333-444455556666}";
         },
         uuid, uuid},
        {"UUID in another case", [](ConnectionForm& f) {
             f.page = ConnectionPage::Android; f.marvosk = false; f.uuid = "{aaaaaaaa-1111-2222-3333-444455556666}";
         },
         none, none},
        {"Http server in use, other page",
         [](ConnectionForm& f) { f.page = ConnectionPage::Http; f.httpPage = "/b.php"; },
         "The same Http Address exists in workspace. Please try other Http Address.",
         "The same Http connection exists in workspace. Please try other Http Address."},
        {"Http server in use, with a password",
         [](ConnectionForm& f) { f.page = ConnectionPage::Http; f.httpServer = "me:secret@www.example.com"; },
         "The same Http Address exists in workspace. Please try other Http Address.",
         "The same Http connection exists in workspace. Please try other Http Address."},
        {"Http server in use, with a scheme",
         [](ConnectionForm& f) { f.page = ConnectionPage::Http; f.httpServer = "https://site.example"; },
         "The same Http Address exists in workspace. Please try other Http Address.",
         "The same Http connection exists in workspace. Please try other Http Address."},
        {"Http server empty", [](ConnectionForm& f) { f.page = ConnectionPage::Http; f.httpServer = ""; },
         "Please enter Server Address like 'www.example.com'.",
         "Please enter Server Address like 'www.example.com'."},
        {"Http server empty before the page",
         [](ConnectionForm& f) { f.page = ConnectionPage::Http; f.httpServer = f.httpPage = ""; },
         "Please enter Server Address like 'www.example.com'.",
         "Please enter Server Address like 'www.example.com'."},
        {"Http page empty",
         [](ConnectionForm& f) { f.page = ConnectionPage::Http; f.httpServer = "other.example"; f.httpPage = ""; },
         ConnectionMessages::kHttpPage, ConnectionMessages::kHttpPage},
        {"Http to another server", [](ConnectionForm& f) { f.page = ConnectionPage::Http; f.httpServer = "x.org"; },
         none, none},
        {"help-only page", [](ConnectionForm& f) { f.page = ConnectionPage::VirtualPort; }, none, none},
    };
}

} // namespace dialog_test
