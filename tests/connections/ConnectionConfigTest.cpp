// The connection configuration file on real files: reading with the
// positional rules, writing in the file's exact form, hostile files, the
// backup of a damaged file, a crash in the middle of a save, and the change
// test.
#include <clocale>
#include <csignal>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "CaptionText.h"
#include "ConfigFileStore.h"
#include "ConnectionConfig.h"
#include "FileContents.h"
#include "RealPeers.h"
#include "TempDir.h"

namespace {

// Compares two files piece by piece.
bool SameBytes(const std::string& a, const std::string& b)
{
    // Both files are read side by side in 1 MiB chunks. A chunk that differs in length or content
    // ends the comparison at once with false.
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    std::vector<char> one(1 << 20);
    std::vector<char> two(1 << 20);
    // The loop runs while neither stream has failed. A short final read sets eof and failbit
    // together, so the loop stops after comparing the last partial chunk.
    while (first && second) {
        first.read(one.data(), static_cast<std::streamsize>(one.size()));
        second.read(two.data(), static_cast<std::streamsize>(two.size()));
        // gcount holds how many bytes the last read gave, so only the filled part of each buffer
        // is compared. Two files of 1.5 MiB take two rounds, and the second round compares 0.5 MiB
        // of each.
        if (first.gcount() != second.gcount() || !std::equal(one.begin(), one.begin() + first.gcount(), two.begin()))
            return false;
    }
    // Both streams must have reached their end. Two empty files give true. A file that cannot be
    // opened fails its stream at once without setting eof, which gives false.
    return first.eof() && second.eof();
}

// Returns the permission bits of a path, including the setuid, setgid and sticky bits but no file
// type bits, so a plain file saved with mode 0600 gives 0600.
unsigned ModeOf(const std::string& path)
{
    // Zero-initialised, so a failed stat, which the EXPECT records with the path, returns mode 0
    // rather than whatever was in memory.
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// One connection of each of the seven kinds (two Bluetooth ones, one per
// identifier mode), exactly as the writer lays the file out.
const char kSevenKinds[] = R"(<?xml version="1.0" ?>
<connections>
    <Harbour>
        <caption>Harbour@COM3</caption>
        <marvosk>NA</marvosk>
        <bluetooth_uuid></bluetooth_uuid>
        <android_data_format>LatLonAlt</android_data_format>
        <connection_type>Serial</connection_type>
        <baud_rate>4800</baud_rate>
        <data_bits>7</data_bits>
        <stop_bits>1.5</stop_bits>
        <parity>E</parity>
        <server_ip>127.0.0.1</server_ip>
        <port>3</port>
        <http_server_address>www.example.com</http_server_address>
        <http_server_page>/mypage.php</http_server_page>
        <http_method>GET</http_method>
        <http_nmea_or_url>URL</http_nmea_or_url>
        <connection_state>Disconnected</connection_state>
    </Harbour>
    <Plotter>
        <caption>Plotter@192.168.1.20:10110</caption>
        <marvosk>NA</marvosk>
        <bluetooth_uuid></bluetooth_uuid>
        <android_data_format>LatLonAlt</android_data_format>
        <connection_type>TCPIPClient</connection_type>
        <baud_rate>0</baud_rate>
        <data_bits>0</data_bits>
        <stop_bits>0</stop_bits>
        <parity>N</parity>
        <server_ip>192.168.1.20</server_ip>
        <port>10110</port>
        <http_server_address>www.example.com</http_server_address>
        <http_server_page>/mypage.php</http_server_page>
        <http_method>GET</http_method>
        <http_nmea_or_url>URL</http_nmea_or_url>
        <connection_state>Disconnected</connection_state>
    </Plotter>
    <Logger>
        <caption>Logger@10.0.0.7:2000</caption>
        <marvosk>NA</marvosk>
        <bluetooth_uuid></bluetooth_uuid>
        <android_data_format>LatLonAlt</android_data_format>
        <connection_type>UDPClient</connection_type>
        <baud_rate>0</baud_rate>
        <data_bits>0</data_bits>
        <stop_bits>0</stop_bits>
        <parity>N</parity>
        <server_ip>10.0.0.7</server_ip>
        <port>2000</port>
        <http_server_address>www.example.com</http_server_address>
        <http_server_page>/mypage.php</http_server_page>
        <http_method>GET</http_method>
        <http_nmea_or_url>URL</http_nmea_or_url>
        <connection_state>Disconnected</connection_state>
    </Logger>
    <Chart>
        <caption>TCPIPServer@Chart:10110</caption>
        <marvosk>NA</marvosk>
        <bluetooth_uuid></bluetooth_uuid>
        <android_data_format>LatLonAlt</android_data_format>
        <connection_type>TCPIPServer</connection_type>
        <baud_rate>0</baud_rate>
        <data_bits>0</data_bits>
        <stop_bits>0</stop_bits>
        <parity>N</parity>
        <server_ip></server_ip>
        <port>10110</port>
        <http_server_address>www.example.com</http_server_address>
        <http_server_page>/mypage.php</http_server_page>
        <http_method>GET</http_method>
        <http_nmea_or_url>URL</http_nmea_or_url>
        <connection_state>Disconnected</connection_state>
    </Chart>
    <Broadcast>
        <caption>UDPServer@Broadcast:10110</caption>
        <marvosk>NA</marvosk>
        <bluetooth_uuid></bluetooth_uuid>
        <android_data_format>LatLonAlt</android_data_format>
        <connection_type>UDPServer</connection_type>
        <baud_rate>0</baud_rate>
        <data_bits>0</data_bits>
        <stop_bits>0</stop_bits>
        <parity>N</parity>
        <server_ip></server_ip>
        <port>10110</port>
        <http_server_address>www.example.com</http_server_address>
        <http_server_page>/mypage.php</http_server_page>
        <http_method>GET</http_method>
        <http_nmea_or_url>URL</http_nmea_or_url>
        <connection_state>Disconnected</connection_state>
    </Broadcast>
    <Phone>
        <caption>Phone@{B62</caption>
        <marvosk>NO</marvosk>
        <bluetooth_uuid>{B62C4E8D-62CC-404b-BBBF-BF3E3BBB1374}</bluetooth_uuid>
        <android_data_format>NMEA</android_data_format>
        <connection_type>Android</connection_type>
        <baud_rate>0</baud_rate>
        <data_bits>0</data_bits>
        <stop_bits>0</stop_bits>
        <parity>N</parity>
        <server_ip>127.0.0.1</server_ip>
        <port>NA</port>
        <http_server_address>www.example.com</http_server_address>
        <http_server_page>/mypage.php</http_server_page>
        <http_method>GET</http_method>
        <http_nmea_or_url>URL</http_nmea_or_url>
        <connection_state>Disconnected</connection_state>
    </Phone>
    <Marvosk>
        <caption>Marvosk@Marvosk</caption>
        <marvosk>YES</marvosk>
        <bluetooth_uuid></bluetooth_uuid>
        <android_data_format>LatLonAlt</android_data_format>
        <connection_type>Android</connection_type>
        <baud_rate>0</baud_rate>
        <data_bits>0</data_bits>
        <stop_bits>0</stop_bits>
        <parity>N</parity>
        <server_ip>127.0.0.1</server_ip>
        <port>NA</port>
        <http_server_address>www.example.com</http_server_address>
        <http_server_page>/mypage.php</http_server_page>
        <http_method>GET</http_method>
        <http_nmea_or_url>URL</http_nmea_or_url>
        <connection_state>Disconnected</connection_state>
    </Marvosk>
    <Web>
        <caption>Web@gps.example.org:8080</caption>
        <marvosk>NA</marvosk>
        <bluetooth_uuid></bluetooth_uuid>
        <android_data_format>LatLonAlt</android_data_format>
        <connection_type>Http</connection_type>
        <baud_rate>0</baud_rate>
        <data_bits>0</data_bits>
        <stop_bits>0</stop_bits>
        <parity>N</parity>
        <server_ip></server_ip>
        <port></port>
        <http_server_address>skipper:s3cret@gps.example.org:8080</http_server_address>
        <http_server_page>/track.php?boat=1&amp;fmt=&lt;nmea&gt;</http_server_page>
        <http_method>POST</http_method>
        <http_nmea_or_url>NMEA</http_nmea_or_url>
        <connection_state>Disconnected</connection_state>
    </Web>
</connections>
)";

// What the file stores of a connection, and its kind, for comparing loads.
auto Stored(const CConnection& c)
{
    // Each atomic member is loaded so the tuple holds plain values that compare with ==. The
    // transport pointers are left out, so two loads of one file compare equal even though each
    // load made its own records.
    return std::make_tuple(c.m_sName, c.m_sCaption, static_cast<int>(c.m_nType.load()), c.m_bServerMode.load(),
                           c.m_bMarvosk.load(), c.GetBluetoothUuid(), c.m_bAndroidNmea.load(), c.m_nBaudRate,
                           c.m_nDataBits, c.m_dStopBits, c.m_cParity, c.m_sServerIp, c.m_sPort, c.m_nComPort,
                           c.GetHttpServer(), c.GetHttpPage(), c.m_bHttpPost.load(), c.m_bHttpNmea.load(),
                           c.m_bConnected.load());
}

// Gives the raw pointers that SaveConnections takes. They stay valid only while the load that owns
// the records is alive.
std::vector<const CConnection*> Pointers(const ConnectionLoad& load)
{
    std::vector<const CConnection*> list;
    for (const auto& connection : load.m_lConnections)
        list.push_back(connection.get());
    return list;
}

// The names come in load order, so comparing two lists also checks the order in which connections
// were kept.
std::vector<std::string> Names(const ConnectionLoad& load)
{
    std::vector<std::string> names;
    for (const auto& connection : load.m_lConnections)
        names.push_back(connection->m_sName);
    return names;
}

// Each line is followed by a newline. An empty history therefore joins to an empty string, which
// the tests compare with "", and one line gives "line\n".
std::string Joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text + "\n";
    return all;
}

// Writes text to the file name in dir and loads that path. The default name is the configuration
// file's own, and later tests check history lines and backup names against it.
ConnectionLoad LoadText(const TempDir& dir, const std::string& text, const std::string& name = kConnectionConfigFile)
{
    const std::string path = dir.File(name);
    WriteFile(path, text);
    return LoadConnections(path);
}

// The 16 children of a connection element, as (element name, text).
using Children = std::vector<std::pair<std::string, std::string>>;

// The order here is the order the reader matches by position: 0 caption, 1 marvosk, 4
// connection_type, 5 baud_rate, 6 data_bits, 7 stop_bits, 8 parity, 9 server_ip, 10 port, 11
// http_server_address, 13 http_method, 15 connection_state. The tests patch children by these
// indices.
Children SerialChildren(const std::string& caption, const std::string& comPort)
{
    return {{"caption", caption},          {"marvosk", "NA"},
            {"bluetooth_uuid", ""},        {"android_data_format", "LatLonAlt"},
            {"connection_type", "Serial"}, {"baud_rate", "4800"},
            {"data_bits", "8"},            {"stop_bits", "1"},
            {"parity", "N"},               {"server_ip", "127.0.0.1"},
            {"port", comPort},             {"http_server_address", "www.example.com"},
            {"http_server_page", "/mypage.php"}, {"http_method", "GET"},
            {"http_nmea_or_url", "URL"},   {"connection_state", "Disconnected"}};
}

// The children of a socket or HTTP connection of the given kind text.
Children SocketChildren(const std::string& name, const std::string& type, const std::string& port)
{
    // Starts from a serial set, so the serial settings a socket connection never uses keep 4800, 8
    // and 1. For ("Chart", "TCPIPServer", "10110") the caption becomes "TCPIPServer@Chart:10110"
    // and the port is "10110".
    Children children = SerialChildren(type + "@" + name + ":" + port, port);
    // Index 4 is connection_type and index 9 is server_ip, which is blanked to match the writer's
    // layout for servers and HTTP connections.
    children[4].second = type;
    children[9].second = "";
    return children;
}

// A connection element; a child named "!--" becomes a comment.
std::string Element(const std::string& name, const Children& children)
{
    // Children are written with no whitespace between them, and each text is used as given without
    // escaping, so a caller can put markup such as a comment inside a child on purpose.
    std::string xml;
    xml.append("<").append(name).append(">");
    for (const auto& [tag, text] : children) {
        // A comment placed among the children must take no position in the positional reading. A
        // case in ChildrenAreMatchedByPosition relies on this.
        if (tag == "!--")
            xml.append("<!--").append(text).append("-->");
        else
            xml.append("<").append(tag).append(">").append(text).append("</").append(tag).append(">");
    }
    // The newline after each element keeps concatenated elements on separate lines of the file.
    return xml.append("</").append(name).append(">\n");
}

std::string Document(const std::string& elements)
{
    // Wraps the elements in the XML declaration and the connections root that the loader looks
    // for.
    return std::string("<?xml version=\"1.0\" ?>\n<connections>\n").append(elements).append("</connections>\n");
}

// The caption and port both follow the number: SerialElement("Old", 4) gives caption "Old@COM4"
// and port "4". Two elements given the same number therefore share a COM port.
std::string SerialElement(const std::string& name, int comPort)
{
    const std::string port = std::to_string(comPort);
    return Element(name, SerialChildren(name + "@COM" + port, port));
}

// count TCP/IP client elements, named Client0, Client1 and so on.
std::string Clients(std::size_t count)
{
    std::string xml;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = "Client" + std::to_string(i);
        Children children = SocketChildren(name, "TCPIPClient", "10110");
        // Sets the caption and index 9, server_ip, both of which SocketChildren leaves in the form
        // used for servers.
        children[0].second = name + "@10.0.0.1:10110";
        children[9].second = "10.0.0.1";
        xml += Element(name, children);
    }
    return xml;
}

// count elements too small to be connections.
std::string Tiny(std::size_t count)
{
    // Each "<a/>" is 4 bytes and counts as one element below the root toward the elements that are
    // read.
    std::string xml;
    for (std::size_t i = 0; i < count; ++i)
        xml += "<a/>";
    return xml;
}

} // namespace

// Loads the eight-element sample, checks each kind's fields, saves to a new file, loads that file,
// and saves again. The reader and writer must agree in both directions.
TEST(ConnectionConfig, SevenKindsLoadSaveAndLoadBackEqual)
{
    TempDir dir;
    const ConnectionLoad first = LoadText(dir, kSevenKinds);
    ASSERT_EQ(first.m_nState, ConfigFileState::Loaded);
    // A load that reads the whole file adds no lines to the activity history.
    EXPECT_EQ(Joined(first.m_lHistory), "");
    ASSERT_EQ(Names(first),
              (std::vector<std::string>{"Harbour", "Plotter", "Logger", "Chart", "Broadcast", "Phone", "Marvosk",
                                        "Web"}));

    const CConnection& serial = *first.m_lConnections[0];
    EXPECT_EQ(serial.m_nType.load(), CONN_SERIAL);
    // The port text "3" of a serial connection gives COM port 3, and the text itself is also kept
    // in m_sPort.
    EXPECT_EQ(serial.m_nComPort, 3u);
    EXPECT_EQ(serial.m_sPort, "3");
    EXPECT_EQ(serial.m_sServerIp, "127.0.0.1");
    EXPECT_EQ(serial.m_nBaudRate, 4800u);
    EXPECT_EQ(serial.m_nDataBits, 7u);
    EXPECT_DOUBLE_EQ(serial.m_dStopBits, 1.5);
    EXPECT_EQ(serial.m_cParity, 'E');
    const CConnection& tcpClient = *first.m_lConnections[1];
    EXPECT_EQ(tcpClient.m_nType.load(), CONN_TCP_CLIENT);
    EXPECT_EQ(tcpClient.m_sServerIp, "192.168.1.20");
    EXPECT_EQ(tcpClient.m_sPort, "10110");
    EXPECT_EQ(first.m_lConnections[2]->m_nType.load(), CONN_UDP_CLIENT);
    EXPECT_EQ(first.m_lConnections[3]->m_nType.load(), CONN_TCP_SERVER);
    EXPECT_EQ(first.m_lConnections[4]->m_nType.load(), CONN_UDP_SERVER);
    const CConnection& phone = *first.m_lConnections[5];
    EXPECT_EQ(phone.m_nType.load(), CONN_ANDROID);
    EXPECT_FALSE(phone.m_bMarvosk);
    EXPECT_TRUE(phone.m_bAndroidNmea);
    EXPECT_EQ(phone.GetBluetoothUuid(), "{B62C4E8D-62CC-404b-BBBF-BF3E3BBB1374}");
    // An Android connection keeps "NA" as its port text and has COM port 0.
    EXPECT_EQ(phone.m_sPort, "NA");
    EXPECT_EQ(phone.m_nComPort, 0u);
    EXPECT_TRUE(first.m_lConnections[6]->m_bMarvosk);
    EXPECT_TRUE(first.m_lConnections[6]->GetBluetoothUuid().empty()) << "the fixed identifier mode";
    const CConnection& web = *first.m_lConnections[7];
    EXPECT_EQ(web.m_nType.load(), CONN_HTTP);
    EXPECT_EQ(web.GetHttpServer(), "skipper:s3cret@gps.example.org:8080");
    EXPECT_EQ(web.GetHttpPage(), "/track.php?boat=1&fmt=<nmea>");
    // m_bHttpPost is compared with 1 because the file's POST method sets it.
    EXPECT_EQ(web.m_bHttpPost, 1);
    EXPECT_TRUE(web.m_bHttpNmea);
    // Server mode is not a child of the element. The loader derives it from the kind, and it is
    // true only for TCP/IP and UDP servers.
    for (const auto& connection : first.m_lConnections) {
        const ConnectionType kind = connection->m_nType;
        EXPECT_EQ(connection->m_bServerMode.load(), kind == CONN_TCP_SERVER || kind == CONN_UDP_SERVER)
            << connection->m_sName;
        EXPECT_FALSE(connection->m_bConnected);
        EXPECT_EQ(connection->m_pComPort, nullptr) << "the connection manager makes the transports";
        EXPECT_EQ(connection->m_pSocket, nullptr);
        EXPECT_EQ(connection->m_pBluetoothServer, nullptr);
        EXPECT_EQ(connection->m_pHttpClient, nullptr);
    }

    const std::string saved = dir.File("saved.xml");
    // saved.xml does not exist yet, so there is no old file to back up.
    const SaveConnectionsResult save = SaveConnections(saved, Pointers(first));
    ASSERT_TRUE(save.m_bSaved) << save.m_sError;
    EXPECT_FALSE(save.m_bBackedUp);
    // kSevenKinds is in the writer's exact layout, so the text saved from the loaded records must
    // equal it. Any change to the writer's indentation or child order breaks this line.
    EXPECT_EQ(ReadFile(saved), kSevenKinds) << "the writer's layout, byte for byte";

    const ConnectionLoad second = LoadConnections(saved);
    ASSERT_EQ(second.m_lConnections.size(), first.m_lConnections.size());
    for (std::size_t i = 0; i < first.m_lConnections.size(); ++i)
        EXPECT_EQ(Stored(*second.m_lConnections[i]), Stored(*first.m_lConnections[i])) << i;
    const std::string again = dir.File("again.xml");
    ASSERT_TRUE(SaveConnections(again, Pointers(second)).m_bSaved);
    // A second round trip must give the same bytes, so nothing drifts from one save to the next.
    EXPECT_EQ(ReadFile(again), ReadFile(saved));
}

// Serial settings that earlier versions stored (their COM port
// customisation took data bits 0 to 9, and an empty field gave 0) and that
// no line opens with load as they were stored: every such connection is in
// the list, nothing is left out to a copy, and a save writes them back.
TEST(ConnectionConfig, SerialSettingsOfEarlierVersionsLoadAndASaveKeepsThem)
{
    // Each row names a connection, the position of the child to change, and its new text.
    // Positions 5, 6 and 7 are baud_rate, data_bits and stop_bits.
    const struct {
        const char* name;
        int child; // the position of the child that holds the setting
        const char* text;
    } settings[] = {
        {"DataBits0", 6, "0"}, {"DataBits4", 6, "4"}, {"DataBits9", 6, "9"}, {"Baud0", 5, "0"}, {"Stop0", 7, "0"},
    };
    std::string elements;
    std::vector<std::string> names;
    // Pre-incremented, so the rows use COM1 to COM5 and no two connections share a COM port that
    // would get one refused.
    int com = 0;
    for (const auto& setting : settings) {
        const std::string port = std::to_string(++com);
        Children children = SerialChildren(std::string(setting.name) + "@COM" + port, port);
        children[setting.child].second = setting.text;
        elements += Element(setting.name, children);
        names.emplace_back(setting.name);
    }
    TempDir dir;
    const std::string path = dir.File(kConnectionConfigFile);
    const ConnectionLoad load = LoadText(dir, Document(elements));
    EXPECT_EQ(load.m_nState, ConfigFileState::Loaded);
    EXPECT_EQ(Joined(load.m_lHistory), "") << "nothing is left out";
    ASSERT_EQ(Names(load), names);
    const auto values = [](const CConnection& c) {
        return std::make_tuple(c.m_nBaudRate, c.m_nDataBits, c.m_dStopBits);
    };
    using Values = std::tuple<unsigned, unsigned, double>;
    // The settings left unchanged keep SerialChildren's 4800, 8 and 1, so each row differs from
    // the defaults only in its one setting.
    EXPECT_EQ(values(*load.m_lConnections[0]), Values(4800, 0, 1.0));
    EXPECT_EQ(values(*load.m_lConnections[1]), Values(4800, 4, 1.0));
    EXPECT_EQ(values(*load.m_lConnections[2]), Values(4800, 9, 1.0));
    EXPECT_EQ(values(*load.m_lConnections[3]), Values(0, 8, 1.0));
    EXPECT_EQ(values(*load.m_lConnections[4]), Values(4800, 8, 0.0));

    // Saves back over the same file the records were loaded from.
    const SaveConnectionsResult saved = SaveConnections(path, Pointers(load));
    ASSERT_TRUE(saved.m_bSaved) << saved.m_sError;
    EXPECT_FALSE(saved.m_bBackedUp) << "the file loaded whole";
    const std::string text = ReadFile(path);
    for (const auto& setting : settings) {
        // The search is limited to the text between the connection's start tag and end tag, so a
        // match in another element does not count.
        const std::size_t begin = text.find(std::string("<") + setting.name + ">");
        const std::size_t end = text.find(std::string("</") + setting.name + ">");
        ASSERT_NE(begin, std::string::npos) << setting.name;
        // kConfigChildren maps a position to its element name, so position 6 gives the name of the
        // data_bits child.
        const std::string child = kConfigChildren[setting.child].name;
        EXPECT_NE(text.substr(begin, end - begin).find("<" + child + ">" + setting.text + "</" + child + ">"),
                  std::string::npos)
            << setting.name << "\n" << text;
    }
    // Loads the saved file again to check that the stored values read back equal those of the
    // first load.
    const ConnectionLoad again = LoadConnections(path);
    ASSERT_EQ(Names(again), names);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(Stored(*again.m_lConnections[i]), Stored(*load.m_lConnections[i])) << names[i];
}

TEST(ConnectionConfig, WriterFormsEachValueByKind)
{
    // Values the record holds in memory that the file stores in its own form.
    CConnection serial("Harbour");
    // COM 12, 9600 baud, 8 data bits, 2 stop bits and odd parity.
    serial.SetComSettings(12, 9600, 8, 2.0, 'O');
    serial.m_sCaption = "Harbour@COM12";
    serial.SetServerIp("10.1.1.1");
    // Written as Connected, but a load starts every connection disconnected, as checked below.
    serial.m_bConnected = true;
    CConnection phone("Phone");
    phone.m_nType = CONN_ANDROID;
    phone.m_sCaption = "Phone@Marvosk";
    phone.m_bMarvosk = true;
    // An Android connection's port text is replaced by "NA" in the file.
    phone.SetPortText("4");
    phone.SetServerIp("10.1.1.1");
    CConnection server("Chart");
    server.m_nType = CONN_TCP_SERVER;
    server.m_sCaption = "TCPIPServer@Chart:10110";
    server.SetPortText("10110");
    // A server's Bluetooth identifier and marvosk flag are not written. The file holds an empty
    // identifier and NA.
    server.SetBluetoothUuid("{ignored}");
    server.m_bMarvosk = true;
    // 1.9 is not one of the stop-bit values 0, 1, 1.5 or 2, so the writer stores its whole number,
    // 1.
    server.m_dStopBits = 1.9;

    TempDir dir;
    const std::string path = dir.File(kConnectionConfigFile);
    // A braced list of pointers to records built here, not loaded, so the writer is tested on
    // values no load would give.
    ASSERT_TRUE(SaveConnections(path, {&serial, &phone, &server}).m_bSaved);
    const std::string text = ReadFile(path);
    const struct {
        const char* element;
        const char* expected;
    } cases[] = {
        {"Harbour", "<server_ip>127.0.0.1</server_ip>"},
        {"Harbour", "<port>12</port>"},
        {"Harbour", "<stop_bits>2</stop_bits>"},
        {"Harbour", "<parity>O</parity>"},
        {"Harbour", "<connection_state>Connected</connection_state>"},
        {"Phone", "<marvosk>YES</marvosk>"},
        {"Phone", "<server_ip>127.0.0.1</server_ip>"},
        {"Phone", "<port>NA</port>"},
        {"Chart", "<marvosk>NA</marvosk>"},
        {"Chart", "<bluetooth_uuid></bluetooth_uuid>"},
        {"Chart", "<stop_bits>1</stop_bits>"},
        {"Chart", "<port>10110</port>"},
    };
    // Each expected child is searched for only inside its own element, between that element's
    // start tag and end tag.
    for (const auto& c : cases) {
        const std::size_t begin = text.find(std::string("<") + c.element + ">");
        const std::size_t end = text.find(std::string("</") + c.element + ">");
        ASSERT_NE(begin, std::string::npos) << c.element;
        EXPECT_NE(text.substr(begin, end - begin).find(c.expected), std::string::npos)
            << c.element << ": " << c.expected << "\n" << text;
    }

    const ConnectionLoad load = LoadConnections(path);
    ASSERT_EQ(load.m_lConnections.size(), 3u);
    EXPECT_FALSE(load.m_lConnections[0]->m_bConnected) << "a loaded connection starts disconnected";
    EXPECT_EQ(load.m_lConnections[0]->m_nComPort, 12u);
    // The stop bits written as "1" come back as 1.0.
    EXPECT_DOUBLE_EQ(load.m_lConnections[2]->m_dStopBits, 1.0);

    const std::string empty = dir.File("empty.xml");
    // An empty list still saves successfully.
    ASSERT_TRUE(SaveConnections(empty, {}).m_bSaved);
    // With no connections the root is written as a self-closed empty element.
    EXPECT_EQ(ReadFile(empty), "<?xml version=\"1.0\" ?>\n<connections/>\n");
    const ConnectionLoad none = LoadConnections(empty);
    EXPECT_EQ(none.m_nState, ConfigFileState::Loaded);
    EXPECT_TRUE(none.m_lConnections.empty());
}

TEST(ConnectionConfig, ChildrenAreMatchedByPosition)
{
    // Builds "Boat" on COM3 with the child at index replaced by a tag and text of the case's
    // choosing, so either a wrong name or a wrong value can be placed at one position.
    const auto withChild = [](int index, const std::string& tag, const std::string& text) {
        Children children = SerialChildren("Boat@COM3", "3");
        children[index] = {tag, text};
        return Element("Boat", children);
    };
    // A client stores serial settings it never uses: any in the stored ranges.
    const auto clientWithChild = [](int index, const std::string& tag, const std::string& text) {
        // Replacing one child of a client keeps the other fifteen as SocketChildren makes them,
        // with port 10110 and an empty server_ip.
        Children children = SocketChildren("Boat", "TCPIPClient", "10110");
        children[index] = {tag, text};
        return Element("Boat", children);
    };
    // Applies an arbitrary edit to the whole child list, for cases that insert or remove children
    // rather than replace one.
    const auto changed = [](const std::function<void(Children&)>& change) {
        Children children = SerialChildren("Boat@COM3", "3");
        change(children);
        return Element("Boat", children);
    };
    // loads says whether Boat must be kept. check runs only on a kept Boat, so it is nullptr where
    // loads is false.
    struct Case {
        const char* what;
        std::string element;
        bool loads;
        std::function<void(const CConnection&)> check;
    };
    // A misnamed child at baud_rate or parity leaves that setting at its default, and the next
    // position is still read. A misnamed caption, port or connection_state drops the whole
    // connection. Numbers take their leading digits after spaces, and a text without digits gives
    // 0.
    const Case cases[] = {
        {"a misnamed baud_rate is passed over", clientWithChild(5, "baudrate", "9600"), true,
         [](const CConnection& c) {
             EXPECT_EQ(c.m_nBaudRate, 0u);
             EXPECT_EQ(c.m_nDataBits, 8u) << "the next position is still read";
         }},
        {"a serial connection's misnamed baud_rate is passed over too: baud 0 is stored as it is",
         withChild(5, "baudrate", "9600"), true, [](const CConnection& c) { EXPECT_EQ(c.m_nBaudRate, 0u); }},
        {"a misnamed parity is passed over", withChild(8, "Parity", "E"), true,
         [](const CConnection& c) { EXPECT_EQ(c.m_cParity, 'N'); }},
        {"a misnamed port drops it", withChild(10, "com", "3"), false, nullptr},
        {"a misnamed caption drops it", withChild(0, "title", "Boat@COM3"), false, nullptr},
        {"a misnamed connection_state drops it", withChild(15, "state", "Disconnected"), false, nullptr},
        {"comments do not shift positions",
         changed([](Children& c) {
             // Inserted at 5 first, before index 0 shifts the list, so this comment still lands
             // just before baud_rate.
             c.insert(c.begin() + 5, {"!--", " baud "});
             // A second comment goes before caption. The reader must skip both, or baud_rate would
             // move off position 5 and read as something else.
             c.insert(c.begin(), {"!--", "first"});
         }),
         true, [](const CConnection& c) { EXPECT_EQ(c.m_nBaudRate, 4800u); }},
        {"too few children", changed([](Children& c) { c.pop_back(); }), false, nullptr},
        {"a child after connection_state", changed([](Children& c) { c.push_back({"extra", "1"}); }), false,
         nullptr},
        {"an unknown kind", withChild(4, "connection_type", "serial"), false, nullptr},
        {"a kind without a text", withChild(4, "connection_type", ""), false, nullptr},
        {"\"get\" reads as POST", withChild(13, "http_method", "get"), true,
         [](const CConnection& c) { EXPECT_EQ(c.m_bHttpPost, 1); }},
        {"a method without a text stays GET", withChild(13, "http_method", ""), true,
         [](const CConnection& c) { EXPECT_EQ(c.m_bHttpPost, 0); }},
        {"a child holding more than a text keeps the default", clientWithChild(5, "baud_rate", "48<!-- -->00"),
         true, [](const CConnection& c) { EXPECT_EQ(c.m_nBaudRate, 0u); }},
        {"numbers read their leading digits", withChild(5, "baud_rate", " 9600 baud"), true,
         [](const CConnection& c) { EXPECT_EQ(c.m_nBaudRate, 9600u); }},
        {"a number without digits is 0", clientWithChild(6, "data_bits", "eight"), true,
         [](const CConnection& c) { EXPECT_EQ(c.m_nDataBits, 0u); }},
        {"a serial connection's data bits without digits are 0 too", withChild(6, "data_bits", "eight"), true,
         [](const CConnection& c) { EXPECT_EQ(c.m_nDataBits, 0u); }},
        {"a number too large refuses it", withChild(5, "baud_rate", "99999999999999999999"), false, nullptr},
        {"stop bits 1.5", withChild(7, "stop_bits", "1.5"), true,
         [](const CConnection& c) { EXPECT_DOUBLE_EQ(c.m_dStopBits, 1.5); }},
        {"stop bits 2", withChild(7, "stop_bits", "2"), true,
         [](const CConnection& c) { EXPECT_DOUBLE_EQ(c.m_dStopBits, 2.0); }},
        {"other stop bits read as their whole number", withChild(7, "stop_bits", "1.7"), true,
         [](const CConnection& c) { EXPECT_DOUBLE_EQ(c.m_dStopBits, 1.0); }},
        {"parity is the first character", withChild(8, "parity", "Even"), true,
         [](const CConnection& c) { EXPECT_EQ(c.m_cParity, 'E'); }},
        {"texts compare exactly", withChild(1, "marvosk", "yes"), true,
         [](const CConnection& c) { EXPECT_FALSE(c.m_bMarvosk); }},
        {"Connected comes back disconnected", withChild(15, "connection_state", "Connected"), true,
         [](const CConnection& c) { EXPECT_FALSE(c.m_bConnected); }},
    };
    // Each case gets its own directory, so one case's file and backup do not affect the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Each case puts Boat after a good serial "Before" on COM1. A dropped Boat leaves exactly
        // one connection, and the kept Before shows the file was still read.
        const ConnectionLoad load = LoadText(dir, Document(SerialElement("Before", 1) + c.element));
        // One refused connection does not change the file's state from Loaded.
        EXPECT_EQ(load.m_nState, ConfigFileState::Loaded);
        ASSERT_EQ(load.m_lConnections.size(), c.loads ? 2u : 1u) << c.element;
        EXPECT_EQ(load.m_lConnections[0]->m_sName, "Before");
        if (c.loads) {
            EXPECT_TRUE(load.m_lHistory.empty()) << Joined(load.m_lHistory);
            // Index 1 is Boat, the second element.
            c.check(*load.m_lConnections[1]);
        } else {
            // A dropped connection gives two history lines: its own, and the line that names the
            // backup.
            ASSERT_EQ(load.m_lHistory.size(), 2u) << "its line, and the one naming the backup";
            // rfind at position 0 tests that the line starts with this text, which names the
            // connection and the file's full path.
            EXPECT_EQ(load.m_lHistory[0].rfind("Connection \"Boat\" in " + dir.File(kConnectionConfigFile) +
                                                   " was not loaded: ",
                                               0),
                      0u)
                << load.m_lHistory[0];
        }
    }
}

TEST(ConnectionConfig, FileStatesAndWhatTheCallerShows)
{
    // 64 MiB is the largest file the loader reads. The two size cases sit one byte apart, on
    // either side of it.
    constexpr std::size_t kLargestFile = 64 * 1024 * 1024;
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        ConfigFileState state;
        // Whether ShowCorruptedBox is expected. Only the two root cases here expect it; a damaged
        // or unreadable file reports through the history instead.
        bool box;
        // The number of history lines the load must give.
        std::size_t history;
    };
    const Case cases[] = {
        {"missing", [](const std::string&) {}, ConfigFileState::Missing, false, 0},
        {"an empty connections element", [](const std::string& p) { WriteFile(p, "<connections></connections>"); },
         ConfigFileState::Loaded, false, 0},
        {"another root",
         [](const std::string& p) {
             // A root named connection, in the singular, is not the root the loader accepts, even
             // though a good connection follows.
             WriteFile(p, "<?xml version=\"1.0\" ?>\n<connection>" + SerialElement("A", 1) + "</connection>");
         },
         ConfigFileState::WrongRoot, true, 0},
        {"no root element", [](const std::string& p) { WriteFile(p, "<?xml version=\"1.0\" ?>\n<!-- none -->\n"); },
         ConfigFileState::WrongRoot, true, 0},
        {"an empty file", [](const std::string& p) { WriteFile(p, ""); }, ConfigFileState::Damaged, false, 1},
        {"not XML", [](const std::string& p) { WriteFile(p, std::string("\x7f" "ELF\0\1\2<<>>&&", 14)); },
         ConfigFileState::Damaged, false, 1},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         ConfigFileState::Unreadable, false, 1},
        {"a FIFO, not waited on", [](const std::string& p) { mkfifo(p.c_str(), 0600); },
         ConfigFileState::Unreadable, false, 1},
        {"64 MiB, the largest file read",
         [](const std::string& p) {
             // The two root tags plus padding spaces make the file exactly kLargestFile bytes.
             const std::string root = "<connections>", end = "</connections>";
             // 67108864 minus 13 minus 14 spaces, so the whole text is 67108864 bytes and still
             // loads.
             WriteFile(p, root + std::string(kLargestFile - root.size() - end.size(), ' ') + end);
         },
         ConfigFileState::Loaded, false, 0},
        {"one byte over 64 MiB",
         [](const std::string& p) {
             // The root is never closed. The file is refused by its size before its text matters.
             WriteFile(p, "<connections>");
             // Extends the file with zero bytes to 67108865 bytes, one over the largest read.
             std::filesystem::resize_file(p, kLargestFile + 1);
         },
         ConfigFileState::Unreadable, false, 1},
    };
    // Every case gets a fresh directory, since the FIFO and folder cases leave entries that cannot
    // be overwritten with WriteFile.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File(kConnectionConfigFile);
        // The case makes the file, or for missing makes nothing at all.
        c.make(path);
        const ConnectionLoad load = LoadConnections(path);
        EXPECT_EQ(load.m_nState, c.state);
        EXPECT_EQ(load.ShowCorruptedBox(), c.box);
        // No case here yields connections: the files that load hold none.
        EXPECT_TRUE(load.m_lConnections.empty());
        EXPECT_EQ(load.m_lHistory.size(), c.history) << Joined(load.m_lHistory);
        // Every history line names the file's path, so the user can find the file it refers to.
        for (const std::string& text : load.m_lHistory)
            EXPECT_NE(text.find(path), std::string::npos) << text;
    }
}

namespace {

// A file gives at most 256 connections; 512 elements below the root are
// read, so a load gives at most 514 lines for the activity history.
constexpr std::size_t kMostLoaded = 256;
// Elements below the root beyond this count are not read one by one; they are reported together.
constexpr std::size_t kMostRead = 512;
// 512 lines for the elements read, one for all those left unread, and one naming the backup: 514.
constexpr std::size_t kMostHistoryLines = kMostRead + 2;

} // namespace

// Each case writes one hostile document and checks the state, which connections survive, the bound
// on history lines, whether the backup is named, and the reason text.
TEST(ConnectionConfig, HostileFilesLoadTheirGoodConnections)
{
    // Good is on COM1 and AlsoGood on COM2, so neither is refused as a duplicate of the other.
    const std::string good = SerialElement("Good", 1);
    const std::string alsoGood = SerialElement("AlsoGood", 2);
    // Cut 120 bytes past the start of Cut, so the document ends inside Cut's children while Good
    // and AlsoGood are complete and are kept.
    const std::string threeWithTheLastCut = [&] {
        const std::string whole = Document(good + alsoGood + SerialElement("Cut", 3));
        return whole.substr(0, whole.find("<Cut>") + 120);
    }();
    // Only the caption changes. Port 9 keeps the connection clear of Good's and AlsoGood's COM
    // ports.
    const auto captioned = [](const std::string& caption) {
        return Element("Renamed", SerialChildren(caption, "9"));
    };
    // 10000 clients after Good make 10001 elements below the root, far beyond the 512 that are
    // read.
    const std::string many = Clients(10000);
    std::vector<std::string> manyLoaded{"Good"};
    // Good plus Client0 to Client254 is 256 names, the most connections a file gives.
    for (std::size_t i = 0; manyLoaded.size() < kMostLoaded; ++i)
        manyLoaded.push_back("Client" + std::to_string(i));
    // 100000 nested a elements, closed in reverse order, placed inside a caption below.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    for (int i = 0; i < 100000; ++i)
        deep += "</a>";
    // 1 MiB of elements too small to be connections, after a good one.
    constexpr std::size_t kTiny = 1024 * 1024 / 4;
    // 1024 * 1024 / 4 = 262144 elements of 4 bytes, one MiB in all.
    const std::string tiny = Tiny(kTiny);
    // Five bytes short of the end. The document ends with "</connections>\n", so the cut leaves
    // "</connecti" and the root is never closed.
    const std::size_t tinyCut = Document(good + tiny).size() - 5;
    // Good plus 262144 tiny elements make 262145 elements. 512 are read, so the line reports
    // 261633 as unread.
    const std::string tinyUnread =
        std::to_string(1 + kTiny - kMostRead) + " more elements in ";

    // One start tag with 10000 empty attributes, a0 to a9999, self-closed.
    std::string attributes = "<Attributes";
    for (int i = 0; i < 10000; ++i)
        attributes += " a" + std::to_string(i) + "=\"\"";
    attributes += "/>";

    // A connection "Bad" of the kind whose child at index holds text.
    const auto bad = [](const std::string& type, int index, const std::string& text) {
        // A serial Bad takes COM9. Any other kind takes port 9 through SocketChildren. Only the
        // one child at index then differs.
        Children children = type == "Serial" ? SerialChildren("Bad@COM9", "9") : SocketChildren("Bad", type, "9");
        children[index].second = text;
        return Element("Bad", children);
    };
    // The edges of every range, in one file that loads whole.
    const std::string edges = [&] {
        // COM256, baud 999999, 2 stop bits and parity S are each at the top of their ranges.
        Children serial = SerialChildren("S@COM256", "256");
        serial[5].second = "999999";
        serial[6].second = "8";
        serial[7].second = "2";
        serial[8].second = "S";
        // Baud 1, 5 data bits and stop bits 1.5 are low edges. The parity text "Mark" is read as
        // its first character, M.
        Children low = SerialChildren("Z@COM2", "2");
        low[5].second = "1";
        low[6].second = "5";
        low[7].second = "1.5";
        low[8].second = "Mark";
        // Every kind stores what earlier versions stored, also serial
        // settings no line opens with.
        Children serialZeros = SerialChildren("SZ@COM3", "3");
        // Zero baud, data bits and stop bits, all accepted for a serial connection.
        serialZeros[5].second = "0";
        serialZeros[6].second = "0";
        serialZeros[7].second = "0";
        Children serialNine = SerialChildren("SN@COM4", "4");
        // 9 data bits, the top of their range.
        serialNine[6].second = "9";
        // A TCP/IP client on port 1, the lowest port, with zero serial settings.
        Children zeros = SocketChildren("Low", "TCPIPClient", "1");
        zeros[5].second = "0";
        zeros[6].second = "0";
        zeros[7].second = "0";
        // A UDP server on port 65535, the highest port, with its serial settings at their tops.
        Children highs = SocketChildren("High", "UDPServer", "65535");
        highs[5].second = "999999";
        highs[6].second = "9";
        highs[7].second = "2";
        // Six connections, each on its own COM port or server port, so none is refused as a
        // duplicate.
        return Element("S", serial) + Element("Z", low) + Element("SZ", serialZeros) + Element("SN", serialNine) +
               Element("Low", zeros) + Element("High", highs);
    }();

    struct Case {
        const char* what;
        std::string text;
        ConfigFileState state;
        std::vector<std::string> loaded;
        std::string reason; // in the activity history; empty: nothing there
    };
    // Numbers are refused, not wrapped. 18446744073709555616 is 2^64 + 4000, which taken modulo
    // 2^64 would be port 4000, and 4294967297 would be COM 1 in 32 bits, yet each must give the
    // range line. With duplicate names, COM ports or server ports, the later one is left out. A
    // UDP server may still share 10110 with a TCP/IP server.
    const Case cases[] = {
        {"truncated XML", threeWithTheLastCut,
         ConfigFileState::Damaged, {"Good", "AlsoGood"}, "\"Cut\" in"},
        {"a 10 MB text node", Document(good + captioned(std::string(10 * 1024 * 1024, 'x')) + alsoGood),
         ConfigFileState::Loaded, {"Good", "Renamed", "AlsoGood"}, ""},
        {"10000 connections: more tags than the elements read hold", Document(good + many),
         ConfigFileState::Damaged, manyLoaded, std::to_string(10001 - kMostRead) + " more elements in "},
        {"1 MiB of tiny elements", Document(good + tiny), ConfigFileState::Damaged, {"Good"}, tinyUnread},
        {"1 MiB of tiny elements in one", Document(good + "<Many>" + tiny + "</Many>" + alsoGood),
         ConfigFileState::Damaged, {"Good", "AlsoGood"},
         "it holds more than 68 tags"},
        {"1 MiB of tiny elements, cut short in the end tag", Document(good + tiny).substr(0, tinyCut),
         ConfigFileState::Damaged, {"Good"}, tinyUnread},
        {"a name with a digit first", Document(good + SerialElement("1Boat", 5) + alsoGood),
         ConfigFileState::Damaged, {"Good", "AlsoGood"}, "\"1Boat\" in"},
        {"a name XML does not allow", Document(good + SerialElement("B\xc3\x97t", 5) + alsoGood),
         ConfigFileState::Loaded, {"Good", "AlsoGood"}, "not a valid XML element name"},
        {"COM 0 and 9999",
         Document(good + SerialElement("Zero", 0) + SerialElement("Big", 9999) + SerialElement("Top", 256)),
         ConfigFileState::Loaded, {"Good", "Top"}, "COM port \"9999\""},
        {"a COM port beyond 32 bits", Document(good + Element("Wrap", SerialChildren("W", "4294967297"))),
         ConfigFileState::Loaded, {"Good"}, "COM port \"4294967297\""},
        {"a duplicate name", Document(good + SerialElement("Good", 2)), ConfigFileState::Loaded, {"Good"},
         "same name"},
        {"a duplicate COM port", Document(good + SerialElement("Other", 1)), ConfigFileState::Loaded, {"Good"},
         "COM1 is used"},
        {"a duplicate server port",
         Document(Element("S1", SocketChildren("S1", "TCPIPServer", "10110")) +
                  Element("S2", SocketChildren("S2", "TCPIPServer", "10110")) +
                  Element("U1", SocketChildren("U1", "UDPServer", "10110"))),
         ConfigFileState::Loaded, {"S1", "U1"}, "port 10110 is used by an earlier TCP/IP server"},
        {"elements nested 100000 deep",
         Document(good + Element("Deep", {{"caption", deep}}) + alsoGood), ConfigFileState::Damaged,
         {"Good", "AlsoGood"}, "\"Deep\" in"},
        {"an unclosed comment", Document(good) + "<!-- ", ConfigFileState::Damaged, {"Good"}, ""},
        {"a tag of 10000 attributes", Document(good + attributes + alsoGood), ConfigFileState::Damaged,
         {"Good", "AlsoGood"}, "holds a tag of more than 64 attributes"},
        {"a tag of 10000 attributes: its element is left out", Document(good + attributes + alsoGood),
         ConfigFileState::Damaged, {"Good", "AlsoGood"}, "a tag in it holds more than 64 attributes"},
        {"every number at the edge of its range", Document(good + edges), ConfigFileState::Loaded,
         {"Good", "S", "Z", "SZ", "SN", "Low", "High"}, ""},
        {"a TCP/IP server port -1", Document(good + bad("TCPIPServer", 10, "-1")), ConfigFileState::Loaded,
         {"Good"}, "its port \"-1\" is not a number from 1 to 65535"},
        {"a UDP server port 70000", Document(good + bad("UDPServer", 10, "70000")), ConfigFileState::Loaded,
         {"Good"}, "its port \"70000\" is not"},
        {"a TCP/IP server port 65536", Document(good + bad("TCPIPServer", 10, "65536")), ConfigFileState::Loaded,
         {"Good"}, "its port \"65536\" is not"},
        {"a server port beyond 64 bits", Document(good + bad("TCPIPServer", 10, "99999999999999999999999")),
         ConfigFileState::Loaded, {"Good"}, "its port \"99999999999999999999999\" is not"},
        // Numbers that would wrap around 2^64 to a number in range.
        {"a server port of 2^64 + 4000", Document(good + bad("TCPIPServer", 10, "18446744073709555616")),
         ConfigFileState::Loaded, {"Good"}, "its port \"18446744073709555616\" is not"},
        {"a client port of 2^64 + 1", Document(good + bad("UDPClient", 10, "18446744073709551617")),
         ConfigFileState::Loaded, {"Good"}, "its port \"18446744073709551617\" is not"},
        {"a COM port of 2^64 + 3", Document(good + Element("Wrap", SerialChildren("W", "18446744073709551619"))),
         ConfigFileState::Loaded, {"Good"}, "COM port \"18446744073709551619\""},
        {"a baud rate of 2^64 + 4800", Document(good + bad("Serial", 5, "18446744073709556416")),
         ConfigFileState::Loaded, {"Good"}, "its baud_rate \"18446744073709556416\" is not"},
        {"data bits of 2^64 + 8", Document(good + bad("Serial", 6, "18446744073709551624")),
         ConfigFileState::Loaded, {"Good"}, "its data_bits \"18446744073709551624\" is not"},
        {"stop bits of 2^64 + 1", Document(good + bad("Serial", 7, "18446744073709551617")),
         ConfigFileState::Loaded, {"Good"}, "its stop_bits \"18446744073709551617\" is not"},
        {"a TCP/IP client port 0", Document(good + bad("TCPIPClient", 10, "0")), ConfigFileState::Loaded,
         {"Good"}, "its port \"0\" is not"},
        {"a UDP client without a port", Document(good + bad("UDPClient", 10, "")), ConfigFileState::Loaded,
         {"Good"}, "its port \"\" is not"},
        {"a baud rate -9600", Document(good + bad("Serial", 5, "-9600")), ConfigFileState::Loaded, {"Good"},
         "its baud_rate \"-9600\" is not a number from 0 to 999999"},
        {"a baud rate 1000000", Document(good + bad("TCPIPClient", 5, "1000000")), ConfigFileState::Loaded,
         {"Good"}, "its baud_rate \"1000000\" is not"},
        {"data bits 10", Document(good + bad("Serial", 6, "10")), ConfigFileState::Loaded, {"Good"},
         "its data_bits \"10\" is not a number from 0 to 9"},
        {"stop bits 3", Document(good + bad("Serial", 7, "3")), ConfigFileState::Loaded, {"Good"},
         "its stop_bits \"3\" is not 0, 1, 1.5 or 2"},
        {"stop bits -1", Document(good + bad("Serial", 7, "-1")), ConfigFileState::Loaded, {"Good"},
         "its stop_bits \"-1\" is not"},
        {"a client's data bits 10", Document(good + bad("TCPIPClient", 6, "10")), ConfigFileState::Loaded,
         {"Good"}, "its data_bits \"10\" is not a number from 0 to 9"},
        {"parity X", Document(good + bad("Serial", 8, "X")), ConfigFileState::Loaded, {"Good"},
         "its parity \"X\" is not one of NOEMS"},
        {"a caption that is not UTF-8", Document(good + bad("Serial", 0, "Bad\xff\xfe")), ConfigFileState::Loaded,
         {"Good"}, "its caption is not valid UTF-8"},
        {"a name that is not UTF-8", Document(good + SerialElement("B\xc3t", 5) + alsoGood), ConfigFileState::Loaded,
         {"Good", "AlsoGood"}, "its name is not valid UTF-8"},
    };
    // A fresh directory per case keeps each case's backup name from being taken by an earlier
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Every case is written under the configuration file's name, which the backup's name is
        // formed from.
        const ConnectionLoad load = LoadText(dir, c.text);
        EXPECT_EQ(load.m_nState, c.state);
        EXPECT_EQ(Names(load), c.loaded);
        const std::string history = Joined(load.m_lHistory);
        // Holds even for the 10000-element and one-MiB cases: the line count is bounded by the
        // elements read.
        EXPECT_LE(load.m_lHistory.size(), kMostHistoryLines) << "a line for each element read at most";
        // The backup is named when a connection was left out or the document was damaged, and only
        // then.
        EXPECT_EQ(history.find(dir.File(kConnectionConfigFile) + ".bak") != std::string::npos,
                  load.m_nLeftOut > 0 || c.state == ConfigFileState::Damaged)
            << "the backup the next save keeps is named";
        if (!c.reason.empty()) {
            EXPECT_NE(history.find(c.reason), std::string::npos) << history.substr(0, 2000);
        } else if (c.state == ConfigFileState::Loaded) {
            EXPECT_EQ(history, "");
        }
    }
}

// The bounds at their edges: the 256th connection is loaded, the 257th left
// out; the 512th element below the root is read, the 513th left unread,
// with one line for all those unread.
TEST(ConnectionConfig, TheBoundsOfAFileHoldAtTheirEdges)
{
    // Each case gives the exact number of connections loaded and of history lines, plus whether
    // the line for unread elements appears.
    struct Case {
        const char* what;
        std::string text;
        std::size_t loaded;
        std::size_t historyLines;
        std::string reason; // in the activity history; empty: nothing there
        bool unreadLine;
    };
    // With exactly one element over 512, the line for the unread ones reads "1 more elements in ".
    const std::string unread = "1 more elements in ";
    // 257 connections: 256 kept, plus lines for the left-out one and the backup. 512 elements: 511
    // tiny lines plus the backup line. 513 elements: 511 tiny lines read after the client, the
    // unread line and the backup, 513. 513 tiny alone: 512 + 1 + 1 = 514.
    const Case cases[] = {
        {"256 connections", Document(Clients(256)), 256, 0, "", false},
        {"257 connections", Document(Clients(257)), 256, 2, "the file holds more than 256 connections", false},
        {"512 elements", Document(Clients(1) + Tiny(511)), 1, 512, "", false},
        {"513 elements", Document(Clients(1) + Tiny(512)), 1, 513, "only the first 512 below <connections> are read",
         true},
        {"513 elements, none a connection: the most lines", Document(Tiny(513)), 0, kMostHistoryLines, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const ConnectionLoad load = LoadText(dir, c.text);
        const std::string history = Joined(load.m_lHistory);
        EXPECT_EQ(load.m_lConnections.size(), c.loaded);
        EXPECT_EQ(load.m_lHistory.size(), c.historyLines) << history.substr(0, 2000);
        // The message shows the tail of the history, where the unread line sits.
        EXPECT_EQ(history.find(unread) != std::string::npos, c.unreadLine)
            << history.substr(history.size() > 600 ? history.size() - 600 : 0);
        if (!c.reason.empty()) {
            EXPECT_NE(history.find(c.reason), std::string::npos) << history.substr(0, 2000);
        }
    }
}

TEST(ConnectionConfig, CaptionsThatCannotNameALogFileAreMadeAnew)
{
    // Every serial case uses COM7, so a caption made anew is the name followed by "@COM7".
    const auto serial = [](const std::string& name, const std::string& caption) {
        return Element(name, SerialChildren(caption, "7"));
    };
    Children client = SocketChildren("Rover", "TCPIPClient", "10110");
    // An emptied caption and a server address holding slashes and a control character; the made
    // caption is built from this address.
    client[0].second = "";
    client[9].second = "../../etc/\x01host";
    // An Http element with an empty port. Its caption holds slashes, so it is made anew from the
    // address at index 11.
    Children web = SocketChildren("Web", "Http", "");
    web[0].second = "Web@http://gps.example.org/x";
    web[11].second = "http://gps.example.org/x";
    // A usable caption is kept. Otherwise a serial caption is made as name@COMn, here Boat@COM7,
    // and a socket caption as name@address:port with slashes and control characters turned into
    // underscores, so "../../etc/\x01host" gives ".._.._etc__host". For Http no port follows. 255
    // bytes are kept and 256 are not.
    const struct {
        const char* what;
        std::string element;
        std::string caption;
    } cases[] = {
        {"kept", serial("Boat", "My boat @ COM7"), "My boat @ COM7"},
        {"empty", serial("Boat", ""), "Boat@COM7"},
        {"a path", serial("Boat", "../../home/user/.bashrc"), "Boat@COM7"},
        {"a control character", serial("Boat", "Boat\tCOM7"), "Boat@COM7"},
        {"a C1 control character", serial("Boat", "Boat\xc2\x85"), "Boat@COM7"},
        {"longer than 255 bytes", serial("Boat", std::string(256, 'c')), "Boat@COM7"},
        {"255 bytes", serial("Boat", std::string(255, 'c')), std::string(255, 'c')},
        {"made from a hostile address", Element("Rover", client), "Rover@.._.._etc__host:10110"},
        {"made from a server address with a scheme", Element("Web", web), "Web@http:__gps.example.org_x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const ConnectionLoad load = LoadText(dir, Document(c.element));
        ASSERT_EQ(load.m_lConnections.size(), 1u) << Joined(load.m_lHistory);
        EXPECT_EQ(load.m_lConnections[0]->m_sCaption, c.caption);
        // Whatever caption results must pass IsUsableCaption.
        EXPECT_TRUE(IsUsableCaption(load.m_lConnections[0]->m_sCaption));
    }

    // A long made caption is cut, without splitting a character.
    Children longClient = SocketChildren("Rover", "TCPIPClient", "1");
    longClient[0].second = "";
    // 300 bytes alternating \xc3 and \xa9, which is 150 two-byte characters.
    longClient[9].second = std::string(300, '\xc3');
    for (std::size_t i = 1; i < longClient[9].second.size(); i += 2)
        longClient[9].second[i] = '\xa9';
    TempDir dir;
    const ConnectionLoad load = LoadText(dir, Document(Element("Rover", longClient)));
    ASSERT_EQ(load.m_lConnections.size(), 1u);
    const std::string& cut = load.m_lConnections[0]->m_sCaption;
    // Cut to fit 255 bytes: 6 + 124 * 2 = 254. A 125th character would end at byte 256, so the cut
    // stops one byte early rather than leave half a character. The port does not survive the cut.
    EXPECT_EQ(cut.size(), 254u) << "\"Rover@\" and 124 two-byte characters";
    EXPECT_EQ(cut.substr(0, 8), "Rover@\xc3\xa9");

    // Two connections may not share a caption: the later one gets a made one,
    // and is left out when that is taken as well.
    const ConnectionLoad shared = LoadText(
        dir, Document(Element("A", SerialChildren("E@COM11", "7")) + Element("B", SerialChildren("E@COM11", "8")) +
                      Element("E", SerialChildren("E@COM11", "11"))));
    std::vector<std::string> captions;
    for (const auto& connection : shared.m_lConnections)
        captions.push_back(connection->m_sCaption);
    // A keeps E@COM11 even though it is on COM7. B's caption is taken, so B gets B@COM8. E's made
    // caption would be E@COM11, which is also taken, so E is left out.
    EXPECT_EQ(captions, (std::vector<std::string>{"E@COM11", "B@COM8"}));
    ASSERT_EQ(shared.m_lHistory.size(), 2u) << "its line, and the one naming the backup";
    EXPECT_NE(shared.m_lHistory[0].find("\"E\" in"), std::string::npos) << shared.m_lHistory[0];
    EXPECT_NE(shared.m_lHistory[0].find("same caption"), std::string::npos) << shared.m_lHistory[0];
}

TEST(ConnectionConfig, ElementNames)
{
    // Names start with a letter or underscore and may then hold digits, hyphens, dots and colons,
    // and may use UTF-8 letters. Malformed UTF-8 (a lone \xff, a cut \xc3, an encoded surrogate),
    // a space, a slash, an ampersand and the multiplication sign \xc3\x97 are refused wherever
    // they stand.
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"Boat", true},        {"_boat_2", true},      {"a-b.c", true},        {"K\xc3\xbcste", true},
        {"\xc3\xa9t\xc3\xa9", true}, {"ns:boat", true}, {"1Boat", false},      {"", false},
        {"a b", false},        {"a/b", false},         {"-a", false},          {".a", false},
        {"a\xff", false},      {"B\xc3\x97t", false},  {"\xc3\x97t", false},  {"a\xc3", false},
        {"a&b", false},        {"a\xed\xa0\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidElementName(c.name), c.valid) << c.name;
}

TEST(ConnectionConfig, SaveWritesMode0600AndKeepsAFileThatDidNotLoadWhole)
{
    // A connection "Old" of the kind whose child at index holds text.
    const auto odd = [](const std::string& type, int index, const std::string& text) {
        // Port 10110, so the kinds that claim a port are clear of other connections.
        Children children = SocketChildren("Old", type, "10110");
        children[index].second = text;
        return Element("Old", children);
    };
    TempDir dir;
    // The sample is loaded once, and the same records are saved in every case.
    const ConnectionLoad source = LoadText(dir, kSevenKinds);
    ASSERT_EQ(source.m_lConnections.size(), 8u);
    const std::vector<const CConnection*> list = Pointers(source);

    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        bool backedUp;
    };
    // backedUp is true when the file in place did not load whole: damaged, wrong root, empty, too
    // large, or read whole with a connection left out.
    const Case cases[] = {
        {"no file yet", [](const std::string&) {}, false},
        {"a good file, readable by all", [](const std::string& p) {
             WriteFile(p, Document(SerialElement("Old", 4)));
             // Made 0644 so the save must set 0600 itself rather than keep the old file's mode.
             chmod(p.c_str(), 0644);
         }, false},
        {"a damaged file", [](const std::string& p) { WriteFile(p, Document(SerialElement("1Old", 4))); }, true},
        {"another root", [](const std::string& p) { WriteFile(p, "<settings/>"); }, true},
        {"an empty file", [](const std::string& p) { WriteFile(p, ""); }, true},
        {"a file larger than the limit", [](const std::string& p) {
             WriteFile(p, "<connections>");
             // 64 MiB plus 10 bytes, past the largest file that is read.
             std::filesystem::resize_file(p, 64 * 1024 * 1024 + 10);
         }, true},
        // Files that read as a whole but left a connection out.
        {"an unknown kind", [&](const std::string& p) { WriteFile(p, Document(odd("Modem", 4, "Modem"))); }, true},
        {"a 257th connection", [](const std::string& p) {
             std::string all;
             // Old1 to Old257 on COM1 to COM257. The 257th is beyond the connection limit.
             for (int i = 1; i <= 257; ++i)
                 all += SerialElement("Old" + std::to_string(i), i);
             WriteFile(p, Document(all));
         }, true},
        {"COM 300", [](const std::string& p) { WriteFile(p, Document(SerialElement("Old", 300))); }, true},
        {"a duplicate name", [](const std::string& p) {
             WriteFile(p, Document(SerialElement("Old", 4) + SerialElement("Old", 5)));
         }, true},
        {"a server port 70000", [&](const std::string& p) { WriteFile(p, Document(odd("TCPIPServer", 10, "70000"))); },
         true},
        {"a caption that is not UTF-8", [&](const std::string& p) {
             WriteFile(p, Document(odd("TCPIPClient", 0, "Old\xff")));
         }, true},
    };
    // A mask of 0 keeps the process mask from lowering modes, so 0600 shows the mode the save
    // sets. The old mask is restored after the loop.
    const mode_t oldMask = umask(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        const std::string path = folder.File(kConnectionConfigFile);
        // ".bak" alone is the user's own name. The save's copies take ".bak-" and more, so this
        // file must stay exactly as written.
        const std::string users = path + ".bak"; // the user's own copy
        WriteFile(users, "an older backup");
        c.make(path);
        // The old bytes are copied into the outer dir, outside folder, so this copy does not
        // appear in the listing below.
        const std::string old = dir.File("old");
        if (std::filesystem::exists(path))
            std::filesystem::copy_file(path, old, std::filesystem::copy_options::overwrite_existing);

        const SaveConnectionsResult result = SaveConnections(path, list);
        ASSERT_TRUE(result.m_bSaved) << result.m_sError;
        EXPECT_EQ(result.m_bBackedUp, c.backedUp);
        // Every case saves the same records, so the file equals the sample whatever was there
        // before.
        EXPECT_EQ(ReadFile(path), kSevenKinds);
        EXPECT_EQ(ModeOf(path), 0600u);
        EXPECT_EQ(ReadFile(users), "an older backup") << "a copy of the user's own is never replaced";
        // The sorted entries in folder must be exactly the file, the user's .bak and, when a copy
        // was kept, that copy.
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        std::vector<std::string> expected{kConnectionConfigFile, std::string(kConnectionConfigFile) + ".bak"};
        if (c.backedUp) {
            const std::string name = std::filesystem::path(result.m_sBackup).filename().string();
            EXPECT_EQ(result.m_sBackup, folder.File(name)) << "beside the file";
            // rfind at 0 checks that the copy's name starts with the file's name followed by
            // ".bak-".
            EXPECT_EQ(name.rfind(std::string(kConnectionConfigFile) + ".bak-", 0), 0u) << name;
            EXPECT_TRUE(SameBytes(result.m_sBackup, old)) << "the old bytes, all of them";
            EXPECT_EQ(ModeOf(result.m_sBackup), 0600u);
            // The history text names the copy's path.
            EXPECT_NE(result.m_sHistory.find(result.m_sBackup), std::string::npos) << result.m_sHistory;
            expected.push_back(name);
        } else {
            EXPECT_EQ(result.m_sBackup, "");
            EXPECT_EQ(result.m_sHistory, "");
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files, expected) << "no temporary file is left";
    }
    umask(oldMask);
}

TEST(ConnectionConfig, AFailedSaveNamesTheFileAndChangesNothing)
{
    TempDir dir;
    CConnection good("Good");
    // COM1, 4800 baud, 8 data bits, 1 stop bit, no parity.
    good.SetComSettings(1, 4800, 8, 1, 'N');
    good.m_sCaption = "Good@COM1";
    CConnection digitFirst("1Boat");
    digitFirst.SetComSettings(2, 4800, 8, 1, 'N');
    CConnection unknownKind("Odd");
    // 9 lies outside the kinds the writer knows.
    unknownKind.m_nType = static_cast<ConnectionType>(9);

    struct Case {
        const char* what;
        std::string path;
        std::vector<const CConnection*> list;
        std::function<void(const std::string&)> make;
        const char* reason;
    };
    // Each case whose path can be a file writes "before" there first, so a failed save must leave
    // that text.
    const Case cases[] = {
        {"a folder that does not exist", dir.File("missing/") + kConnectionConfigFile, {&good},
         [](const std::string&) {}, "No such file or directory"},
        {"a folder in its place", dir.File("folder.xml"), {&good},
         [](const std::string& p) { std::filesystem::create_directory(p); }, "not a regular file"},
        {"a name that is not an element name", dir.File("digit.xml"), {&good, &digitFirst},
         [](const std::string& p) { WriteFile(p, "before"); }, "\"1Boat\" is not a valid XML element name"},
        {"an unknown kind", dir.File("kind.xml"), {&good, &unknownKind},
         [](const std::string& p) { WriteFile(p, "before"); }, "unknown kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(c.path);
        // Checked after make. Only the "before" files count; a missing path or a folder has no
        // contents to keep.
        const bool existed = std::filesystem::is_regular_file(c.path);
        const SaveConnectionsResult result = SaveConnections(c.path, c.list);
        EXPECT_FALSE(result.m_bSaved);
        // The message starts with the fixed text and the full path, followed by the reason.
        EXPECT_EQ(result.m_sError.rfind("The connections could not be saved to " + c.path + ": ", 0), 0u)
            << result.m_sError;
        EXPECT_NE(result.m_sError.find(c.reason), std::string::npos) << result.m_sError;
        if (existed) {
            EXPECT_EQ(ReadFile(c.path), "before");
            // No name starting with the path and a dot, so no temporary file or copy, may be left
            // beside it. Names and kinds are checked before anything is written.
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
                EXPECT_EQ(entry.path().string().rfind(c.path + ".", 0), std::string::npos)
                    << "nothing is written before the check: " << entry.path();
        }
    }
}

// The temporary files of saves of the configuration file in dir: its name,
// ".quarn-save-" and six letters or digits, regular files.
std::vector<std::string> SaveTemporaries(const TempDir& dir)
{
    // Used by the kill and concurrency tests to count the temporaries a save left behind.
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        const std::string prefix = std::string(kConnectionConfigFile) + ".quarn-save-";
        const auto alphanumeric = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
        // Exactly six letters or digits must follow the prefix. is_regular_file follows links, so
        // is_symlink is also checked to leave out a link to a regular file.
        if (name.starts_with(prefix) && name.size() == prefix.size() + 6 &&
            std::all_of(name.begin() + prefix.size(), name.end(), alphanumeric) && entry.is_regular_file() &&
            !entry.is_symlink())
            found.push_back(entry.path().string());
    }
    return found;
}

// The names beside the file in dir that a kept copy of it has: its name,
// ".bak-" and more.
std::vector<std::string> KeptCopies(const TempDir& dir)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        // Any name with ".bak-" after the file's name matches, whatever follows and whatever kind
        // of entry it is.
        if (entry.path().filename().string().starts_with(std::string(kConnectionConfigFile) + ".bak-"))
            found.push_back(entry.path().string());
    }
    return found;
}

// A save killed in the middle leaves the old file whole, no copy under a
// copy's name that is not whole, and the temporary file it was writing,
// which the next save removes; a second kill first removes the first one's.
// Two moments: between the writing of the new file and its rename (held
// there), and in the middle of the copy of a file that did not load whole
// (killed by SIGXFSZ when the copy reaches a size limit of 64 KiB, a
// quarter of the file). Before, a copy had its name from the start, and the
// second kill left a partial copy under it.
TEST(ConnectionConfig, AKillDuringASaveKeepsTheOldFileAndLeavesOnlyATemporaryThatTheNextSaveRemoves)
{
    // 64 KiB, a quarter of the 256 KiB damaged file, so the copy is killed part way through.
    constexpr rlim_t kCopyLimit = 64 * 1024;
    const std::string good = Document(SerialElement("Old", 4));
    // Damaged: cut short, and 256 KiB long.
    std::string damaged = good.substr(0, good.size() / 2);
    damaged.resize(256 * 1024, ' ');
    struct Case {
        const char* what;
        const std::string* old;
        // false: killed while held between the write and the rename. true: killed by the file size
        // limit while copying.
        bool killedInTheCopy;
    };
    const Case cases[] = {
        {"between the write and the rename", &good, false},
        {"in the middle of the copy of a damaged file", &damaged, true},
    };
    TempDir source;
    // Loaded from "source.xml" in another TempDir, so loading the records leaves nothing beside
    // the file under test.
    const ConnectionLoad load = LoadText(source, kSevenKinds, "source.xml");
    const std::vector<const CConnection*> list = Pointers(load);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File(kConnectionConfigFile);
        WriteFile(path, *c.old);
        std::vector<std::string> leftovers;
        // Two kills per case, so the second save must remove the first one's leftover before
        // leaving its own.
        for (int kill = 0; kill < 2; ++kill) {
            int ready[2];
            // The child writes one byte to ready when it reaches the hook, so the parent knows
            // when to kill it.
            ASSERT_EQ(pipe(ready), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(ready[0]);
                if (c.killedInTheCopy) {
                    // No core file is written, and SIGXFSZ is set to its default action so going
                    // over the size limit ends the process.
                    const rlimit noCore{0, 0};
                    const rlimit copyLimit{kCopyLimit, kCopyLimit};
                    setrlimit(RLIMIT_CORE, &noCore);
                    signal(SIGXFSZ, SIG_DFL);
                    // Writes past 64 KiB in this child now raise SIGXFSZ. The new file is far
                    // smaller, so only the copy of the damaged file reaches the limit.
                    setrlimit(RLIMIT_FSIZE, &copyLimit);
                }
                // The third argument is the hook run before the rename. Here it reports through
                // the pipe, then waits in pause until a signal ends the process.
                SaveConnections(path, list, [&] {
                    const char written = 'w';
                    (void)!write(ready[1], &written, 1);
                    pause();
                });
                _exit(0); // not reached: the save is killed
            }
            close(ready[1]);
            if (c.killedInTheCopy) {
                // In the copy case the size limit kills the child, so the parent does not wait for
                // the hook and only closes its end.
                close(ready[0]);
            } else {
                char signal = 0;
                // Blocks until the hook has run, so the new file is fully written when SIGKILL
                // arrives.
                ASSERT_EQ(read(ready[0], &signal, 1), 1);
                close(ready[0]);
                ASSERT_EQ(::kill(child, SIGKILL), 0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            // The child must end by a signal, not by reaching _exit.
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), c.killedInTheCopy ? SIGXFSZ : SIGKILL);

            EXPECT_EQ(ReadFile(path), *c.old) << "the old file is whole";
            EXPECT_EQ(KeptCopies(dir), std::vector<std::string>{}) << "a copy that is not whole has a copy's name";
            const std::vector<std::string> now = SaveTemporaries(dir);
            // One leftover after each kill: the second save removed the first kill's before it
            // left its own.
            ASSERT_EQ(now.size(), 1u) << "the temporary file the kill left, and no other";
            if (c.killedInTheCopy) {
                // The copy stopped exactly at the size limit.
                EXPECT_EQ(std::filesystem::file_size(now[0]), kCopyLimit);
            } else {
                EXPECT_EQ(ReadFile(now[0]), kSevenKinds) << "it was written whole before the rename";
            }
            leftovers.push_back(now[0]);
        }
        // Each save names its temporary anew, so the two leftovers differ.
        EXPECT_NE(leftovers[0], leftovers[1]);

        const SaveConnectionsResult saved = SaveConnections(path, list);
        ASSERT_TRUE(saved.m_bSaved) << saved.m_sError;
        EXPECT_EQ(ReadFile(path), kSevenKinds);
        EXPECT_EQ(SaveTemporaries(dir), std::vector<std::string>{}) << "the next save removes them";
        // The damaged old file did not load whole, so this save keeps a copy; the good file needs
        // none.
        EXPECT_EQ(saved.m_bBackedUp, c.killedInTheCopy);
        if (c.killedInTheCopy) {
            EXPECT_EQ(KeptCopies(dir), std::vector<std::string>{saved.m_sBackup});
            // The kept copy holds all 256 KiB of the damaged file, though the killed copies held
            // only 64 KiB.
            EXPECT_EQ(ReadFile(saved.m_sBackup), damaged);
        }
    }
}

// Two instances of the program save the same file at once: the second's
// clean-up leaves the first one's temporary file alone while that save is
// under way, so both saves succeed and the last one renamed holds the file.
TEST(ConnectionConfig, ASaveOfAnotherInstanceUnderWayKeepsItsTemporary)
{
    TempDir dir;
    const std::string path = dir.File(kConnectionConfigFile);
    WriteFile(path, Document(SerialElement("Old", 4)));
    // Both lists are loaded from files in the same dir before the fork, so the child inherits the
    // first list.
    const ConnectionLoad first = LoadText(dir, kSevenKinds, "first.xml");
    const ConnectionLoad second = LoadText(dir, Document(SerialElement("Second", 5)), "second.xml");
    const std::vector<const CConnection*> firstList = Pointers(first);

    // ready tells the parent the child is held before its rename; release lets the child go on.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first instance: written, and held before its rename.
        close(ready[0]);
        close(release[1]);
        const SaveConnectionsResult saved = SaveConnections(path, firstList, [&] {
            const char written = 'w';
            (void)!write(ready[1], &written, 1);
            // The read blocks until the parent writes to release or closes it.
            char go = 0;
            (void)!read(release[0], &go, 1);
        });
        // The exit status tells the parent whether the first save succeeded.
        _exit(saved.m_bSaved ? 0 : 1);
    }
    close(ready[1]);
    close(release[0]);
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1) << "the first instance's save did not reach its rename";
    close(ready[0]);
    // While the child is held, its temporary is the only one present.
    const std::vector<std::string> held = SaveTemporaries(dir);
    EXPECT_EQ(held.size(), 1u);

    // This save starts and finishes while the child is held. It must not remove the child's
    // temporary.
    const SaveConnectionsResult saved = SaveConnections(path, Pointers(second));
    EXPECT_TRUE(saved.m_bSaved) << saved.m_sError;
    EXPECT_EQ(SaveTemporaries(dir), held) << "the save under way keeps its temporary file";
    for (const std::string& temporary : held)
        EXPECT_EQ(ReadFile(temporary), kSevenKinds);

    const char go = 'g';
    // Releases the child. Its rename comes after the parent's save, so the file ends with the
    // first instance's records.
    ASSERT_EQ(write(release[1], &go, 1), 1);
    close(release[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the first instance's save failed";
    EXPECT_EQ(ReadFile(path), kSevenKinds);
    // The child's rename moved its temporary into place, so none remains.
    EXPECT_EQ(SaveTemporaries(dir), std::vector<std::string>{});
}

// Beside the file, a save removes the temporary files that killed saves left
// (the name, ".quarn-save-" and six letters or digits, a regular file) and
// nothing else: not the user's own copies, not a name that differs from
// that form in any way, not a link or a folder of that form. The file is
// saved directly and through a link to a file in another folder, where the
// temporary files are made; beside the link nothing is removed.
TEST(ConnectionConfig, ASaveRemovesOnlyItsOwnLeftoverTemporaries)
{
    // Only the exact prefix followed by six letters or digits is removed. Five or seven
    // characters, a hyphen or dot, a non-ASCII letter, a changed case, a missing dot, or anything
    // between the file's name and the prefix keeps the name.
    const struct {
        const char* suffix; // after the file's name
        bool removed;
    } names[] = {
        {".backup", false},
        {".before", false},
        {".oldest", false},
        {".202412", false},
        {".bak", false},
        {".ABCDEF", false}, // the six characters alone, as earlier versions named them
        {".quarn-save-Ab12Z9", true},
        {".quarn-save-000000", true},
        {".quarn-save-ABCDE", false},
        {".quarn-save-ABCDEFG", false},
        {".quarn-save-AB-DEF", false},
        {".quarn-save-AB.DEF", false},
        {".quarn-save-ABCD\xc3\xa9", false},
        {".Quarn-save-ABCDEF", false},
        {".quarn-saveABCDEF", false},
        {"quarn-save-ABCDEF", false},
        {".quarn-save-", false},
        {".x.quarn-save-ABCDEF", false},
    };
    TempDir source;
    // The sample records are loaded once from a separate directory and saved in both rounds.
    const ConnectionLoad load = LoadText(source, kSevenKinds);
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "through a link" : "the file itself");
        TempDir dir;
        const std::string path = dir.File(kConnectionConfigFile);
        std::string written = path; // where the file's bytes are
        if (throughLink) {
            std::filesystem::create_directory(dir.File("real"));
            written = dir.File("real/target.xml");
            WriteFile(written, Document(SerialElement("Old", 4)));
            // The target is relative and resolves from dir, so path is a link to real/target.xml.
            ASSERT_EQ(symlink("real/target.xml", path.c_str()), 0);
        } else {
            WriteFile(path, Document(SerialElement("Old", 4)));
        }
        // Each name beside the file that is written, and beside the link.
        std::vector<std::pair<std::string, bool>> made;
        for (const auto& n : names) {
            // Each name beside the file that holds the bytes is removed or kept by its row.
            made.emplace_back(written + n.suffix, n.removed);
            // Beside the link every name is kept, even those of the temporary form.
            if (throughLink)
                made.emplace_back(path + n.suffix, false);
        }
        for (const auto& [name, removed] : made)
            WriteFile(name, "the user's");
        // A link and a folder of the temporary files' form stay, and the
        // link is not followed.
        const std::string secret = dir.File("secret");
        WriteFile(secret, "not ours");
        // A link of the temporary form pointing at secret. It must stay a link, and secret must
        // keep its text.
        ASSERT_EQ(symlink(secret.c_str(), (written + ".quarn-save-LINKED").c_str()), 0);
        std::filesystem::create_directory(written + ".quarn-save-FOLDER");
        // Another file's temporary file is that file's.
        WriteFile(dir.File("other.xml.quarn-save-ABCDEF"), "the user's");

        const SaveConnectionsResult saved = SaveConnections(path, Pointers(load));
        ASSERT_TRUE(saved.m_bSaved) << saved.m_sError;
        EXPECT_EQ(ReadFile(written), kSevenKinds);
        // The save writes through the link and leaves path a link.
        EXPECT_EQ(std::filesystem::is_symlink(path), throughLink);
        for (const auto& [name, removed] : made) {
            // exists follows links, but all these names are plain files, so it checks the file
            // itself.
            EXPECT_EQ(std::filesystem::exists(name), !removed) << name;
            if (!removed) {
                EXPECT_EQ(ReadFile(name), "the user's") << name;
            }
        }
        EXPECT_TRUE(std::filesystem::is_symlink(written + ".quarn-save-LINKED"));
        EXPECT_EQ(ReadFile(secret), "not ours");
        EXPECT_TRUE(std::filesystem::is_directory(written + ".quarn-save-FOLDER"));
        EXPECT_EQ(ReadFile(dir.File("other.xml.quarn-save-ABCDEF")), "the user's");
    }
}

// Each save of a file that did not load whole keeps a copy of its own: a
// second damaged file saved later, even within the same second, leaves the
// first one's copy as it was.
TEST(ConnectionConfig, TwoDamagedSavesKeepTwoBackups)
{
    // The records to save are loaded once and reused for both rounds.
    TempDir source;
    const ConnectionLoad load = LoadText(source, kSevenKinds);
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "through a link" : "the file itself");
        TempDir dir;
        const std::string path = dir.File(kConnectionConfigFile);
        std::string written = path;
        if (throughLink) {
            std::filesystem::create_directory(dir.File("real"));
            written = dir.File("real/target.xml");
            ASSERT_EQ(symlink("real/target.xml", path.c_str()), 0);
        }
        // What each load leaves out: a connection whose name is refused, and
        // a document that is cut short.
        const std::string first = Document(SerialElement("Kept", 1) + SerialElement("1First", 2));
        // Cut at 300 bytes, so the document ends inside an element and is damaged.
        const std::string second = Document(SerialElement("Kept", 1) + SerialElement("Second", 3)).substr(0, 300);
        std::vector<std::string> backups;
        for (const std::string& damaged : {first, second}) {
            WriteFile(written, damaged);
            // Loading first proves the file did not load whole, which is what makes the save keep
            // a copy.
            const ConnectionLoad before = LoadConnections(path);
            ASSERT_GT(before.m_nLeftOut, 0u);
            const SaveConnectionsResult saved = SaveConnections(path, Pointers(load));
            ASSERT_TRUE(saved.m_bSaved) << saved.m_sError;
            ASSERT_TRUE(saved.m_bBackedUp);
            // Even through the link, the copy goes beside path, not beside the target.
            EXPECT_EQ(std::filesystem::path(saved.m_sBackup).parent_path(), dir.Path()) << "beside the name saved to";
            EXPECT_NE(saved.m_sHistory.find(saved.m_sBackup), std::string::npos) << saved.m_sHistory;
            backups.push_back(saved.m_sBackup);
        }
        // Two saves close together in time still get two names.
        ASSERT_NE(backups[0], backups[1]);
        // Each copy keeps the bytes the file had before its own save.
        EXPECT_EQ(ReadFile(backups[0]), first);
        EXPECT_EQ(ReadFile(backups[1]), second);
        EXPECT_EQ(ReadFile(written), kSevenKinds);
        EXPECT_EQ(std::filesystem::is_symlink(path), throughLink);
    }
}

// A kept copy is named after the file and its time; a name that is taken,
// by a file, a link (not followed) or a folder, is passed over, and none of
// them is touched. When every name is taken nothing is written.
TEST(ConnectionConfig, AKeptCopyNeverReplacesWhatIsThere)
{
    // The current TZ is saved so it can be restored after the cases, since setenv changes it for
    // the whole process.
    const char* const oldTz = std::getenv("TZ");
    const std::string savedTz = oldTz ? oldTz : "";
    // UTC0 fixes the zone, so the stamp made from when does not depend on the machine's zone.
    setenv("TZ", "UTC0", 1);
    tzset();
    const std::time_t when = 1734259512; // 2024-12-15 10:45:12 UTC
    const std::string stamp = ".bak-20241215-104512";

    struct Case {
        const char* what;
        std::function<void(const std::string& path, const std::string& elsewhere)> take;
        std::string kept; // after the file's name; empty: none can be made
    };
    // Fills a name with text the checks below look for afterwards.
    const auto file = [](const std::string& name) { WriteFile(name, "the user's"); };
    // The first free name among stamp, stamp-2, stamp-3 and so on is taken. A file, a link (even a
    // dangling one) or a folder occupies a name. With stamp and stamp-2 to stamp-100 all taken, no
    // copy is made.
    const Case cases[] = {
        {"a free name", [](const std::string&, const std::string&) {}, stamp},
        {"a name already taken, also by a link and a folder",
         [&](const std::string& p, const std::string& elsewhere) {
             file(p + stamp);
             ASSERT_EQ(symlink(elsewhere.c_str(), (p + stamp + "-2").c_str()), 0);
             std::filesystem::create_directory(p + stamp + "-3");
         },
         stamp + "-4"},
        {"a dangling link", [&](const std::string& p, const std::string& elsewhere) {
             ASSERT_EQ(symlink((elsewhere + "-missing").c_str(), (p + stamp).c_str()), 0);
         },
         stamp + "-2"},
        {"every name taken",
         [&](const std::string& p, const std::string&) {
             file(p + stamp);
             for (int n = 2; n <= 100; ++n)
                 file(p + stamp + "-" + std::to_string(n));
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File(kConnectionConfigFile);
        // "damaged <" is the content that gets copied.
        WriteFile(path, "damaged <");
        const std::string elsewhere = dir.File("elsewhere");
        WriteFile(elsewhere, "not ours");
        c.take(path, elsewhere);
        // Lists the entries before the call, to compare with afterwards.
        std::vector<std::filesystem::path> before;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            before.push_back(entry.path());

        std::string written;
        // Both path arguments name the same file here. written receives the copy's path; the
        // return is empty on success and the failure text otherwise.
        const std::string failure = KeepCopyUnderNewName(path, path, when, written);
        if (c.kept.empty()) {
            EXPECT_NE(failure, "");
            EXPECT_EQ(written, "");
        } else {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(written, path + c.kept);
            EXPECT_EQ(ReadFile(written), "damaged <");
        }
        EXPECT_EQ(ReadFile(elsewhere), "not ours") << "a link is not followed";
        // Writing through the dangling link would have created its target.
        EXPECT_FALSE(std::filesystem::exists(elsewhere + "-missing"));
        for (const auto& name : before) {
            // symlink_status keeps links out, so only the plain ".bak-" files the case made are
            // checked for their text.
            if (std::filesystem::is_regular_file(std::filesystem::symlink_status(name)) &&
                name.string().find(".bak-") != std::string::npos) {
                EXPECT_EQ(ReadFile(name.string()), "the user's") << name;
            }
        }
        std::size_t now = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            ++now;
        // One new entry when a copy is made and none otherwise, so nothing partial stays when
        // every name is taken.
        EXPECT_EQ(now, before.size() + (c.kept.empty() ? 0 : 1)) << "nothing else is left";
    }
    // Restores TZ, or removes it if it was not set before.
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(ConnectionConfig, SaveThroughASymbolicLinkKeepsTheLink)
{
    TempDir dir;
    const std::string real = dir.File("real.xml");
    const std::string link = dir.File(kConnectionConfigFile);
    WriteFile(real, Document(SerialElement("Old", 4)));
    // A relative link target, resolved from dir.
    ASSERT_EQ(symlink("real.xml", link.c_str()), 0);
    const ConnectionLoad source = LoadText(dir, kSevenKinds, "source.xml");

    ASSERT_TRUE(SaveConnections(link, Pointers(source)).m_bSaved);
    // The link is not replaced by a plain file, and the bytes land in real.xml.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), kSevenKinds);
}

TEST(ConnectionConfig, NumbersIgnoreTheLocale)
{
    // Copied into a string, because the pointer setlocale returns may be overwritten by the next
    // call.
    const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
    // de_DE writes and reads decimals with a comma. The save and both loads below run under it.
    REQUIRE_PEER(std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr, "the de_DE.UTF-8 locale");
    TempDir dir;
    const ConnectionLoad load = LoadText(dir, kSevenKinds);
    const std::string path = dir.File("saved.xml");
    const bool saved = SaveConnections(path, Pointers(load)).m_bSaved;
    const ConnectionLoad back = LoadConnections(path);
    // Restored before any ASSERT, which would return early and leave the locale set for later
    // tests.
    std::setlocale(LC_ALL, oldLocale.c_str());

    ASSERT_TRUE(saved);
    // The writer's "1.5" must not become "1,5".
    EXPECT_EQ(ReadFile(path), kSevenKinds) << "stop bits 1.5 stay \"1.5\"";
    ASSERT_EQ(back.m_lConnections.size(), 8u);
    EXPECT_DOUBLE_EQ(back.m_lConnections[0]->m_dStopBits, 1.5);
}

TEST(ConnectionConfig, ChangeTestComparesCountsAndNamesWithTheSnapshot)
{
    ConnectionSnapshot snapshot;
    EXPECT_TRUE(snapshot.Add("Harbour"));
    EXPECT_TRUE(snapshot.Add("Plotter"));
    EXPECT_FALSE(snapshot.Add("Harbour")) << "a name already there is not added again";
    // Names keep the order in which they were added.
    EXPECT_EQ(snapshot.Names(), (std::vector<std::string>{"Harbour", "Plotter"}));

    // Order does not count: the same names in another order are no change. A missing, an extra or
    // a replaced name, or an empty list, is a change.
    const struct {
        std::vector<std::string> current;
        bool changed;
    } cases[] = {
        {{"Harbour", "Plotter"}, false},
        {{"Plotter", "Harbour"}, false},
        {{"Harbour"}, true},
        {{"Harbour", "Plotter", "Web"}, true},
        {{"Harbour", "Chart"}, true},
        {{}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionsChanged(c.current, snapshot), c.changed) << ::testing::PrintToString(c.current);
    // An empty list against an empty snapshot is no change.
    EXPECT_FALSE(ConnectionsChanged({}, ConnectionSnapshot{}));
}
