#include "ConnectionDlg.h"

#include <cerrno>
#include <initializer_list>
#include <sys/socket.h>
#include <utility>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>
#include <wx/weakref.h>

#include "ComPortCustomizeDlg.h"
#include "CommandIds.h"
#include "Connection.h"
#include "GPSSimContext.h"
#include "NetworkStatus.h"
#include "TextFormat.h"
#include "TransportOwner.h"
#include "ui/DisplayText.h"

namespace {

constexpr int kBorder = 5;
constexpr int kChoiceWidth = 90;
constexpr int kHighestComPort = 256;
constexpr int kWriteBufferSize = 2240;
constexpr char kHttpAgent[] = "Mozilla/4.0 (compatible; )";

wxFont PageFont()
{
    return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
}

std::string Bytes(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

wxString Text(const std::string& bytes)
{
    return ToDisplayText(bytes);
}

// A loaded picture of the image set, or an empty one of the given size so
// that the layout stays the same without it.
wxStaticBitmap* NewPicture(wxWindow* parent, int id, const char* name, const wxSize& size)
{
    const wxBitmap& bitmap = TheContext().GetBitmap(name);
    return new wxStaticBitmap(parent, id, bitmap, wxDefaultPosition, size);
}

const char* SideImageOf(ConnectionPage page)
{
    switch (page) {
    case ConnectionPage::Serial: return "serialport_conn_115x145";
    case ConnectionPage::Network: return "tcpip_udp_conn_115x145";
    case ConnectionPage::Http: return "http_conn_115x145";
    case ConnectionPage::Android: return "android_device_conn_115x145";
    case ConnectionPage::Bluetooth: return "bluetooth_conn_115x145";
    case ConnectionPage::VirtualPort: return "virtual_comport_conn_115x145";
    }
    return "";
}

// Selects the text in the choice, appending it first when it is missing.
void SelectOrAppend(wxChoice* choice, const wxString& text)
{
    int index = choice->FindString(text, true);
    if (index == wxNOT_FOUND)
        index = choice->Append(text);
    choice->SetSelection(index);
}

wxStaticText* NewLabel(wxWindow* parent, const wxString& text)
{
    auto* label = new wxStaticText(parent, ID_STATIC_LABEL, text);
    label->SetFont(PageFont());
    return label;
}

wxChoice* NewChoice(wxWindow* parent, std::initializer_list<const char*> items, const char* selected)
{
    auto* choice = new wxChoice(parent, ID_CONN_CHOICE, wxDefaultPosition, wxSize(kChoiceWidth, -1));
    choice->SetFont(PageFont());
    for (const char* item : items)
        choice->Append(item);
    choice->SetStringSelection(selected);
    return choice;
}

wxTextCtrl* NewField(wxWindow* parent, const wxString& value, int width, unsigned long limit = 0)
{
    auto* field = new wxTextCtrl(parent, ID_CONN_TEXT, value, wxDefaultPosition, wxSize(width, -1));
    // The height the theme gives a field before it is first shown: with a
    // font of their own, fields of hidden pages would ask for more once
    // shown, and the pages would no longer fit the dialog.
    field->SetMinSize(wxSize(width, field->GetBestSize().GetHeight()));
    field->SetFont(PageFont());
    if (limit > 0)
        field->SetMaxLength(limit);
    return field;
}

// A button that reads like a link: its label in the interface colour.
wxButton* NewLinkButton(wxWindow* parent, int id, const wxString& label)
{
    auto* button = new wxButton(parent, id, label);
    button->SetForegroundColour(TheContext().GetUiColour());
    return button;
}

// A titled box of two radios of their own group.
wxStaticBoxSizer* NewRadioBox(wxWindow* parent, const char* title, int firstId, const char* first,
                              wxRadioButton*& firstRadio, int secondId, const char* second,
                              wxRadioButton*& secondRadio)
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, parent, wxGetTranslation(title));
    firstRadio = new wxRadioButton(box->GetStaticBox(), firstId, wxGetTranslation(first), wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
    secondRadio = new wxRadioButton(box->GetStaticBox(), secondId, wxGetTranslation(second));
    box->Add(firstRadio, 0, wxALL, kBorder);
    box->Add(secondRadio, 0, wxALL, kBorder);
    return box;
}

} // namespace

CConnectionDlg::CConnectionDlg(wxWindow* parent, ITransportOwner* owner, std::vector<const CConnection*> connections,
                               bool editMode, CConnection* connection)
    : CQuarnDialog(parent, wxID_ANY, wxGetTranslation("Connect to Serial Port or TCP/IP"), wxDefaultPosition,
                   wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      m_pOwner(owner), m_aConnections(std::move(connections))
{
    SetDefaults();
    m_bEditMode = editMode && connection != nullptr;

    CreateControls();
    CreateSerialPage();
    CreateNetworkPage();
    CreateVirtualPortPage();
    CreateHttpPage();
    CreateAndroidPage();
    CreateBluetoothPage();

    m_oComPortChoice->Clear();
    for (int port = 1; port <= kHighestComPort; ++port)
        m_oComPortChoice->Append(wxString::Format("COM%d", port));
    m_oComPortChoice->SetSelection(0);

    BindEvents();
    m_oConnects.SetBusyHandler([this](bool connecting) { ShowConnecting(connecting); });
    if (m_bEditMode) {
        m_pConnection = connection;
        InitEditMode();
    } else {
        ShowPage(ConnectionPage::Serial);
    }
    GetSizer()->SetSizeHints(this);
    if (m_bEditMode)
        m_oActionButton->SetFocus();
    else
        m_oAddButton->SetFocus();
}

CConnectionDlg::~CConnectionDlg()
{
    // While the buttons it enables still exist.
    m_oConnects.Stop();
}

void CConnectionDlg::EndModal(int result)
{
    m_oConnects.Cancel(this);
    CQuarnDialog::EndModal(result);
}

void CConnectionDlg::ShowConnecting(bool connecting)
{
    if (connecting)
        wxBeginBusyCursor();
    else
        wxEndBusyCursor();
    UpdateActionButtons();
}

void CConnectionDlg::UpdateActionButtons()
{
    // Bluetooth and virtual ports are opened elsewhere; nothing opens while
    // a connect, probe or start is under way, whatever page is shown.
    const ConnectionPage page = GetPage();
    const bool opens = !IsConnecting() && page != ConnectionPage::Bluetooth && page != ConnectionPage::VirtualPort;
    m_oActionButton->Enable(opens);
    m_oAddButton->Enable(opens);
}

ConnectionTransports CConnectionDlg::TakeTransports()
{
    ConnectionTransports transports;
    transports.comPort = std::move(m_pComPort);
    transports.socket = std::move(m_pSocket);
    transports.bluetoothServer = std::move(m_pBluetoothServer);
    transports.httpClient = std::move(m_pHttpClient);
    return transports;
}

void CConnectionDlg::SetDefaults()
{
    static_cast<ConnectionDialogResult&>(*this) = ConnectionDialogResult();
    m_pComPort.reset();
    m_pSocket.reset();
    m_pBluetoothServer.reset();
    m_pHttpClient.reset();
}

void CConnectionDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    m_oHeaderPanel = new wxPanel(this, ID_CONN_HEADER_PANEL);
    auto* header = new wxBoxSizer(wxVERTICAL);
    header->Add(NewPicture(m_oHeaderPanel, ID_CONN_HEADER_PICTURE, "comm_channels_380x60", wxSize(380, 60)), 0,
                wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    m_oHeaderPanel->SetSizer(header);
    top->Add(m_oHeaderPanel, 0, wxEXPAND);
    top->Add(new wxStaticLine(this, ID_STATIC_LINE), 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);

    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    auto* nameLabel = new wxStaticText(this, ID_STATIC_LABEL, wxGetTranslation("Connection Name: "));
    nameRow->Add(nameLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_oNameText = new wxTextCtrl(this, ID_CONN_TEXT, "MyConnection", wxDefaultPosition, wxSize(200, -1));
    m_oNameText->SetMaxLength(20);
    nameRow->Add(m_oNameText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_oCheckNameButton = new wxButton(this, ID_CONN_CHECK_NAME, wxGetTranslation("Check Name"));
    nameRow->Add(m_oCheckNameButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    top->Add(nameRow, 0, wxALL, kBorder);
    top->Add(new wxStaticLine(this, ID_STATIC_LINE), 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    auto* kinds = new wxFlexGridSizer(0, 1, 4, 0);
    const auto addKind = [this, kinds](int id, const char* label, long style) {
        auto* radio = new wxRadioButton(this, id, wxGetTranslation(label), wxDefaultPosition, wxDefaultSize, style);
        kinds->Add(radio, 0, wxALL, 2);
        return radio;
    };
    m_oSerialRadio = addKind(ID_CONN_SERIAL_RADIO, "Serial Port", wxRB_GROUP);
    m_oNetworkRadio = addKind(ID_CONN_NETWORK_RADIO, "Network", 0);
    m_oHttpRadio = addKind(ID_CONN_HTTP_RADIO, "Http", 0);
    m_oAndroidRadio = addKind(ID_CONN_ANDROID_RADIO, "Android", 0);
    m_oBluetoothRadio = addKind(ID_CONN_BLUETOOTH_RADIO, "Bluetooth", 0);
    m_oVirtualPortRadio = addKind(ID_CONN_VIRTUAL_PORT_RADIO, "Virtual Port", 0);
    middle->Add(kinds, 0, wxALL, kBorder);

    m_oSideBitmap = NewPicture(this, wxID_ANY, SideImageOf(ConnectionPage::Serial), wxSize(115, 145));
    middle->Add(m_oSideBitmap, 0, wxALL, kBorder);

    m_oPages = new wxSimplebook(this, wxID_ANY);
    middle->Add(m_oPages, 1, wxEXPAND | wxALL, kBorder);
    top->Add(middle, 1, wxEXPAND | wxALL, kBorder);
    top->Add(new wxStaticLine(this, ID_STATIC_LINE), 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_oAddButton = new wxButton(this, ID_CONN_ADD, wxGetTranslation("Add"));
    buttons->Add(m_oAddButton, 0, wxALL, kBorder);
    // Wide enough for every label it takes, so that no relabelling moves
    // the row.
    m_oActionButton = new wxButton(this, ID_CONN_CONNECT, wxGetTranslation("Start Server"));
    m_oActionButton->SetMinSize(m_oActionButton->GetBestSize());
    m_oActionButton->SetLabel(wxGetTranslation("Connect"));
    buttons->Add(m_oActionButton, 0, wxALL, kBorder);
    m_oCancelButton = new wxButton(this, wxID_CANCEL, wxGetTranslation("Cancel"));
    buttons->Add(m_oCancelButton, 0, wxALL, kBorder);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, kBorder);
    m_oAddButton->SetDefault();

    SetSizer(top);
}

void CConnectionDlg::CreateSerialPage()
{
    m_oSerialPage = new wxPanel(m_oPages);
    auto* page = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(0, 4, 2, 4);
    const auto add = [this, grid](const char* label, wxChoice* choice) {
        grid->Add(NewLabel(m_oSerialPage, wxGetTranslation(label)), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        grid->Add(choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        return choice;
    };
    m_oComPortChoice = add("COM Port:", NewChoice(m_oSerialPage, {"COM1", "COM2", "COM3", "COM4"}, "COM1"));
    m_oDataBitsChoice = add("Data Bits:", NewChoice(m_oSerialPage, {"5", "6", "7", "8"}, "8"));
    m_oBaudRateChoice =
        add("Baud Rate:", NewChoice(m_oSerialPage,
                                    {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400",
                                     "56000", "57600", "76800", "115200", "128000", "256000"},
                                    "9600"));
    m_oStopBitsChoice = add("Stop Bits:", NewChoice(m_oSerialPage, {"1", "1.5", "2"}, "1"));
    m_oFlowControlChoice = add("Flow Control:", NewChoice(m_oSerialPage, {"None"}, "None"));
    m_oParityChoice = add("Parity:", NewChoice(m_oSerialPage, {"None", "Odd", "Even", "Mark", "Space"}, "None"));
    page->Add(grid, 0, wxALL, kBorder);
    m_oAddComPortButton =
        new wxButton(m_oSerialPage, ID_CONN_ADD_COM_PORT, wxGetTranslation("Add COM Port and Customize"));
    page->Add(m_oAddComPortButton, 0, wxALL, 2 * kBorder);
    m_oSerialPage->SetSizerAndFit(page);
    m_oPages->AddPage(m_oSerialPage, wxString());
}

void CConnectionDlg::CreateNetworkPage()
{
    m_oNetworkPage = new wxPanel(m_oPages);
    auto* page = new wxBoxSizer(wxVERTICAL);

    auto* modes = new wxBoxSizer(wxHORIZONTAL);
    modes->Add(NewRadioBox(m_oNetworkPage, "Connection Type", ID_CONN_CLIENT_RADIO, "Client", m_oClientRadio,
                           ID_CONN_SERVER_RADIO, "Server", m_oServerRadio),
               1, wxEXPAND | wxALL, kBorder);
    modes->Add(NewRadioBox(m_oNetworkPage, "Socket Type", ID_CONN_TCP_RADIO, "TCP/IP", m_oTcpRadio,
                           ID_CONN_UDP_RADIO, "UDP", m_oUdpRadio),
               1, wxEXPAND | wxALL, kBorder);
    page->Add(modes, 0, wxEXPAND);

    auto* address = new wxFlexGridSizer(0, 4, 2, 4);
    address->Add(NewLabel(m_oNetworkPage, wxGetTranslation("Server IP:")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                 kBorder);
    m_oIpText = NewField(m_oNetworkPage, "127.0.0.1", 130, 15);
    wxTextValidator numeric(wxFILTER_INCLUDE_CHAR_LIST);
    numeric.SetCharIncludes("0123456789.,+-eE");
    m_oIpText->SetValidator(numeric);
    address->Add(m_oIpText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    address->Add(NewLabel(m_oNetworkPage, wxGetTranslation("Port:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_oPortSpin = new wxSpinCtrl(m_oNetworkPage, ID_CONN_TEXT, "9090", wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, 0, 65535, 9090);
    m_oPortSpin->SetMinSize(m_oPortSpin->GetBestSize());
    m_oPortSpin->SetFont(PageFont());
    address->Add(m_oPortSpin, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    page->Add(address, 0, wxALL, kBorder);

    m_oNetworkPage->SetSizerAndFit(page);
    m_oPages->AddPage(m_oNetworkPage, wxString());
}

void CConnectionDlg::CreateVirtualPortPage()
{
    m_oVirtualPortPage = new wxPanel(m_oPages);
    auto* page = new wxBoxSizer(wxVERTICAL);
    page->Add(NewLabel(m_oVirtualPortPage,
                       wxGetTranslation("To use a Virtual COM Port, create a pseudo-terminal pair\n"
                                        "with socat in the working folder, for example:\n"
                                        "socat -d -d pty,raw,echo=0,link=COM5 \\\n"
                                        "    pty,raw,echo=0,link=COM5peer\n"
                                        "Its link COM5 is then a Virtual COM Port.")),
              0, wxALL, kBorder);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_oVirtualPortGetButton =
        NewLinkButton(m_oVirtualPortPage, ID_CONN_VIRTUAL_PORT_GET, wxGetTranslation("Get socat."));
    buttons->Add(m_oVirtualPortGetButton, 0, wxALL, kBorder);
    m_oVirtualPortHelpButton = NewLinkButton(m_oVirtualPortPage, ID_CONN_VIRTUAL_PORT_HELP,
                                             wxGetTranslation("More on using Virtual COM Port."));
    buttons->Add(m_oVirtualPortHelpButton, 0, wxALL, kBorder);
    page->Add(buttons, 0, wxALL, kBorder);
    page->Add(NewLabel(m_oVirtualPortPage,
                       wxGetTranslation("After above steps, select COM5 under Serial Port\n"
                                        "connection and use it as real COM Port. A device\n"
                                        "such as /dev/ttyUSB0 gets its COM number by\n"
                                        "clicking on button 'Add COM Port and Customize'.")),
              0, wxALL, kBorder);
    m_oVirtualPortPage->SetSizerAndFit(page);
    m_oPages->AddPage(m_oVirtualPortPage, wxString());
}

void CConnectionDlg::CreateHttpPage()
{
    m_oHttpPage = new wxPanel(m_oPages);
    auto* page = new wxBoxSizer(wxVERTICAL);

    auto* fields = new wxFlexGridSizer(0, 2, 2, 4);
    fields->Add(NewLabel(m_oHttpPage, wxGetTranslation("Server")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_oHttpServerText = NewField(m_oHttpPage, ConnectionForm::kExampleHttpServer, 240);
    fields->Add(m_oHttpServerText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    fields->Add(NewLabel(m_oHttpPage, wxGetTranslation("File Path")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_oHttpPageText = NewField(m_oHttpPage, "/mypage.php", 240);
    fields->Add(m_oHttpPageText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    page->Add(fields, 0, wxALL, kBorder);

    auto* groups = new wxBoxSizer(wxHORIZONTAL);
    groups->Add(NewRadioBox(m_oHttpPage, "Methods", ID_CONN_HTTP_GET, "GET         ", m_oGetRadio, ID_CONN_HTTP_POST,
                            "POST       ", m_oPostRadio),
                1, wxEXPAND | wxALL, kBorder);
    groups->Add(NewRadioBox(m_oHttpPage, "Output data formats", ID_CONN_OUTPUT_RADIO, "URL   ", m_oHttpUrlRadio,
                            ID_CONN_OUTPUT_RADIO, "NMEA Sentences   ", m_oHttpNmeaRadio),
                1, wxEXPAND | wxALL, kBorder);
    page->Add(groups, 0, wxEXPAND);

    m_oHttpHelpButton = NewLinkButton(m_oHttpPage, ID_CONN_HTTP_HELP, wxGetTranslation("Help on using Http."));
    page->Add(m_oHttpHelpButton, 0, wxALL, kBorder);
    m_oHttpPage->SetSizerAndFit(page);
    m_oPages->AddPage(m_oHttpPage, wxString());
}

void CConnectionDlg::CreateAndroidPage()
{
    m_oAndroidPage = new wxPanel(m_oPages);
    auto* page = new wxBoxSizer(wxVERTICAL);

    const auto addMode = [this, page](const char* image, int id, const char* label, long style) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(NewPicture(m_oAndroidPage, wxID_ANY, image, wxSize(16, 16)), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                 kBorder);
        auto* radio = new wxRadioButton(m_oAndroidPage, id, wxGetTranslation(label), wxDefaultPosition,
                                        wxDefaultSize, style);
        row->Add(radio, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        page->Add(row, 0, wxLEFT | wxRIGHT, kBorder);
        return radio;
    };
    m_oMarvoskRadio = addMode("marvosk_16x16", ID_CONN_MARVOSK_RADIO, "Using Marvosk", wxRB_GROUP);
    m_oUuidRadio = addMode("android_uuid_16x16", ID_CONN_UUID_RADIO, "Using Bluetooth Service Class UUID", 0);

    auto* uuidRow = new wxBoxSizer(wxHORIZONTAL);
    m_oUuidText = NewField(m_oAndroidPage, ConnectionForm::kDefaultBluetoothUuid, 300, 256);
    uuidRow->Add(m_oUuidText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_oUuidHelpButton =
        new wxBitmapButton(m_oAndroidPage, ID_CONN_UUID_HELP, TheContext().GetBitmap("whatisipmode_help_16x16"));
    uuidRow->Add(m_oUuidHelpButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    page->Add(uuidRow, 0, wxLEFT | wxRIGHT, kBorder);

    page->Add(NewRadioBox(m_oAndroidPage, "Output data formats", ID_CONN_OUTPUT_RADIO,
                          "Latitude, Longitude and Alitude                     ", m_oLatLonRadio,
                          ID_CONN_OUTPUT_RADIO, "NMEA Sentences", m_oAndroidNmeaRadio),
              0, wxALL, kBorder);

    m_oAndroidPage->SetSizerAndFit(page);
    m_oPages->AddPage(m_oAndroidPage, wxString());
}

void CConnectionDlg::CreateBluetoothPage()
{
    m_oBluetoothPage = new wxPanel(m_oPages);
    auto* page = new wxBoxSizer(wxVERTICAL);
    page->Add(NewLabel(m_oBluetoothPage,
                       wxGetTranslation("To connect Bluetooth device with or without SPP\n"
                                        "service can be achieved by steps mentioned at\n"
                                        "Quarn GPS Simulator Help. Click below to view it.")),
              0, wxALL, kBorder);
    m_oBluetoothHelpButton = NewLinkButton(m_oBluetoothPage, ID_CONN_BLUETOOTH_HELP,
                                           wxGetTranslation("Connect to Bluetooth device with or without SPP."));
    page->Add(m_oBluetoothHelpButton, 0, wxALL, kBorder);
    page->Add(NewLabel(m_oBluetoothPage,
                       wxGetTranslation("Connection to Bluetooth Device can also be done by\n"
                                        "running UUID Bluetooth server from 'Android Device'\n"
                                        "tab. Bluetooth clients can connect to this server using\n"
                                        "UUID to receive NMEA or location data.")),
              0, wxALL, kBorder);
    m_oBluetoothPage->SetSizerAndFit(page);
    m_oPages->AddPage(m_oBluetoothPage, wxString());
}

void CConnectionDlg::BindEvents()
{
    BindCloseSkip(*this);
    BindCancelEndModal(*this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CConnectionDlg::OnConnect, this, ID_CONN_CONNECT);
    Bind(wxEVT_BUTTON, &CConnectionDlg::OnAdd, this, ID_CONN_ADD);
    Bind(wxEVT_BUTTON, &CConnectionDlg::OnCheckName, this, ID_CONN_CHECK_NAME);
    Bind(wxEVT_BUTTON, &CConnectionDlg::OnAddComPort, this, ID_CONN_ADD_COM_PORT);
    Bind(wxEVT_BUTTON, &CConnectionDlg::OnDownloadVirtualPort, this, ID_CONN_VIRTUAL_PORT_GET);
    for (const int id : {ID_CONN_VIRTUAL_PORT_HELP, ID_CONN_HTTP_HELP, ID_CONN_BLUETOOTH_HELP, ID_CONN_UUID_HELP})
        Bind(wxEVT_BUTTON, &CConnectionDlg::OnHelp, this, id);

    const std::pair<int, ConnectionPage> kinds[] = {
        {ID_CONN_SERIAL_RADIO, ConnectionPage::Serial},
        {ID_CONN_NETWORK_RADIO, ConnectionPage::Network},
        {ID_CONN_VIRTUAL_PORT_RADIO, ConnectionPage::VirtualPort},
        {ID_CONN_BLUETOOTH_RADIO, ConnectionPage::Bluetooth},
        {ID_CONN_HTTP_RADIO, ConnectionPage::Http},
        {ID_CONN_ANDROID_RADIO, ConnectionPage::Android},
    };
    for (const auto& [id, page] : kinds)
        Bind(wxEVT_RADIOBUTTON, [this, page = page](wxCommandEvent&) { ShowPage(page); }, id);

    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_oUuidText->Disable(); }, ID_CONN_MARVOSK_RADIO);
    Bind(
        wxEVT_RADIOBUTTON,
        [this](wxCommandEvent&) {
            m_oUuidText->Enable();
            m_oUuidText->SetFocus();
        },
        ID_CONN_UUID_RADIO);
    Bind(
        wxEVT_RADIOBUTTON,
        [this](wxCommandEvent&) {
            ShowServerAddress(false);
            SetActionLabel(wxGetTranslation("Connect"));
        },
        ID_CONN_CLIENT_RADIO);
    Bind(
        wxEVT_RADIOBUTTON,
        [this](wxCommandEvent&) {
            ShowServerAddress(true);
            SetActionLabel(wxGetTranslation("Start Server"));
        },
        ID_CONN_SERVER_RADIO);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_oHttpUrlRadio->SetLabel(wxGetTranslation("URL   ")); },
         ID_CONN_HTTP_GET);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_oHttpUrlRadio->SetLabel(wxGetTranslation("Values")); },
         ID_CONN_HTTP_POST);
}

ConnectionPage CConnectionDlg::GetPage() const
{
    if (m_oNetworkRadio->GetValue())
        return ConnectionPage::Network;
    if (m_oHttpRadio->GetValue())
        return ConnectionPage::Http;
    if (m_oAndroidRadio->GetValue())
        return ConnectionPage::Android;
    if (m_oBluetoothRadio->GetValue())
        return ConnectionPage::Bluetooth;
    if (m_oVirtualPortRadio->GetValue())
        return ConnectionPage::VirtualPort;
    return ConnectionPage::Serial;
}

void CConnectionDlg::ShowPage(ConnectionPage page)
{
    wxPanel* const panels[] = {m_oSerialPage,  m_oNetworkPage,   m_oHttpPage,
                               m_oAndroidPage, m_oBluetoothPage, m_oVirtualPortPage};
    const int index = m_oPages->FindPage(panels[static_cast<int>(page)]);
    if (index != wxNOT_FOUND && index != m_oPages->GetSelection())
        m_oPages->ChangeSelection(static_cast<size_t>(index));
    m_oSideBitmap->SetBitmap(TheContext().GetBitmap(SideImageOf(page)));
    if (m_bEditMode)
        return;

    if (page != ConnectionPage::Serial)
        ResetNetworkControls();
    UpdateActionButtons();
    SetActionLabel(wxGetTranslation(page == ConnectionPage::Android ? "Start Server" : "Connect"));
}

void CConnectionDlg::ResetNetworkControls()
{
    ShowServerAddress(false);
    m_oPortSpin->Enable();
    SetActionLabel(wxGetTranslation("Connect"));
}

void CConnectionDlg::ShowServerAddress(bool server)
{
    if (server != m_bIpShowsServer) {
        if (server) {
            m_sTypedIp = m_oIpText->GetValue();
            std::string address;
            GetLocalAddressText(address);
            m_oIpText->ChangeValue(Text(address));
        } else {
            m_oIpText->ChangeValue(m_sTypedIp);
        }
        m_bIpShowsServer = server;
    }
    m_oIpText->Enable(!server);
}

void CConnectionDlg::SetActionLabel(const wxString& label)
{
    if (!m_bEditMode)
        m_oActionButton->SetLabel(label);
}

ConnectionForm CConnectionDlg::ReadForm() const
{
    ConnectionForm form;
    form.name = Bytes(m_oNameText->GetValue());
    form.page = GetPage();
    form.comPort = Bytes(m_oComPortChoice->GetStringSelection());
    form.baudRate = Bytes(m_oBaudRateChoice->GetStringSelection());
    form.dataBits = Bytes(m_oDataBitsChoice->GetStringSelection());
    form.stopBits = Bytes(m_oStopBitsChoice->GetStringSelection());
    form.parity = Bytes(m_oParityChoice->GetStringSelection());
    form.server = m_oServerRadio->GetValue();
    form.udp = m_oUdpRadio->GetValue();
    form.serverIp = Bytes(m_bIpShowsServer ? m_sTypedIp : m_oIpText->GetValue());
    form.port = m_oPortSpin->GetValue();
    form.httpServer = Bytes(m_oHttpServerText->GetValue());
    form.httpPage = Bytes(m_oHttpPageText->GetValue());
    form.httpPost = !m_oGetRadio->GetValue();
    form.httpNmea = m_oHttpNmeaRadio->GetValue();
    form.marvosk = m_oMarvoskRadio->GetValue();
    form.uuid = Bytes(m_oUuidText->GetValue());
    form.androidNmea = m_oAndroidNmeaRadio->GetValue();
    return form;
}

void CConnectionDlg::WriteForm(const ConnectionForm& form)
{
    m_oNameText->ChangeValue(Text(form.name));
    SelectOrAppend(m_oComPortChoice, Text(form.comPort));
    SelectOrAppend(m_oDataBitsChoice, Text(form.dataBits));
    SelectOrAppend(m_oBaudRateChoice, Text(form.baudRate));
    SelectOrAppend(m_oStopBitsChoice, Text(form.stopBits));
    if (m_oParityChoice->FindString(Text(form.parity), true) != wxNOT_FOUND)
        m_oParityChoice->SetStringSelection(Text(form.parity));
    (form.server ? m_oServerRadio : m_oClientRadio)->SetValue(true);
    (form.udp ? m_oUdpRadio : m_oTcpRadio)->SetValue(true);
    if (m_bIpShowsServer)
        m_sTypedIp = Text(form.serverIp);
    else
        m_oIpText->ChangeValue(Text(form.serverIp));
    m_oPortSpin->SetValue(form.port);
    m_oHttpServerText->ChangeValue(Text(form.httpServer));
    m_oHttpPageText->ChangeValue(Text(form.httpPage));
    (form.httpPost ? m_oPostRadio : m_oGetRadio)->SetValue(true);
    (form.httpNmea ? m_oHttpNmeaRadio : m_oHttpUrlRadio)->SetValue(true);
    (form.marvosk ? m_oMarvoskRadio : m_oUuidRadio)->SetValue(true);
    m_oUuidText->ChangeValue(Text(form.uuid));
    (form.androidNmea ? m_oAndroidNmeaRadio : m_oLatLonRadio)->SetValue(true);
}

void CConnectionDlg::InitEditMode()
{
    SetTitle(wxString::Format(wxGetTranslation("Edit '%s' connection"), Text(m_pConnection->m_sName)));
    FillFromConnection(*m_pConnection);
    m_oAddButton->Disable();
    m_oActionButton->SetLabel(wxGetTranslation("Save"));

    const ConnectionType type = m_pConnection->m_nType.load();
    wxRadioButton* kind = m_oSerialRadio;
    ConnectionPage page = ConnectionPage::Serial;
    switch (type) {
    case CONN_SERIAL:
        m_oTcpRadio->Disable();
        break;
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
    case CONN_TCP_SERVER:
    case CONN_UDP_SERVER: {
        kind = m_oNetworkRadio;
        page = ConnectionPage::Network;
        const bool server = type == CONN_TCP_SERVER || type == CONN_UDP_SERVER;
        const bool tcp = type == CONN_TCP_CLIENT || type == CONN_TCP_SERVER;
        (server ? m_oClientRadio : m_oServerRadio)->Disable();
        (tcp ? m_oUdpRadio : m_oTcpRadio)->Disable();
        (server ? m_oServerRadio : m_oClientRadio)->SetValue(true);
        (tcp ? m_oTcpRadio : m_oUdpRadio)->SetValue(true);
        if (server)
            ShowServerAddress(true);
        break;
    }
    case CONN_ANDROID:
        kind = m_oAndroidRadio;
        page = ConnectionPage::Android;
        m_oTcpRadio->Disable();
        m_oUdpRadio->Disable();
        m_oUuidText->Enable(!m_pConnection->m_bMarvosk.load());
        break;
    case CONN_HTTP:
        kind = m_oHttpRadio;
        page = ConnectionPage::Http;
        m_oTcpRadio->Disable();
        m_oUdpRadio->Disable();
        break;
    }
    kind->SetValue(true);
    for (wxRadioButton* other : {m_oSerialRadio, m_oNetworkRadio, m_oHttpRadio, m_oAndroidRadio, m_oBluetoothRadio,
                                 m_oVirtualPortRadio}) {
        if (other != kind)
            other->Disable();
    }
    ShowPage(page);
}

void CConnectionDlg::FillFromConnection(const CConnection& connection)
{
    WriteForm(FormFromConnection(connection, ReadForm()));
}

void CConnectionDlg::ShowError(const std::string& message)
{
    TheContext().ShowError(this, Text(message));
}

bool CConnectionDlg::PassesChecks(ConnectionAction action, const ConnectionForm& form)
{
    m_sName = TrimConnectionName(form.name);
    m_sBluetoothUuid = form.uuid;
    const std::string message =
        CheckBeforeAction(action, form, m_aConnections, m_bEditMode ? m_pConnection : nullptr);
    if (message.empty())
        return true;
    ShowError(message);
    return false;
}

void CConnectionDlg::OnCheckName(wxCommandEvent& /*event*/)
{
    const NameCheckAnswer answer = CheckConnectionName(Bytes(m_oNameText->GetValue()), m_aConnections,
                                                       m_bEditMode ? m_pConnection : nullptr);
    if (answer.error)
        ShowError(answer.text);
    else
        TheContext().ShowMessageDialog(this, Text(answer.text), TheContext().GetTitle());
}

void CConnectionDlg::OnConnect(wxCommandEvent& /*event*/)
{
    if (m_bEditMode) {
        SaveEdits();
        return;
    }
    const ConnectionForm form = ReadForm();
    if (!PassesChecks(ConnectionAction::Connect, form))
        return;

    switch (form.page) {
    case ConnectionPage::Serial:
        if (OpenComPort(form)) {
            m_nType = CONN_SERIAL;
            EndModal(ID_CONN_CONNECT);
        }
        return;
    case ConnectionPage::Android:
        StartBluetoothServer(form);
        return;
    case ConnectionPage::Http:
        m_bHttpReady = false;
        ProbeHttp(form);
        return;
    case ConnectionPage::Network:
        if (!form.server) {
            ConnectClient(form);
        } else if (CheckServerPort(form)) {
            m_nType = NetworkConnectionType(form);
            EndModal(ID_CONN_CONNECT);
        }
        return;
    case ConnectionPage::Bluetooth:
    case ConnectionPage::VirtualPort:
        return;
    }
}

void CConnectionDlg::OnAdd(wxCommandEvent& /*event*/)
{
    if (m_bEditMode)
        return;
    const ConnectionForm form = ReadForm();
    if (!PassesChecks(ConnectionAction::Add, form))
        return;

    switch (form.page) {
    case ConnectionPage::Serial:
        ReadSerialSettings(form, *this);
        m_nType = CONN_SERIAL;
        m_pComPort = std::make_unique<CComPort>();
        m_pComPort->SetOwner(m_pOwner);
        m_pComPort->SetName(NewConnectionCaption(*this));
        break;
    case ConnectionPage::Android:
        ReadAndroidSettings(form, *this);
        m_nType = CONN_ANDROID;
        m_pBluetoothServer = std::make_unique<CBluetoothServer>(m_pOwner, m_bMarvosk, m_sBluetoothUuid);
        break;
    case ConnectionPage::Http:
        m_nType = CONN_HTTP;
        m_bHttpReady = false;
        m_pHttpClient = std::make_unique<CHttpClient>();
        ReadHttpSettings(form, *this);
        break;
    case ConnectionPage::Network:
        m_nType = NetworkConnectionType(form);
        if (form.server) {
            if (!CheckServerPort(form))
                return;
            break;
        }
        ReadClientSettings(form, *this);
        m_pSocket = std::make_unique<CConnSocket>();
        m_pSocket->SetServer(false);
        m_pSocket->SetAddressHeader(false);
        m_pSocket->SetOwner(m_pOwner);
        m_pSocket->SetName(NewConnectionCaption(*this));
        break;
    case ConnectionPage::Bluetooth:
    case ConnectionPage::VirtualPort:
        return;
    }
    EndModal(ID_CONN_ADD);
}

void CConnectionDlg::SaveEdits()
{
    const ConnectionForm form = ReadForm();
    if (!PassesChecks(ConnectionAction::Save, form))
        return;
    ApplyEdits(form);
    TheContext().ShowMessageDialog(this, wxGetTranslation(ConnectionMessages::kChangesSaved),
                                   TheContext().GetTitle());
    EndModal(ID_CONN_SAVE);
}

bool CConnectionDlg::ApplyEdits(const ConnectionForm& form)
{
    ApplyConnectionEdits(form, *m_pConnection);
    m_nType = m_pConnection->m_nType.load();
    switch (m_nType) {
    case CONN_SERIAL:
        ReadSerialSettings(form, *this);
        break;
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
    case CONN_TCP_SERVER:
    case CONN_UDP_SERVER:
        ReadClientSettings(form, *this);
        break;
    case CONN_HTTP:
        ReadHttpSettings(form, *this);
        break;
    case CONN_ANDROID:
        ReadAndroidSettings(form, *this);
        // The record's server keeps the mode and identifier it was built
        // with; the caller swaps in this one.
        m_pBluetoothServer = std::make_unique<CBluetoothServer>(m_pOwner, m_bMarvosk, m_sBluetoothUuid);
        break;
    }
    return true;
}

bool CConnectionDlg::OpenComPort(const ConnectionForm& form)
{
    ConnectionDialogResult serial = *this;
    ReadSerialSettings(form, serial);
    serial.m_nType = CONN_SERIAL;

    auto port = std::make_unique<CComPort>();
    port->SetOwner(m_pOwner);
    port->SetName(NewConnectionCaption(serial));
    int result = port->OpenPort(static_cast<int>(serial.m_nComPort), serial.m_nBaudRate, serial.m_cParity,
                                serial.m_nDataBits, serial.m_dStopBits, EV_CTS | EV_RXCHAR, kWriteBufferSize);
    if (result == COMPORT_OK) {
        port->m_bOpened = true;
        if (!port->StartMonitoring())
            result = COMPORT_ERR_WAIT_EVENT;
    }
    if (result != COMPORT_OK) {
        port.reset();
        ShowError(ComPortOpenErrorText(form.name, result));
        return false;
    }
    ReadSerialSettings(form, *this);
    m_pComPort = std::move(port);
    return true;
}

void CConnectionDlg::ConnectClient(const ConnectionForm& form)
{
    ReadClientSettings(form, *this);
    const int type = form.udp ? SOCK_DGRAM : SOCK_STREAM;
    m_oConnects.Submit(
        this,
        [host = m_sServerIp, port = m_sPort, type](CWorkerThread& worker) {
            CUniqueFd connected = ConnectSocket(host, port, AF_INET, type, CNetSocket::kConnectTimeoutMs, worker.WakeFd());
            const int error = connected ? 0 : errno;
            return std::make_pair(std::move(connected), error);
        },
        [this, form](std::pair<CUniqueFd, int>& connected) {
            FinishClientConnect(form, std::move(connected.first), connected.second);
        });
}

void CConnectionDlg::FinishClientConnect(const ConnectionForm& form, CUniqueFd connected, int error)
{
    ConnectionDialogResult client = *this;
    client.m_nType = NetworkConnectionType(form);
    auto socket = std::make_unique<CConnSocket>();
    socket->SetOwner(m_pOwner);
    socket->SetServer(false);
    socket->SetAddressHeader(false);
    socket->SetName(NewConnectionCaption(client));
    if (!socket->TakeConnected(std::move(connected), form.udp ? SOCK_DGRAM : SOCK_STREAM) ||
        !socket->StartReceiver()) {
        socket.reset();
        ShowError(ConnectionMessages::kClientFailed + ConnectFailureDetail(error));
        return;
    }
    m_pSocket = std::move(socket);
    m_nType = client.m_nType;
    EndModal(ID_CONN_CONNECT);
}

void CConnectionDlg::StartBluetoothServer(const ConnectionForm& form)
{
    ReadAndroidSettings(form, *this);
    // The server is the worker's until its start has returned: publishing
    // the service waits for the system's Bluetooth service.
    m_oConnects.Submit(
        this,
        [owner = m_pOwner, marvosk = m_bMarvosk, uuid = m_sBluetoothUuid](CWorkerThread& worker) {
            auto server = std::make_unique<CBluetoothServer>(owner, marvosk, uuid);
            server->Reset();
            const int result = server->Start(worker.WakeFd());
            return std::make_pair(result, std::move(server));
        },
        [this](std::pair<int, std::unique_ptr<CBluetoothServer>>& started) {
            FinishBluetoothStart(started.first, std::move(started.second));
        });
}

void CConnectionDlg::FinishBluetoothStart(int result, std::unique_ptr<CBluetoothServer> server)
{
    if (result != 0) {
        ShowError(server->GetErrorText(result));
        return;
    }
    if (server->StartThread() != 0) {
        // The server has reported its own error to the owner.
        server->Stop();
        return;
    }
    m_sBluetoothStatus = BluetoothStartedText(m_bMarvosk, m_sBluetoothUuid);
    m_pBluetoothServer = std::move(server);
    m_nType = CONN_ANDROID;
    EndModal(ID_CONN_CONNECT);
}

void CConnectionDlg::ProbeHttp(const ConnectionForm& form)
{
    m_sHttpServer = form.httpServer;
    m_sHttpPage = form.httpPage;
    if (!TheContext().m_bNetworkAvailable.load() || !NetworkStatus().IsOnline()) {
        ShowError(ConnectionMessages::kNoInternet);
        return;
    }
    m_oConnects.Submit(
        this,
        [server = m_sHttpServer, page = m_sHttpPage](CWorkerThread& worker) {
            auto client = std::make_unique<CHttpClient>();
            // An error page (status 400 and up) is no working page either.
            const bool answered =
                client->RequestUrl(server, std::nullopt, std::nullopt, kHttpAgent) &&
                client->Request(page, HTTP_GET, std::nullopt, CHttpClient::kProbeTimeLimitMs, worker.WakeFd()) &&
                client->StatusCode() < 400;
            if (!answered)
                client.reset();
            return client;
        },
        [this, form](std::unique_ptr<CHttpClient>& client) { FinishHttpProbe(form, std::move(client)); });
}

void CConnectionDlg::FinishHttpProbe(const ConnectionForm& form, std::unique_ptr<CHttpClient> client)
{
    if (!client) {
        ShowError(ConnectionMessages::kHttpProbeFailed);
        return;
    }
    m_pHttpClient = std::move(client);
    m_nType = CONN_HTTP;
    ReadHttpSettings(form, *this);
    m_bHttpReady = true;
    EndModal(ID_CONN_CONNECT);
}

bool CConnectionDlg::CheckServerPort(const ConnectionForm& form)
{
    if (form.port == 0) {
        ShowError(ConnectionMessages::kServerPortZero);
        return false;
    }
    m_sPort = StringFormat("%d", form.port);
    return true;
}

void CConnectionDlg::OnAddComPort(wxCommandEvent& /*event*/)
{
    wxWeakRef<CComPortCustomizeDlg> customize(new CComPortCustomizeDlg(this));
    customize->Centre(wxBOTH);
    const int result = customize->ShowModal();
    if (result == ID_COMPORT_OK && customize) {
        SelectOrAppend(m_oComPortChoice, Text(customize->m_sPortName));
        SelectOrAppend(m_oBaudRateChoice, wxString::Format("%u", customize->m_nBaudRate));
        SelectOrAppend(m_oDataBitsChoice, wxString::Format("%d", customize->m_nDataBits));
    }
    // Cancel has destroyed the dialog already.
    if (customize && !customize->IsBeingDeleted())
        customize->Destroy();
}

void CConnectionDlg::OnDownloadVirtualPort(wxCommandEvent& /*event*/)
{
    TheContext().ShowHelpPage(std::string(kVirtualPortsHelpPage) + "#socat");
}

void CConnectionDlg::OnHelp(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_CONN_VIRTUAL_PORT_HELP:
        TheContext().ShowHelpPage(kVirtualPortsHelpPage);
        break;
    case ID_CONN_BLUETOOTH_HELP:
        TheContext().ShowHelpPage(std::string(kVirtualPortsHelpPage) + "#bluetooth");
        break;
    default:
        TheContext().ShowHelpContents();
        break;
    }
}
