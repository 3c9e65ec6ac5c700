// The connection dialog's controls: the header, the name row, the kind
// radios with the side picture, the six pages and the button row; and the
// switching between the pages.

#include "ConnectionDlg.h"

#include <initializer_list>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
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
#include <wx/valtext.h>

#include "CommandIds.h"
#include "GPSSimContext.h"
#include "ToolDialogParts.h"

namespace {

// Gap in pixels used around most controls; the kind radios use 2 and the Add COM Port button twice
// this.
constexpr int kBorder = 5;
// Width of every choice made by NewChoice; its height is the theme's.
constexpr int kChoiceWidth = 90;

// A loaded picture of the image set, or an empty one of the given size so
// that the layout stays the same without it.
wxStaticBitmap* NewPicture(wxWindow* parent, int id, const char* name, const wxSize& size)
{
    const wxBitmap& bitmap = TheContext().GetBitmap(name);
    return new wxStaticBitmap(parent, id, bitmap, wxDefaultPosition, size);
}

// Names of each page's side picture in the image set, at its 115x145 size; the empty name after
// the switch is reached only by a value outside the six pages.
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

// Labels take the shared dialog label font; the name row's label is made directly and keeps the
// default font.
wxStaticText* NewLabel(wxWindow* parent, const wxString& text)
{
    auto* label = new wxStaticText(parent, ID_STATIC_LABEL, text);
    label->SetFont(DialogLabelFont());
    return label;
}

// Fills a fixed-width choice and selects selected, which must be one of items, since
// SetStringSelection finds no match otherwise and the choice stays without a selection.
wxChoice* NewChoice(wxWindow* parent, std::initializer_list<const char*> items, const char* selected)
{
    auto* choice = new wxChoice(parent, ID_CONN_CHOICE, wxDefaultPosition, wxSize(kChoiceWidth, -1));
    choice->SetFont(DialogLabelFont());
    for (const char* item : items)
        choice->Append(item);
    choice->SetStringSelection(selected);
    return choice;
}

// A limit of 0, the default, sets no maximum length.
wxTextCtrl* NewField(wxWindow* parent, const wxString& value, int width, unsigned long limit = 0)
{
    auto* field = new wxTextCtrl(parent, ID_CONN_TEXT, value, wxDefaultPosition, wxSize(width, -1));
    // The height the theme gives a field before it is first shown: with a
    // font of their own, fields of hidden pages would ask for more once
    // shown, and the pages would no longer fit the dialog.
    field->SetMinSize(wxSize(width, field->GetBestSize().GetHeight()));
    field->SetFont(DialogLabelFont());
    if (limit > 0)
        field->SetMaxLength(limit);
    return field;
}

// A button that reads like a link: its label in the interface colour.
wxButton* NewLinkButton(wxWindow* parent, int id, const wxString& label)
{
    // The foreground colour is the context's interface colour, the same for every link button.
    auto* button = new wxButton(parent, id, label);
    button->SetForegroundColour(TheContext().GetUiColour());
    return button;
}

// A titled box of two radios of their own group.
wxStaticBoxSizer* NewRadioBox(wxWindow* parent, const char* title, int firstId, const char* first,
                              wxRadioButton*& firstRadio, int secondId, const char* second,
                              wxRadioButton*& secondRadio)
{
    // wxRB_GROUP on the first radio starts a new group, so the pair excludes only each other and
    // not the kind radios; both radios are children of the box's static box and are handed back
    // through the reference arguments.
    auto* box = new wxStaticBoxSizer(wxVERTICAL, parent, wxGetTranslation(title));
    firstRadio = new wxRadioButton(box->GetStaticBox(), firstId, wxGetTranslation(first), wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
    secondRadio = new wxRadioButton(box->GetStaticBox(), secondId, wxGetTranslation(second));
    box->Add(firstRadio, 0, wxALL, kBorder);
    box->Add(secondRadio, 0, wxALL, kBorder);
    return box;
}

} // namespace

// Builds the dialog's frame from top to bottom: header picture, name row, the kind radios beside
// the side picture and an empty page book, then the button row, each block split by a line. The
// pages themselves are added to m_oPages by the Create...Page methods.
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
    // One column, rows added as needed, 4 pixels between rows.
    auto* kinds = new wxFlexGridSizer(0, 1, 4, 0);
    const auto addKind = [this, kinds](int id, const char* label, long style) {
        auto* radio = new wxRadioButton(this, id, wxGetTranslation(label), wxDefaultPosition, wxDefaultSize, style);
        kinds->Add(radio, 0, wxALL, 2);
        return radio;
    };
    // wxRB_GROUP on the first radio starts the group and the next five, with style 0, join it, so
    // the six kinds exclude each other.
    m_oSerialRadio = addKind(ID_CONN_SERIAL_RADIO, "Serial Port", wxRB_GROUP);
    m_oNetworkRadio = addKind(ID_CONN_NETWORK_RADIO, "Network", 0);
    m_oHttpRadio = addKind(ID_CONN_HTTP_RADIO, "Http", 0);
    m_oAndroidRadio = addKind(ID_CONN_ANDROID_RADIO, "Android", 0);
    m_oBluetoothRadio = addKind(ID_CONN_BLUETOOTH_RADIO, "Bluetooth", 0);
    m_oVirtualPortRadio = addKind(ID_CONN_VIRTUAL_PORT_RADIO, "Virtual Port", 0);
    middle->Add(kinds, 0, wxALL, kBorder);

    // The picture starts at the Serial image, as Serial is the first page added to the book;
    // ShowPage changes it with the page.
    m_oSideBitmap = NewPicture(this, wxID_ANY, SideImageOf(ConnectionPage::Serial), wxSize(115, 145));
    middle->Add(m_oSideBitmap, 0, wxALL, kBorder);

    // A wxSimplebook shows one page at a time with no tabs, which is why its pages are added with
    // empty labels.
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
    // Add is the default button, so Enter in the dialog presses Add rather than Connect.
    m_oAddButton->SetDefault();

    SetSizer(top);
}

void CConnectionDlg::CreateSerialPage()
{
    m_oSerialPage = new wxPanel(m_oPages);
    auto* page = new wxBoxSizer(wxVERTICAL);
    // Four columns: each row holds two label and choice pairs, so COM Port sits beside Data Bits,
    // Baud Rate beside Stop Bits, and Flow Control beside Parity.
    auto* grid = new wxFlexGridSizer(0, 4, 2, 4);
    const auto add = [this, grid](const char* label, wxChoice* choice) {
        grid->Add(NewLabel(m_oSerialPage, wxGetTranslation(label)), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        grid->Add(choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        return choice;
    };
    // Defaults are COM1, 8 data bits, 9600 baud, 1 stop bit and no parity; WriteForm appends ports
    // and rates these lists lack.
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
    // SetSizerAndFit sizes the panel to its contents; the book's best size is that of its largest
    // page, so the dialog fits each one.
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
    // 130 pixels wide and at most 15 characters, the length of 255.255.255.255.
    m_oIpText = NewField(m_oNetworkPage, "127.0.0.1", 130, 15);
    // The validator drops any typed character outside this list; digits and dots are what an IPv4
    // address needs.
    wxTextValidator numeric(wxFILTER_INCLUDE_CHAR_LIST);
    numeric.SetCharIncludes("0123456789.,+-eE");
    m_oIpText->SetValidator(numeric);
    address->Add(m_oIpText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    address->Add(NewLabel(m_oNetworkPage, wxGetTranslation("Port:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Ports 0 to 65535 with 9090 at start, given both as text and as the initial value.
    m_oPortSpin = new wxSpinCtrl(m_oNetworkPage, ID_CONN_TEXT, "9090", wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, 0, 65535, 9090);
    // Its best size is fixed as its least before the font changes.
    m_oPortSpin->SetMinSize(m_oPortSpin->GetBestSize());
    m_oPortSpin->SetFont(DialogLabelFont());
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
    // The server field starts with ConnectionForm::kExampleHttpServer and the page field with an
    // example path; both are 240 pixels wide without a length limit.
    m_oHttpServerText = NewField(m_oHttpPage, ConnectionForm::kExampleHttpServer, 240);
    fields->Add(m_oHttpServerText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    fields->Add(NewLabel(m_oHttpPage, wxGetTranslation("File Path")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_oHttpPageText = NewField(m_oHttpPage, "/mypage.php", 240);
    fields->Add(m_oHttpPageText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    page->Add(fields, 0, wxALL, kBorder);

    auto* groups = new wxBoxSizer(wxHORIZONTAL);
    // The spaces inside these labels are part of the strings looked up for translation and widen
    // the radios.
    groups->Add(NewRadioBox(m_oHttpPage, "Methods", ID_CONN_HTTP_GET, "GET         ", m_oGetRadio, ID_CONN_HTTP_POST,
                            "POST       ", m_oPostRadio),
                1, wxEXPAND | wxALL, kBorder);
    // Both output radios share ID_CONN_OUTPUT_RADIO, as does the Android page's pair, so an
    // event's id alone does not tell them apart.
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

    // Each mode row is a 16x16 picture beside its radio; the first call passes wxRB_GROUP, so the
    // two modes form their own group on this page.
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
    // The UUID field starts at ConnectionForm::kDefaultBluetoothUuid and takes at most 256
    // characters.
    m_oUuidText = NewField(m_oAndroidPage, ConnectionForm::kDefaultBluetoothUuid, 300, 256);
    uuidRow->Add(m_oUuidText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    m_oUuidHelpButton =
        new wxBitmapButton(m_oAndroidPage, ID_CONN_UUID_HELP, TheContext().GetBitmap("whatisipmode_help_16x16"));
    uuidRow->Add(m_oUuidHelpButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    page->Add(uuidRow, 0, wxLEFT | wxRIGHT, kBorder);

    // This box's radios form another group on the page, apart from the two modes, since
    // NewRadioBox starts its own group.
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

// Checks the kind radios in order and falls back to Serial, so the Serial radio itself is never
// read: whenever no other kind is set, the page is Serial.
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
    // The array follows ConnectionPage's order, Serial, Network, Http, Android, Bluetooth,
    // VirtualPort, since the page's value indexes it; the book is searched with FindPage, so the
    // order pages were added in does not matter.
    wxPanel* const panels[] = {m_oSerialPage,  m_oNetworkPage,   m_oHttpPage,
                               m_oAndroidPage, m_oBluetoothPage, m_oVirtualPortPage};
    const int index = m_oPages->FindPage(panels[static_cast<int>(page)]);
    // ChangeSelection sends no page-change event, and the book is left alone when the page is
    // already shown or not in it.
    if (index != wxNOT_FOUND && index != m_oPages->GetSelection())
        m_oPages->ChangeSelection(static_cast<size_t>(index));
    m_oSideBitmap->SetBitmap(TheContext().GetBitmap(SideImageOf(page)));
    // In edit mode only the page and picture change: the locked radios, disabled buttons and the
    // "Save" label set by InitEditMode stay.
    if (m_bEditMode)
        return;

    // Leaving for any page but Serial puts the network controls back to client mode with the port
    // enabled; the Serial page leaves them as they are.
    if (page != ConnectionPage::Serial)
        ResetNetworkControls();
    UpdateActionButtons();
    // The Android page's action reads "Start Server" and every other page's reads "Connect"; on
    // the Network page ShowNetworkMode relabels it with the mode.
    SetActionLabel(wxGetTranslation(page == ConnectionPage::Android ? "Start Server" : "Connect"));
}

// Back to client mode: the Server IP field gets the typed address back and is enabled, the action
// reads "Connect", and the port spin is enabled.
void CConnectionDlg::ResetNetworkControls()
{
    ShowNetworkMode(false);
    m_oPortSpin->Enable();
}

// Server mode shows this machine's address in a disabled field and labels the action "Start
// Server"; client mode restores the typed address and "Connect".
void CConnectionDlg::ShowNetworkMode(bool server)
{
    ShowServerAddress(server);
    SetActionLabel(wxGetTranslation(server ? "Start Server" : "Connect"));
}

// In edit mode the label stays "Save" from InitEditMode, so page and mode changes never relabel
// it.
void CConnectionDlg::SetActionLabel(const wxString& label)
{
    if (!m_bEditMode)
        m_oActionButton->SetLabel(label);
}
