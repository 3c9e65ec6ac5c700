// The main window, started for real in the test's working folder: its
// start-up, menus, toolbar, panes, status bar, information panel and the
// enabling of its commands, the Window menu and the panes' close buttons,
// and a clean end when it closes.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/aui/aui.h>
#include <wx/eventfilter.h>
#include <wx/choice.h>
#include <wx/html/helpdata.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/splash.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "ActivityHistory.h"
#include "ChildProcess.h"
#include "CommandIds.h"
#include "ControlInput.h"
#include "ConnInfoDlg.h"
#include "CrcCalculatorDlg.h"
#include "ConnTreeCtrl.h"
#include "ConnWorkspaceFrame.h"
#include "Connection.h"
#include "ConnectionDisplay.h"
#include "ConnectionEvent.h"
#include "GPSSimApp.h"
#include "GPSSimContext.h"
#include "GPSSimMainFrame.h"
#include "GuiTestHarness.h"
#include "MenuIds.h"
#include "QuickStart.h"
#include "RealPeers.h"
#include "SendTextPanel.h"
#include "SenderOpArea.h"
#include "ThreadCount.h"
#include "VStatusBar.h"
#include "WaitUntil.h"
#include "ui/GPSSimulationPanel.h"
#include "ui/LogPlaybackPanel.h"
#include "ui/WorldMapCtrl.h"

using namespace std::chrono_literals;

namespace {

// One menu entry as the user sees it: "-" for a separator.
struct MenuEntry {
    int id;
    std::string label;
    bool operator==(const MenuEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MenuEntry& entry)
{
    return out << entry.id << " \"" << entry.label << "\"";
}

const MenuEntry kSeparator{wxID_SEPARATOR, "-"};

std::vector<MenuEntry> Entries(const wxMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            entries.push_back(kSeparator);
        else
            entries.push_back({item->GetId(), Utf8(item->GetItemLabelText())});
    }
    return entries;
}

// Every plain item of the menu has a picture and no help text.
void ExpectImagesWithoutHelp(const wxMenu& menu)
{
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        EXPECT_TRUE(item->GetBitmap().IsOk()) << Utf8(item->GetItemLabelText());
        EXPECT_TRUE(item->GetHelp().empty()) << Utf8(item->GetItemLabelText());
    }
}

// The value text next to a row label of the information panel.
wxStaticText* RowValue(wxWindow& panel, const wxString& label)
{
    std::vector<wxWindow*> windows;
    std::function<void(wxWindow&)> collect = [&](wxWindow& parent) {
        for (wxWindow* child : parent.GetChildren()) {
            windows.push_back(child);
            collect(*child);
        }
    };
    collect(panel);
    for (size_t n = 0; n + 1 < windows.size(); ++n) {
        auto* text = dynamic_cast<wxStaticText*>(windows[n]);
        if (text && text->GetLabel() == label)
            return dynamic_cast<wxStaticText*>(windows[n + 1]);
    }
    return nullptr;
}

// The information panel's fifteen rows.
constexpr int kInfoFields = 15;
const char* const kRowLabels[kInfoFields] = {
    "UTC Time:",        "Bearing:",         "True Course:",     "Magnetic Variation:",
    "Speed:",           "Total Distance to Travel:", "Distance Travelled:", "Start Latitude:",
    "Start Longitude:", "End Latitude:",    "End Longitude:",   "Mid Longitude:",
    "Mid Latitude:",    "Current Latitude:", "Current Longitude:",
};

// The field of the simulation information text each row shows.
const std::map<std::string, int> kRowFields = {
    {"UTC Time:", 0},          {"Current Latitude:", 1}, {"Current Longitude:", 2}, {"Speed:", 3},
    {"Distance Travelled:", 4}, {"True Course:", 5},      {"Magnetic Variation:", 6}, {"Bearing:", 7},
    {"Total Distance to Travel:", 8}, {"Start Latitude:", 9}, {"Start Longitude:", 10}, {"End Latitude:", 11},
    {"End Longitude:", 12},    {"Mid Latitude:", 13},    {"Mid Longitude:", 14},
};

// Scrolls a window that scrolls as its scroll bar does, so that as much of
// the child as the window has room for shows: its top at the window's top,
// or as near to it as the scroll bar goes. A window that does not scroll
// stays as it is.
void ScrollToShow(wxWindow& window, const wxWindow& child)
{
    auto* scrolled = dynamic_cast<wxScrolledWindow*>(&window);
    int rateX = 0, rateY = 0;
    if (scrolled)
        scrolled->GetScrollPixelsPerUnit(&rateX, &rateY);
    if (rateY <= 0)
        return;
    const wxPoint unscrolled = scrolled->CalcUnscrolledPosition(window.ScreenToClient(child.GetScreenPosition()));
    scrolled->Scroll(0, unscrolled.y / rateY);
    PumpFor(20ms);
}

// Whether a control lies across the sender area's shown width, left to
// right (wxHORIZONTAL), or within its shown height, top to bottom
// (wxVERTICAL), where the area is scrolled now.
testing::AssertionResult ShownAlong(wxScrolledWindow& area, const wxWindow& control, wxOrientation direction)
{
    const bool across = direction == wxHORIZONTAL;
    const wxPoint origin = area.ClientToScreen(wxPoint(0, 0));
    const int start = across ? origin.x : origin.y;
    const int extent = across ? area.GetClientSize().GetWidth() : area.GetClientSize().GetHeight();
    const wxRect rect = control.GetScreenRect();
    const int from = across ? rect.x : rect.y;
    const int size = across ? rect.width : rect.height;
    if (from >= start && from + size <= start + extent)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << Utf8(control.GetLabel()) << " at " << from << "+" << size << ", the area "
                                       << start << "+" << extent;
}

// Whether the area shows its panel without scrolling sideways, with these
// controls across it.
bool FitsSideways(wxScrolledWindow& area, const std::vector<const wxWindow*>& controls)
{
    return area.GetVirtualSize().GetWidth() <= area.GetClientSize().GetWidth() &&
           std::all_of(controls.begin(), controls.end(),
                       [&](const wxWindow* control) { return bool(ShownAlong(area, *control, wxHORIZONTAL)); });
}

// Records the commands that reach the main window, and lets them go on.
class CommandRecorder {
public:
    struct Command {
        int id;
        int value;
        std::string text;
        std::string caption;
        long extra;
    };

    // swallow: the commands stop here and the window's own handlers never
    // see them (a recorder bound later is asked first).
    CommandRecorder(wxWindow& window, int firstId, int lastId, bool swallow = false)
    {
        window.Bind(wxEVT_MENU, [this, swallow](wxCommandEvent& event) {
            m_commands.push_back({event.GetId(), event.GetInt(), Utf8(event.GetString()),
                                  EventConnectionCaption(event), event.GetExtraLong()});
            event.Skip(!swallow);
        }, firstId, lastId);
    }

    const std::vector<Command>& Commands() const { return m_commands; }
    void Clear() { m_commands.clear(); }

private:
    std::vector<Command> m_commands;
};

// Starts a window manager (openbox) on the test's screen and waits until it
// manages the screen: it runs its start-up command then.
void StartWindowManager(ChildProcess& manager)
{
    REQUIRE_PEER(ProgramInstalled("openbox"), "openbox (a window manager)");
    const std::filesystem::path managing = std::filesystem::current_path() / "managing";
    ASSERT_TRUE(manager.Start({"openbox", "--startup", "touch " + managing.string()}, false));
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(managing); }, 10000ms));
}

class MainFrameGui : public testing::Test {
protected:
    void SetUp() override { Start(QuickStart()); }

    void TearDown() override { DestroyFrame(); }

    void Start(const MainFrameSettings& settings)
    {
        m_frame = new CGPSSimMainFrame(nullptr, wxID_ANY, TheContext().GetTitle(), wxDefaultPosition,
                                       wxDefaultSize, settings);
        m_frame->Show();
    }

    void DestroyFrame()
    {
        if (m_frame)
            m_frame->Destroy();
        EXPECT_TRUE(PumpUntil([this] { return !m_frame; }));
    }

    CGPSSimMainFrame& Frame() { return *m_frame; }
    CConnTreeCtrl& Tree() { return *m_frame->GetConnectionTree(); }

    // A connection of the given kind, added to the window's list and tree.
    CConnection* AddConnection(const std::string& name, ConnectionType type, bool connected, bool marvosk = false,
                               const std::string& port = "4000")
    {
        auto connection = std::make_unique<CConnection>(name);
        connection->m_nType = type;
        connection->m_nComPort = 3;
        connection->m_sServerIp = "127.0.0.1";
        connection->m_sPort = port;
        connection->m_sBluetoothUuid = "a1b2c3d4";
        connection->m_bConnected = connected;
        connection->m_bMarvosk = marvosk;
        connection->m_sCaption = MakeConnectionCaption(*connection);
        CConnection* stored = Frame().AddConnectionToList(std::move(connection));
        Tree().AddConnection(stored);
        return stored;
    }

    bool MenuEnabled(int id) { return Frame().GetMenuBar()->FindItem(id)->IsEnabled(); }
    bool ToolEnabled(int id) { return Frame().GetMainToolBar()->GetToolEnabled(id); }

    // Posts a simulation information text as the simulation of the
    // connection with this caption does, and lets the window handle it.
    void PostInfo(const std::string& caption, const wxString& text)
    {
        ASSERT_TRUE(TheContext().PostConnectionEvent(ID_SIMULATION_INFO, caption, text.utf8_string(), -1));
        PumpUntil([] { return !wxTheApp->HasPendingEvents(); });
        PumpFor(20ms);
    }

    // Brings a workspace to the front as a click on its tab does.
    void ActivateWorkspace(CConnWorkspaceFrame* workspace)
    {
        ASSERT_NE(workspace, nullptr);
        Frame().SetActiveChild(workspace);
        PumpFor(50ms);
        ASSERT_EQ(Frame().GetActiveWorkspace(), workspace);
    }

    // The workspace of a new TCP client connection, in front, in the input
    // mode that this radio of its toolbar chooses.
    CConnWorkspaceFrame& FrontWorkspaceIn(wxRadioButton* CConnWorkspaceFrame::*mode)
    {
        CConnection* connection = AddConnection("GPS_1", CONN_TCP_CLIENT, false);
        CConnWorkspaceFrame* workspace = Frame().OpenWorkspace(connection, true);
        ActivateWorkspace(workspace);
        Click(workspace->*mode);
        return *workspace;
    }

    // The fifteen fields of an information text, empty where it has none.
    static std::vector<std::string> Fields(const std::string& text)
    {
        std::vector<std::string> fields(kInfoFields);
        size_t start = 0;
        for (size_t field = 0; field < fields.size() && start < text.size(); ++field) {
            const size_t end = std::min(text.find('|', start), text.size());
            fields[field] = text.substr(start, end - start);
            start = end + 1;
        }
        return fields;
    }

    std::vector<std::string> InfoValues()
    {
        std::vector<std::string> values;
        for (int field = 0; field < kInfoFields; ++field)
            values.push_back(Utf8(Frame().GetInfoValue(field)->GetLabelText()));
        return values;
    }

    // Clicks the close button of a docked pane, as the dock manager reports
    // a click.
    void ClickPaneClose(const wxString& paneName)
    {
        wxAuiManager& manager = Frame().GetAuiManager();
        wxAuiPaneInfo& pane = manager.GetPane(paneName);
        ASSERT_TRUE(pane.IsOk()) << Utf8(paneName);
        wxAuiManagerEvent click(wxEVT_AUI_PANE_BUTTON);
        click.SetManager(&manager);
        click.SetPane(&pane);
        click.SetButton(wxAUI_BUTTON_CLOSE);
        manager.ProcessEvent(click);
    }

    bool Docked(const wxString& paneName) { return Frame().GetAuiManager().GetPane(paneName).IsOk(); }
    bool Checked(int id) { return Frame().GetWindowMenu()->IsChecked(id); }

    wxWeakRef<CGPSSimMainFrame> m_frame;
    // A connection the window does not know.
    std::unique_ptr<CConnection> m_stray;
};

} // namespace

TEST_F(MainFrameGui, StartsWithTitleMenusAndNoErrorBox)
{
    EXPECT_EQ(Frame().GetTitle(), "Quarn GPS Simulator 4.0.0.100");
    EXPECT_EQ(Frame().GetName(), "frame");
    EXPECT_TRUE(Dialogs().Records().empty());
    EXPECT_EQ(TheContext().GetMainFrame(), &Frame());
    EXPECT_FALSE(Frame().IsClosing());
    EXPECT_EQ(Frame().GetSize(), wxGetClientDisplayRect().GetSize());

    wxMenuBar* bar = Frame().GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const std::vector<std::string> titles = {"File", "Connections", "Tools", "Window", "Help"};
    ASSERT_EQ(bar->GetMenuCount(), titles.size());
    for (size_t n = 0; n < titles.size(); ++n)
        EXPECT_EQ(Utf8(bar->GetMenuLabelText(n)), titles[n]);

    EXPECT_EQ(Entries(*Frame().GetFileMenu()),
              (std::vector<MenuEntry>{{7071, "New Connection"}, kSeparator, {7072, "Connect"}, {7073, "Connect All"},
                                      {7075, "Disconnect All"}, kSeparator, {7078, "Open NMEA File"}, kSeparator,
                                      {7076, "Open Simulation Workspace"}, {7077, "Close Simulation Workspace"},
                                      kSeparator, {7081, "Exit"}}));
    EXPECT_EQ(Entries(*Frame().GetConnectionsMenu()),
              (std::vector<MenuEntry>{{7098, "Configure New Connection"}, kSeparator,
                                      {7091, "Connection Information"}, {7092, "Edit Connection"},
                                      {7093, "Delete Connection"}, {7094, "Delete All Connections"}}));
    EXPECT_EQ(Entries(*Frame().GetToolsMenu()),
              (std::vector<MenuEntry>{{7111, "CRC Calculator"}, {7113, "Logger"}, {7122, "Activity History"},
                                      {7112, "Select NMEA Sentences"}, {7114, "Data Forward Manager [IMUX]"},
                                      {7126, "Data Multiplexer [MUX]"}}));
    EXPECT_EQ(Entries(*Frame().GetToolsMenu()->FindItem(7114)->GetSubMenu()),
              (std::vector<MenuEntry>{{7115, "Start"}, {7117, "Settings"}}));
    EXPECT_EQ(Entries(*Frame().GetToolsMenu()->FindItem(7126)->GetSubMenu()),
              (std::vector<MenuEntry>{{7123, "Start"}, {7125, "Settings"}}));
    EXPECT_EQ(Entries(*Frame().GetHelpMenu()),
              (std::vector<MenuEntry>{{7136, "Help"}, {7137, "Check For Updates"}, {7139, "About"}}));
    for (wxMenu* menu : {Frame().GetFileMenu(), Frame().GetConnectionsMenu(), Frame().GetToolsMenu(),
                         Frame().GetHelpMenu()})
        ExpectImagesWithoutHelp(*menu);

    // The Window items: checks without pictures, their help text their label.
    EXPECT_EQ(Entries(*Frame().GetWindowMenu()),
              (std::vector<MenuEntry>{{7132, "Connections Workspace"}, {7133, "Current Information Workspace"},
                                      {7131, "Main Toolbar"}}));
    for (const wxMenuItem* item : Frame().GetWindowMenu()->GetMenuItems()) {
        EXPECT_TRUE(item->IsCheckable());
        EXPECT_TRUE(item->IsChecked());
        EXPECT_EQ(item->GetHelp(), item->GetItemLabelText());
        EXPECT_FALSE(item->GetBitmap().IsOk());
    }
}

TEST_F(MainFrameGui, ToolbarHoldsItsToolsAndTheFixQualityChoice)
{
    wxAuiToolBar* bar = Frame().GetMainToolBar();
    ASSERT_NE(bar, nullptr);
    struct Tool {
        int id;
        const char* label;
    };
    const Tool tools[] = {
        {7000, "New Connection"}, {7021, "Connect"}, {7022, "Connect All"}, {7002, "Disconnect All"},
        {7033, "Select NMEA Sentences for generation"}, {7030, "Logger"}, {7042, "Activity History"},
        {7023, "CRC Calculator"}, {7038, "Data Forward Manager [IMUX]"}, {7046, "Data Multiplexer [MUX]"},
    };
    int previous = -1;
    for (const Tool& tool : tools) {
        const int index = bar->GetToolIndex(tool.id);
        ASSERT_NE(index, wxNOT_FOUND) << tool.id;
        EXPECT_GT(index, previous) << tool.id;
        previous = index;
        EXPECT_EQ(Utf8(bar->GetToolLabel(tool.id)), tool.label);
        EXPECT_EQ(Utf8(bar->GetToolShortHelp(tool.id)), tool.label);
        EXPECT_TRUE(bar->FindTool(tool.id)->GetBitmapBundle().IsOk()) << tool.id;
        EXPECT_EQ(bar->GetToolDropDown(tool.id), tool.id == 7038 || tool.id == 7046) << tool.id;
    }
    EXPECT_GT(bar->GetToolIndex(ID_TOOL_GPS_QUALITY_LABEL), previous);
    EXPECT_NE(bar->FindTool(ID_TOOL_GPS_QUALITY_LABEL)->GetKind(), wxITEM_NORMAL);
    EXPECT_EQ(Utf8(bar->GetToolLabel(ID_TOOL_GPS_QUALITY_LABEL)), "GPS Quality Indicator");

    wxChoice* choice = Frame().GetGpsQualityChoice();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(bar->FindTool(ID_TOOL_GPS_QUALITY_CHOICE)->GetWindow(), choice);
    EXPECT_EQ(choice->GetName(), "choice");
    const std::vector<std::string> qualities = {
        "Fix not available", "GPS fix", "Differential GPS fix", "PPS fix", "Real Time Kinematic", "Float RTK",
        "Estimated (dead reckoning)", "Manual input mode", "Simulation mode"};
    ASSERT_EQ(choice->GetCount(), qualities.size());
    for (unsigned n = 0; n < choice->GetCount(); ++n)
        EXPECT_EQ(Utf8(choice->GetString(n)), qualities[n]);
    // A receiver with a fix to begin with, as RMC says.
    EXPECT_EQ(choice->GetSelection(), 1);
    EXPECT_EQ(choice->GetStringSelection(), "GPS fix");

    const wxAuiPaneInfo& pane = Frame().GetAuiManager().GetPane(bar);
    ASSERT_TRUE(pane.IsOk());
    EXPECT_EQ(pane.name, "m_oMainWindowAuiToolBar");
    EXPECT_EQ(pane.caption, "Quarn Main Window Toolbar");
    EXPECT_TRUE(pane.IsToolbar());
    EXPECT_EQ(pane.dock_direction, wxAUI_DOCK_TOP);
    EXPECT_EQ(pane.dock_layer, 10);
    EXPECT_EQ(pane.dock_row, 2);
    EXPECT_FALSE(pane.IsLeftDockable());
    EXPECT_FALSE(pane.IsRightDockable());
    EXPECT_TRUE(bar->GetGripperVisible()); // the toolbar draws the pane's gripper
    EXPECT_FALSE(pane.HasCaption());
    EXPECT_FALSE(pane.IsResizable());
}

TEST_F(MainFrameGui, PanesStatusBarTreeAndIconAreInPlace)
{
    wxAuiManager& manager = Frame().GetAuiManager();
    const wxAuiPaneInfo& documents = manager.GetPane(Frame().GetClientWindow());
    ASSERT_TRUE(documents.IsOk());
    EXPECT_EQ(documents.dock_direction, wxAUI_DOCK_CENTER);

    const wxAuiPaneInfo& connections = manager.GetPane("Connections");
    ASSERT_TRUE(connections.IsOk());
    EXPECT_EQ(connections.window, &Tree());
    EXPECT_EQ(connections.caption, "Connections");
    EXPECT_EQ(connections.dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(connections.dock_layer, 1);
    EXPECT_EQ(connections.best_size, wxSize(230, 250));
    EXPECT_EQ(connections.min_size, wxSize(230, 250));
    EXPECT_TRUE(connections.HasCloseButton());
    EXPECT_TRUE(connections.HasMaximizeButton());
    EXPECT_TRUE(connections.IsFloatable());

    const wxAuiPaneInfo& info = manager.GetPane("Simulation Mode");
    ASSERT_TRUE(info.IsOk());
    EXPECT_EQ(info.window, Frame().GetInfoPanel());
    EXPECT_EQ(info.caption, "Current Simulation Information");
    EXPECT_EQ(info.dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(info.dock_layer, 1);
    EXPECT_LT(connections.dock_pos, info.dock_pos); // below the tree
    EXPECT_TRUE(info.HasCloseButton());
    EXPECT_TRUE(info.HasMaximizeButton());

    // The tree: one, made once, with its root only.
    CConnTreeCtrl& tree = Tree();
    EXPECT_EQ(Frame().GetConnectionTree(), &tree);
    EXPECT_EQ(tree.GetId(), ID_CONNECTION_TREE);
    EXPECT_EQ(tree.GetName(), "treeCtrl");
    ASSERT_NE(tree.GetImageList(), nullptr);
    EXPECT_EQ(tree.GetImageList()->GetImageCount(), 19);
    const wxTreeItemId root = tree.GetRootItem();
    EXPECT_EQ(Utf8(tree.GetItemText(root)), "No Connections");
    EXPECT_EQ(tree.GetItemImage(root), TREE_IMAGE_ROOT);
    EXPECT_EQ(tree.GetChildrenCount(root), 0u);
    EXPECT_EQ(tree.GetCurrentItem(), root);
    EXPECT_EQ(tree.GetSelection(), root);
    ASSERT_NE(tree.GetItemInfo(root), nullptr);
    EXPECT_EQ(tree.GetItemInfo(root)->m_nKind, CConnTreeItemData::KIND_ROOT);
    EXPECT_EQ(tree.GetItemInfo(root)->m_sConnectionName, "No Connections");
    EXPECT_EQ(tree.GetItemConnection(root), nullptr);

    // The information panel: fifteen labelled rows, values empty but for
    // the two that hold the column open.
    wxPanel* panel = Frame().GetInfoPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetId(), ID_INFO_PANEL);
    EXPECT_EQ(panel->GetName(), "panel");
    EXPECT_EQ(panel->GetBackgroundColour(), *wxWHITE);
    for (const char* label : kRowLabels) {
        wxStaticText* value = RowValue(*panel, label);
        ASSERT_NE(value, nullptr) << label;
        const int field = kRowFields.at(label);
        EXPECT_EQ(value, Frame().GetInfoValue(field)) << label;
        EXPECT_EQ(value->GetForegroundColour(), wxColour(15, 95, 165)) << label;
        const bool wide = field == 9 || field == 2;
        EXPECT_EQ(Utf8(value->GetLabel()), wide ? std::string(33, ' ') : std::string()) << label;
    }

    // The status bar: the picture inside an 18-pixel field, a stretching
    // field and a 300-pixel one.
    auto* status = dynamic_cast<CVStatusBar*>(Frame().GetStatusBar());
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetName(), "CVStatusBar");
    ASSERT_EQ(status->GetFieldsCount(), 3);
    EXPECT_EQ(status->GetStatusWidth(0), 18);
    EXPECT_EQ(status->GetStatusWidth(1), -1);
    EXPECT_EQ(status->GetStatusWidth(2), 300);
    for (int field = 0; field < 3; ++field) {
        EXPECT_EQ(status->GetStatusStyle(field), wxSB_NORMAL);
        EXPECT_TRUE(status->GetStatusText(field).empty());
    }
    ASSERT_NE(status->GetStatusBitmap(), nullptr);
    EXPECT_TRUE(status->GetStatusBitmap()->GetBitmap().IsOk());
    EXPECT_EQ(status->GetGauge(), nullptr);
    Frame().SetSize(Frame().GetSize() - wxSize(100, 50));
    PumpFor(100ms);
    wxRect field;
    ASSERT_TRUE(status->GetFieldRect(0, field));
    EXPECT_EQ(status->GetStatusBitmap()->GetRect(), field.Deflate(2));

    // The window icon in all the sizes of the icon file.
    const wxIconBundle icons = Frame().GetIcons();
    EXPECT_EQ(icons.GetIconCount(), 5u);
    EXPECT_TRUE(icons.GetIconOfExactSize(wxSize(16, 16)).IsOk());
    EXPECT_TRUE(icons.GetIconOfExactSize(wxSize(256, 256)).IsOk());
}

TEST_F(MainFrameGui, StartedWindowScreenshot)
{
    PumpFor(300ms);
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window")));
    EXPECT_TRUE(Dialogs().Records().empty());
}

TEST_F(MainFrameGui, CommandsFollowTheKindOfTheSelectedItem)
{
    const int menuIds[] = {7071, 7072, 7073, 7075, 7076, 7077, 7078, 7081, 7091, 7092, 7093, 7094,
                           7098, 7111, 7112, 7113, 7115, 7117, 7122, 7123, 7125};
    const int toolIds[] = {7000, 7021, 7022, 7002, 7033, 7030, 7042, 7023, 7038, 7046};
    auto snapshot = [&] {
        std::map<int, bool> state;
        for (int id : menuIds)
            state[id] = MenuEnabled(id);
        for (int id : toolIds)
            state[-id] = ToolEnabled(id);
        return state;
    };
    auto expectEnabled = [&](const std::map<int, bool>& state, const std::vector<int>& enabled, const char* when) {
        for (const auto& [key, on] : state) {
            const bool expected = std::find(enabled.begin(), enabled.end(), key) != enabled.end();
            EXPECT_EQ(on, expected) << when << ": " << (key < 0 ? "tool " : "menu ") << std::abs(key);
        }
    };

    // Started without connections: the root is selected.
    expectEnabled(snapshot(), {7071, 7081, 7098, 7111, 7122, -7000, -7042, -7023}, "no connection");

    CConnection* client = AddConnection("GPS_1", CONN_TCP_CLIENT, true);
    CConnection* serial = AddConnection("GPS_2", CONN_SERIAL, false);
    // What the connection column leaves alone keeps the state it had.
    Frame().GetMenuBar()->Enable(7077, true);
    Frame().GetMenuBar()->Enable(7073, true);
    Tree().SelectConnectionItem(CConnTreeCtrl::ItemOf(*client));
    Frame().UpdateCommandState(CConnTreeItemData::KIND_CONNECTION);
    const std::vector<int> connectionCommands = {7071, 7072, 7073, 7076, 7077, 7078, 7081, 7091, 7092, 7093, 7098,
                                                 7111, 7112, 7113, 7115, 7117, 7122, 7123, 7125, -7000, -7021,
                                                 -7033, -7030, -7042, -7023, -7038, -7046};
    expectEnabled(snapshot(), connectionCommands, "connected client");
    EXPECT_EQ(Frame().GetMainToolBar()->GetToolLabel(7021), "Disconnect");

    Tree().SelectConnectionItem(CConnTreeCtrl::ItemOf(*serial));
    Frame().UpdateCommandState(CConnTreeItemData::KIND_CONNECTION);
    expectEnabled(snapshot(), connectionCommands, "serial port");
    EXPECT_EQ(Frame().GetMainToolBar()->GetToolLabel(7021), "Connect");

    // Back at the root with connections: the "all" commands are on, the
    // tool keeps its last label.
    client->m_bConnected = false;
    Tree().SelectConnectionItem(Tree().GetRootItem());
    Frame().UpdateCommandState(CConnTreeItemData::KIND_ROOT);
    expectEnabled(snapshot(), {7071, 7073, 7075, 7081, 7094, 7098, 7111, 7122, -7000, -7022, -7002, -7042, -7023},
                  "root with connections");
    EXPECT_EQ(Frame().GetMainToolBar()->GetToolLabel(7021), "Connect");

    // Another kind changes nothing.
    const std::map<int, bool> before = snapshot();
    Frame().UpdateCommandState(2);
    Frame().UpdateCommandState(-1);
    EXPECT_EQ(snapshot(), before);

    // Without the toolbar only the menus change.
    Frame().CloseMainToolBar();
    ASSERT_EQ(Frame().GetMainToolBar(), nullptr);
    Tree().SelectConnectionItem(CConnTreeCtrl::ItemOf(*client));
    Frame().UpdateCommandState(CConnTreeItemData::KIND_CONNECTION);
    EXPECT_TRUE(MenuEnabled(7072));
    Frame().ShowMainToolBar();
    ASSERT_NE(Frame().GetMainToolBar(), nullptr);
    EXPECT_TRUE(ToolEnabled(7021)); // a rebuilt toolbar starts with every tool on
}

TEST_F(MainFrameGui, WindowMenuHidesAndShowsEachPane)
{
    CConnTreeCtrl* tree = &Tree();
    wxPanel* panel = Frame().GetInfoPanel();

    ASSERT_TRUE(Frame().ProcessCommand(ID_MENU_VIEW_CONNECTIONS_PANE));
    EXPECT_FALSE(Docked("Connections"));
    EXPECT_FALSE(Checked(ID_MENU_VIEW_CONNECTIONS_PANE));
    EXPECT_EQ(Frame().GetConnectionTree(), tree);
    EXPECT_FALSE(tree->IsShown());
    EXPECT_TRUE(Docked("Simulation Mode"));

    ASSERT_TRUE(Frame().ProcessCommand(ID_MENU_VIEW_INFO_PANE));
    EXPECT_FALSE(Docked("Simulation Mode"));
    EXPECT_FALSE(Checked(ID_MENU_VIEW_INFO_PANE));
    EXPECT_FALSE(panel->IsShown());

    // The tree comes back and brings the information below it.
    ASSERT_TRUE(Frame().ProcessCommand(ID_MENU_VIEW_CONNECTIONS_PANE));
    ASSERT_TRUE(Docked("Connections"));
    ASSERT_TRUE(Docked("Simulation Mode"));
    EXPECT_TRUE(Checked(ID_MENU_VIEW_CONNECTIONS_PANE));
    EXPECT_TRUE(Checked(ID_MENU_VIEW_INFO_PANE));
    EXPECT_TRUE(tree->IsShown());
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(Frame().GetAuiManager().GetPane("Connections").window, tree);
    EXPECT_EQ(Frame().GetAuiManager().GetPane("Simulation Mode").window, panel);
    EXPECT_TRUE(PumpUntil([&] { return tree->GetScreenRect().GetBottom() < panel->GetScreenRect().GetTop(); }))
        << "the tree above the information";

    // The toolbar is rebuilt, showing the fix quality the sentences carry.
    Choose(Frame().GetGpsQualityChoice(), "Float RTK");
    ASSERT_TRUE(Frame().ProcessCommand(ID_MENU_VIEW_MAIN_TOOLBAR));
    EXPECT_EQ(Frame().GetMainToolBar(), nullptr);
    EXPECT_EQ(Frame().GetGpsQualityChoice(), nullptr);
    EXPECT_FALSE(Docked("m_oMainWindowAuiToolBar"));
    EXPECT_FALSE(Checked(ID_MENU_VIEW_MAIN_TOOLBAR));
    ASSERT_TRUE(Frame().ProcessCommand(ID_MENU_VIEW_MAIN_TOOLBAR));
    ASSERT_NE(Frame().GetMainToolBar(), nullptr);
    EXPECT_TRUE(Docked("m_oMainWindowAuiToolBar"));
    EXPECT_TRUE(Checked(ID_MENU_VIEW_MAIN_TOOLBAR));
    EXPECT_EQ(Frame().GetGpsQualityChoice()->GetStringSelection(), "Float RTK");
    EXPECT_TRUE(Dialogs().Records().empty());
}

TEST_F(MainFrameGui, PaneClosedWithItsCloseButtonIsHiddenNotDestroyed)
{
    CConnection* connection = AddConnection("GPS_1", CONN_TCP_CLIENT, false);
    const wxTreeItemId item = CConnTreeCtrl::ItemOf(*connection);
    Tree().SelectConnectionItem(item);
    wxWeakRef<wxWindow> tree = &Tree();
    wxWeakRef<wxWindow> panel = Frame().GetInfoPanel();

    struct Case {
        const char* pane;
        int menuItem;
    };
    const Case cases[] = {
        {"Connections", ID_MENU_VIEW_CONNECTIONS_PANE},
        {"Simulation Mode", ID_MENU_VIEW_INFO_PANE},
        {"m_oMainWindowAuiToolBar", ID_MENU_VIEW_MAIN_TOOLBAR},
    };
    for (const Case& c : cases) {
        ClickPaneClose(c.pane);
        PumpFor(50ms);
        EXPECT_FALSE(Docked(c.pane)) << c.pane;
        EXPECT_FALSE(Checked(c.menuItem)) << c.pane;
        ASSERT_TRUE(Frame().ProcessCommand(c.menuItem)) << c.pane;
        EXPECT_TRUE(Docked(c.pane)) << c.pane;
        EXPECT_TRUE(Checked(c.menuItem)) << c.pane;
    }
    // The same tree, with its item and selection, and the same panel.
    ASSERT_TRUE(tree && panel);
    EXPECT_EQ(tree.get(), Frame().GetConnectionTree());
    EXPECT_EQ(panel.get(), Frame().GetInfoPanel());
    EXPECT_EQ(Tree().GetCurrentItem(), item);
    EXPECT_EQ(Tree().GetSelection(), item);
    EXPECT_NE(Frame().GetMainToolBar(), nullptr);
}

TEST_F(MainFrameGui, FloatingTreeClosedComesBackDockedAndStillPostsItsCommands)
{
    CommandRecorder recorder(Frame(), ID_NEW_CONNECTION, ID_NEW_CONNECTION);
    CommandRecorder menuEvents(Frame(), ID_TREE_MENU_NEW_CONNECTION, ID_TREE_MENU_NEW_CONNECTION);
    wxAuiManager& manager = Frame().GetAuiManager();
    manager.GetPane("Connections").Float().FloatingPosition(300, 300);
    manager.Update();
    PumpFor(100ms);
    auto* floating = dynamic_cast<wxAuiFloatingFrame*>(Tree().GetParent());
    ASSERT_NE(floating, nullptr);

    // A context-menu command of the floating tree reaches the main window.
    wxCommandEvent choice(wxEVT_MENU, ID_TREE_MENU_NEW_CONNECTION);
    choice.SetEventObject(&Tree());
    Tree().GetEventHandler()->ProcessEvent(choice);
    ASSERT_TRUE(PumpUntil([&] { return !recorder.Commands().empty(); }));
    EXPECT_EQ(recorder.Commands()[0].value, ID_TREE_MENU_NEW_CONNECTION);
    EXPECT_EQ(menuEvents.Commands().size(), 1u);
    // The main window opens the connection dialog for it.
    ASSERT_TRUE(PumpUntil([] { return !Dialogs().Records().empty(); }));
    ASSERT_EQ(Dialogs().Records().size(), 1u);
    EXPECT_EQ(Dialogs().Records()[0].className, "CConnectionDlg");

    floating->Close();
    EXPECT_TRUE(PumpUntil([this] { return !Docked("Connections"); }));
    EXPECT_FALSE(Checked(ID_MENU_VIEW_CONNECTIONS_PANE));
    EXPECT_EQ(Tree().GetParent(), &Frame());
    ASSERT_TRUE(Frame().ProcessCommand(ID_MENU_VIEW_CONNECTIONS_PANE));
    EXPECT_TRUE(Docked("Connections"));
    EXPECT_FALSE(manager.GetPane("Connections").IsFloating());
    EXPECT_TRUE(PumpUntil([] { return wxTopLevelWindows.size() == 1; }));
}

TEST_F(MainFrameGui, InformationPanelShowsTheActiveWorkspacesConnectionOnly)
{
    CConnection* first = AddConnection("GPS_1", CONN_SERIAL, false);
    CConnection* second = AddConnection("GPS_2", CONN_TCP_CLIENT, false);
    CConnWorkspaceFrame* firstWorkspace = Frame().OpenWorkspace(first, true);
    Frame().OpenWorkspace(second, true);
    m_stray = std::make_unique<CConnection>("GPS_3");
    m_stray->m_sCaption = "GPS_3@COM7";
    ActivateWorkspace(firstWorkspace);

    std::vector<std::string> shown = InfoValues();
    auto fifteen = [](const std::string& tag) {
        std::string text;
        for (int field = 0; field < kInfoFields; ++field)
            text += (field ? "|" : "") + tag + std::to_string(field);
        return text;
    };

    // All fifteen fields, each in the row of its meaning.
    PostInfo(first->GetCaption(), fifteen("a"));
    for (const auto& [label, field] : kRowFields)
        EXPECT_EQ(Utf8(RowValue(*Frame().GetInfoPanel(), label)->GetLabelText()), "a" + std::to_string(field)) << label;
    shown = InfoValues();

    struct Case {
        const char* what;
        std::string caption;
        std::string text;
        std::map<int, std::string> changes;
    };
    const Case cases[] = {
        {"another connection's", second->GetCaption(), fifteen("b"), {}},
        {"an unknown connection's", m_stray->GetCaption(), fifteen("c"), {}},
        {"no connection's", "", fifteen("d"), {}},
        {"three fields, the middle empty", first->GetCaption(), "12:00:01||8E", {{0, "12:00:01"}, {1, ""}, {2, "8E"}}},
        {"seventeen fields", first->GetCaption(), fifteen("e") + "|extra15|extra16",
         {{0, "e0"}, {1, "e1"}, {2, "e2"}, {3, "e3"}, {4, "e4"}, {5, "e5"}, {6, "e6"}, {7, "e7"}, {8, "e8"},
          {9, "e9"}, {10, "e10"}, {11, "e11"}, {12, "e12"}, {13, "e13"}, {14, "e14"}}},
        {"a separator at the end", first->GetCaption(), "f0|f1|", {{0, "f0"}, {1, "f1"}}},
        {"an empty text", first->GetCaption(), "", {}},
        {"markup characters", first->GetCaption(), "N & S|<b>", {{0, "N & S"}, {1, "<b>"}}},
    };
    for (const Case& c : cases) {
        PostInfo(c.caption, wxString::FromUTF8(c.text.c_str()));
        for (const auto& [field, text] : c.changes)
            shown[static_cast<size_t>(field)] = text;
        EXPECT_EQ(InfoValues(), shown) << c.what;
    }

    // A command without a connection is ignored as well.
    auto* plain = new wxCommandEvent(wxEVT_MENU, ID_SIMULATION_INFO);
    plain->SetString(fifteen("g"));
    wxQueueEvent(&Frame(), plain);
    PumpFor(50ms);
    EXPECT_EQ(InfoValues(), shown);

    // The active workspace decides, asked each time: in front, the second
    // shows the fields it posted while behind, and what it posts now.
    ActivateWorkspace(second->m_pWorkspace);
    PostInfo(second->GetCaption(), "h0");
    std::vector<std::string> secondShown = Fields(fifteen("b"));
    secondShown[0] = "h0";
    EXPECT_EQ(InfoValues(), secondShown);

    // A stray connection's workspace, even when active, shows nothing: the
    // window does not know its connection.
    ActivateWorkspace(Frame().OpenWorkspace(m_stray.get(), true));
    PostInfo(m_stray->GetCaption(), "i0");
    EXPECT_EQ(InfoValues(), Fields(""));
}

TEST_F(MainFrameGui, InformationPanelFollowsTheWorkspaceInFront)
{
    // A COM port whose simulation posted a route, an idle UDP client, and
    // a TCP client whose playback posted a position.
    CConnection* com = AddConnection("GPS_1", CONN_SERIAL, false);
    CConnection* udp = AddConnection("GPS_2", CONN_UDP_CLIENT, false);
    CConnection* tcp = AddConnection("GPS_3", CONN_TCP_CLIENT, false);
    const std::string route = "12/14/2026 10:22:33|51\xc2\xba 30' 7\" N|0\xc2\xba 7' 34\" W|1303.46 knots|"
                              "12.345678 miles|90.000000|1.234567 E|90.000000|140.123456|51\xc2\xba 30' 7\" N|"
                              "0\xc2\xba 7' 34\" W|51\xc2\xba 30' 7\" N|2\xc2\xba 0' 0\" E|51\xc2\xba 30' 7\" N|"
                              "0\xc2\xba 56' 13\" E";
    CConnWorkspaceFrame* comWorkspace = Frame().OpenWorkspace(com, true);
    CConnWorkspaceFrame* udpWorkspace = Frame().OpenWorkspace(udp, true);
    CConnWorkspaceFrame* tcpWorkspace = Frame().OpenWorkspace(tcp, true);
    ActivateWorkspace(comWorkspace);
    PostInfo(com->GetCaption(), wxString::FromUTF8(route));
    ASSERT_EQ(InfoValues(), Fields(route));
    PostInfo(tcp->GetCaption(), "12/14/26 10:22:33|1|2"); // behind: not shown yet
    EXPECT_EQ(InfoValues(), Fields(route));

    struct Case {
        const char* what;
        CConnWorkspaceFrame* front;
        std::string shown;
    };
    const Case cases[] = {
        {"the idle UDP client shows nothing", udpWorkspace, ""},
        {"the TCP client shows what it posted while behind", tcpWorkspace, "12/14/26 10:22:33|1|2"},
        {"the COM port shows its route again", comWorkspace, route},
    };
    for (const Case& c : cases) {
        ActivateWorkspace(c.front);
        EXPECT_EQ(InfoValues(), Fields(c.shown)) << c.what;
    }
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-information-of-the-front-workspace")));

    // The COM port's workspace closed: the one now in front shows its own;
    // the last one closed leaves nothing.
    Frame().GetClientWindow()->DeletePage(Frame().GetClientWindow()->GetPageIndex(comWorkspace));
    PumpFor(50ms);
    ASSERT_NE(Frame().GetActiveWorkspace(), nullptr);
    EXPECT_EQ(InfoValues(), Fields(Frame().GetActiveWorkspace() == tcpWorkspace ? "12/14/26 10:22:33|1|2" : ""));
    while (Frame().GetClientWindow()->GetPageCount() > 0)
        Frame().GetClientWindow()->DeletePage(0);
    PumpFor(50ms);
    EXPECT_EQ(InfoValues(), Fields(""));
}

TEST_F(MainFrameGui, InformationPanelShowsWhatAPlaybackPlaysOrNothing)
{
    // A log of GPS fixes played in the workspace in front shows its last
    // fix; then a log of a receiver of several satellite systems, of which
    // only the $GPGSV lines play (its fixes are $GNRMC), shows nothing: not
    // the fix of the log played before.
    CConnWorkspaceFrame& workspace = FrontWorkspaceIn(&CConnWorkspaceFrame::m_oPlaybackModeRadio);
    workspace.GetConnection()->m_oSentences.m_bRmc = true;
    workspace.GetConnection()->m_oSentences.m_bGga = true;
    CLogPlaybackPanel& panel = *workspace.m_oPlaybackPanel;
    Click(panel.m_oGsvCheck, true);
    panel.m_oRateSlider->SetValue(11);
    wxScrollEvent fastest(wxEVT_SCROLL_CHANGED, panel.m_oRateSlider->GetId(), 11, wxHORIZONTAL);
    fastest.SetEventObject(panel.m_oRateSlider);
    panel.m_oRateSlider->GetEventHandler()->ProcessEvent(fastest);
    const auto play = [&](const std::string& name) {
        ASSERT_TRUE(panel.UseFile(std::string(QUARN_TESTDATA_DIR) + "/nmea-logs/" + name));
        ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_PLAY_BUTTON));
        ASSERT_TRUE(PumpUntil([&] { return !panel.IsPlaying(); }, 30000ms)) << "waited 30 s for the end of " << name;
        PumpUntil([] { return !wxTheApp->HasPendingEvents(); });
        PumpFor(50ms);
    };

    play("bu353s4.log");
    std::vector<std::string> shown = InfoValues();
    EXPECT_EQ(shown[0], "31/12/14 03:07:43") << "the time of the log's last RMC";
    EXPECT_EQ(shown[1].substr(0, 2), "37");
    EXPECT_EQ(shown[1].substr(shown[1].size() - 2), " S");
    EXPECT_EQ(shown[2].substr(0, 3), "175");
    EXPECT_EQ(shown[2].substr(shown[2].size() - 2), " E");
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-information-of-a-played-gps-log")));

    play("neo-m8n.log");
    EXPECT_NE(Utf8(workspace.m_oOutputTextCtrl->GetValue()).find("$GPGSV"), std::string::npos);
    EXPECT_EQ(InfoValues(), Fields("")) << "nothing of the log played before";
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-information-of-a-played-gn-log")));
}

// The send panel of a workspace in the main window fits the width its
// sender area has, so on a small screen no control of it is cut at the
// area's edge or reached only by scrolling sideways; where the area has
// room, the panel keeps its full width.
TEST_F(MainFrameGui, WorkspaceSendPanelFitsTheWidthOfTheSenderArea)
{
    CConnWorkspaceFrame& workspace = FrontWorkspaceIn(&CConnWorkspaceFrame::m_oNoneModeRadio);
    CSendTextPanel& panel = *workspace.m_oSendTextPanel;
    wxScrolledWindow& area = *workspace.m_oSenderOpAreaScrolledWnd;
    wxWindow* browse = panel.FindWindow(ID_SENDTEXT_BROWSE_BUTTON);
    ASSERT_NE(browse, nullptr);

    const struct {
        const char* mode;
        wxRadioButton* radio;
        std::vector<const wxWindow*> whole;
    } pages[] = {
        {"Send File", panel.m_oFileRadio, {panel.m_oFilePathCtrl, browse, panel.m_oSendButton}},
        {"Send Text with CR", panel.m_oTextCrRadio, {panel.m_oTextCrCtrl, panel.m_oSendButton}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.mode);
        Click(page.radio);
        // The page laid out at the area's width.
        PumpUntil([&] { return FitsSideways(area, page.whole); }, 5000ms);
        EXPECT_LE(area.GetVirtualSize().GetWidth(), area.GetClientSize().GetWidth()) << "no scrolling sideways";
        for (const wxWindow* control : page.whole)
            EXPECT_TRUE(ShownAlong(area, *control, wxHORIZONTAL));
        EXPECT_GT(browse->GetSize().GetWidth(), browse->GetTextExtent("Browse").GetWidth()) << "the label whole";
        EXPECT_GE(panel.m_oFilePathCtrl->GetSize().GetWidth(), 200) << "room to read a path";
        if (area.GetClientSize().GetWidth() >= panel.GetMaxSize().GetWidth()) {
            EXPECT_EQ(panel.GetSize().GetWidth(), panel.GetMaxSize().GetWidth()) << "the full width where it fits";
        }
    }
    Click(panel.m_oFileRadio);
    PumpUntil([&] { return FitsSideways(area, {panel.m_oFilePathCtrl, browse}); }, 5000ms);
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-send-file-page")));
}

// The Map page of a workspace in the main window fits the width its sender
// area has: the map beside the settings, shown smaller where the room is
// short, or below them on a small screen, so that nothing is cut at the
// area's edge or reached only by scrolling sideways. Where the area has
// room, the map shows at its picture's size; at any size the mouse reads
// the positions of the whole picture.
TEST_F(MainFrameGui, WorkspaceMapPageFitsTheWidthOfTheSenderArea)
{
    CConnWorkspaceFrame& workspace = FrontWorkspaceIn(&CConnWorkspaceFrame::m_oMapModeRadio);
    CGPSSimulationPanel& panel = *workspace.m_oSimulationPanel;
    wxScrolledWindow& area = *workspace.m_oSenderOpAreaScrolledWnd;
    ASSERT_NE(panel.m_oWorldMap, nullptr);
    CWorldMapCtrl& map = *panel.m_oWorldMap;
    const wxStaticText* hint = nullptr;
    for (const wxWindow* child : map.GetParent()->GetChildren())
        for (const wxWindow* inBox : child->GetChildren())
            if (inBox->GetLabel() == "Double click on map to get start point.")
                hint = dynamic_cast<const wxStaticText*>(inBox);
    ASSERT_NE(hint, nullptr);
    const std::vector<const wxWindow*> whole = {hint, &map, panel.m_oLongitudeValue, panel.m_oGsaCheck,
                                                panel.m_oStartStopButton, panel.m_oDmsRadio};

    // The page laid out at the area's width, the map at the size it was
    // given.
    PumpUntil([&] { return FitsSideways(area, whole) && map.GetSize() == map.GetMinSize(); }, 5000ms);
    EXPECT_LE(area.GetVirtualSize().GetWidth(), area.GetClientSize().GetWidth()) << "no scrolling sideways";
    for (const wxWindow* control : whole)
        EXPECT_TRUE(ShownAlong(area, *control, wxHORIZONTAL));
    EXPECT_GE(hint->GetSize().GetWidth(), hint->GetTextExtent(hint->GetLabel()).GetWidth()) << "the hint whole";
    const wxSize shown = map.GetSize();
    EXPECT_EQ(shown, map.GetMinSize());
    EXPECT_GE(shown.GetWidth(), 322) << "two thirds of the picture at least";
    EXPECT_LE(std::abs(shown.GetHeight() * 483 - shown.GetWidth() * 239), 483) << "the picture's proportions";
    if (panel.GetSize().GetWidth() == panel.GetMaxSize().GetWidth()) {
        EXPECT_EQ(shown, wxSize(483, 239)) << "the whole picture where it fits";
    }

    // The mouse reads the picture's pixel under it: the middle of the map
    // is the middle of the picture, its last pixel the picture's last.
    const auto press = [&](int x, int y) {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetPosition(wxPoint(x, y));
        event.m_leftDown = true;
        event.SetEventObject(&map);
        map.GetEventHandler()->ProcessEvent(event);
        return map.State().EndPixel();
    };
    const MapPixel middle = press(shown.GetWidth() / 2, shown.GetHeight() / 2);
    EXPECT_NEAR(middle.x, 241, 2);
    EXPECT_NEAR(middle.y, 119, 2);
    const MapPixel last = press(shown.GetWidth() - 1, shown.GetHeight() - 1);
    EXPECT_NEAR(last.x, 482, 2);
    EXPECT_NEAR(last.y, 238, 2);

    ScrollToShow(area, *map.GetParent());
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-map-page")));
}

// The Playback page of a workspace in the main window fits the width its
// sender area has: the plot beside the controls where it fits whole, else
// the controls in two columns and the plot below them, at its size either
// way, so that nothing is cut at the area's edge or reached only by
// scrolling sideways, and the page opens with Start Playback in view.
TEST_F(MainFrameGui, WorkspacePlaybackPageFitsTheWidthOfTheSenderArea)
{
    CConnWorkspaceFrame& workspace = FrontWorkspaceIn(&CConnWorkspaceFrame::m_oPlaybackModeRadio);
    CLogPlaybackPanel& panel = *workspace.m_oPlaybackPanel;
    wxScrolledWindow& area = *workspace.m_oSenderOpAreaScrolledWnd;
    ASSERT_NE(panel.m_oWorldMap, nullptr);

    // The plot and the world map take turns in one place.
    const struct {
        const char* view;
        wxRadioButton* radio;
        std::vector<const wxWindow*> whole;
    } views[] = {
        {"Position on XY", panel.m_oShowPlotRadio, {panel.m_oPlot, panel.m_oCentreCheck}},
        {"Satellite World Map", panel.m_oShowMapRadio, {panel.m_oWorldMap}},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.view);
        Click(view.radio);
        std::vector<const wxWindow*> whole = {panel.m_oPathText,   panel.m_oChooseButton, panel.m_oStatisticsButton,
                                              panel.m_oGsvCheck,   panel.m_oRateSlider,   panel.m_oPlayButton,
                                              panel.m_oShowMapRadio, panel.m_oLongitudeValue};
        whole.insert(whole.end(), view.whole.begin(), view.whole.end());
        const wxWindow& picture = *view.whole.front();
        // The page laid out at the area's width, scrolled to its top.
        PumpUntil(
            [&] {
                return FitsSideways(area, whole) && picture.GetSize() == wxSize(483, 239) &&
                       ShownAlong(area, *panel.m_oPlayButton, wxVERTICAL);
            },
            5000ms);
        EXPECT_EQ(area.GetViewStart().y, 0);
        EXPECT_LE(area.GetVirtualSize().GetWidth(), area.GetClientSize().GetWidth()) << "no scrolling sideways";
        for (const wxWindow* control : whole)
            EXPECT_TRUE(ShownAlong(area, *control, wxHORIZONTAL));
        EXPECT_EQ(picture.GetSize(), wxSize(483, 239)) << "shown whole, at its size";
        EXPECT_TRUE(ShownAlong(area, *panel.m_oPlayButton, wxVERTICAL)) << "Start Playback in view without scrolling";
        if (area.GetClientSize().GetWidth() >= panel.GetMaxSize().GetWidth()) {
            EXPECT_EQ(panel.GetSize().GetWidth(), panel.GetMaxSize().GetWidth()) << "the full width where it fits";
        }
    }
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-playback-page-map")));
    Click(panel.m_oShowPlotRadio);
    PumpUntil([&] { return panel.m_oPlot->IsShownOnScreen(); }, 5000ms);
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-playback-page")));

    // A loaded log's track, the page scrolled down to it where it is below.
    ASSERT_TRUE(panel.UseFile(std::string(QUARN_TESTDATA_DIR) + "/nmea-logs/bu353s4.log"));
    ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_LOAD_BUTTON));
    ASSERT_TRUE(PumpUntil([&] { return panel.m_oLoadButton->GetLabel() == "Unload File"; }, 10000ms))
        << "waited 10 s for the log loaded";
    ScrollToShow(area, *panel.m_oPlot->GetParent()->GetParent());
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-playback-page-track")));
}

namespace {

// A control that takes the mouse wheel on a workspace's page, set as a user
// sets it (with its event, so that the page takes the value), and read.
struct WheelControl {
    const char* name;
    wxRadioButton* CConnWorkspaceFrame::*page;
    std::function<wxWindow&(CConnWorkspaceFrame&)> control;
    // Where the mouse goes across it, a share of its width: a number
    // field's wheel turns its number only over the number, left of its -
    // and + buttons.
    double across;
    // A value from which a turn of the wheel towards the user lowers it.
    double start;
    std::function<void(CConnWorkspaceFrame&, double)> set;
    // The control's value; the value the simulation or playback takes;
    // the label that shows it, where there is one.
    std::function<double(CConnWorkspaceFrame&)> value;
    std::function<double(CConnWorkspaceFrame&)> taken;
    std::function<wxString(CConnWorkspaceFrame&)> shown;
};

void SetAsUser(wxSlider& slider, double value)
{
    slider.SetValue(static_cast<int>(value));
    wxScrollEvent set(wxEVT_SCROLL_CHANGED, slider.GetId(), slider.GetValue(), wxHORIZONTAL);
    set.SetEventObject(&slider);
    slider.GetEventHandler()->ProcessEvent(set);
}

void SetAsUser(wxSpinCtrlDouble& spin, double value)
{
    spin.SetValue(value);
    wxSpinDoubleEvent set(wxEVT_SPINCTRLDOUBLE, spin.GetId(), spin.GetValue());
    set.SetEventObject(&spin);
    spin.GetEventHandler()->ProcessEvent(set);
}

CGPSSimulationPanel& Sim(CConnWorkspaceFrame& workspace)
{
    return *workspace.m_oSimulationPanel;
}

WheelControl WheelSlider(const char* name, wxRadioButton* CConnWorkspaceFrame::*page,
                         std::function<wxSlider&(CConnWorkspaceFrame&)> slider, double start,
                         std::function<double(CConnWorkspaceFrame&)> taken,
                         std::function<wxString(CConnWorkspaceFrame&)> shown)
{
    return {name,
            page,
            [slider](CConnWorkspaceFrame& w) -> wxWindow& { return slider(w); },
            0.5,
            start,
            [slider](CConnWorkspaceFrame& w, double value) { SetAsUser(slider(w), value); },
            [slider](CConnWorkspaceFrame& w) { return double(slider(w).GetValue()); },
            std::move(taken),
            std::move(shown)};
}

WheelControl WheelNumber(const char* name, std::function<wxSpinCtrlDouble&(CConnWorkspaceFrame&)> spin,
                         double start, std::function<double(CConnWorkspaceFrame&)> taken)
{
    return {name,
            &CConnWorkspaceFrame::m_oMapModeRadio,
            [spin](CConnWorkspaceFrame& w) -> wxWindow& { return spin(w); },
            0.25,
            start,
            [spin](CConnWorkspaceFrame& w, double value) { SetAsUser(spin(w), value); },
            [spin](CConnWorkspaceFrame& w) { return spin(w).GetValue(); },
            std::move(taken),
            nullptr};
}

} // namespace

// A user who scrolls a page with the mouse wheel passes over its sliders
// and number fields: while the page scrolls, the wheel scrolls it on there
// and leaves their values as they were; on a page that has room for
// everything, the wheel over them changes them as before. The Map page's
// also while its simulation runs.
TEST_F(MainFrameGui, WheelOverSlidersAndNumberFieldsScrollsThePageWhileItScrolls)
{
    const struct {
        const char* window;
        wxSize size;
        bool scrolls;
    } windows[] = {
        {"a small laptop's screen", wxSize(1024, 600), true},
        {"a large screen", wxSize(1280, 1024), false},
    };
    const auto map = &CConnWorkspaceFrame::m_oMapModeRadio;
    const WheelControl controls[] = {
        WheelSlider(
            "the Playback page's rate", &CConnWorkspaceFrame::m_oPlaybackModeRadio,
            [](CConnWorkspaceFrame& w) -> wxSlider& { return *w.m_oPlaybackPanel->m_oRateSlider; }, 11,
            [](CConnWorkspaceFrame& w) { return double(w.m_oPlaybackPanel->GetInputs().rate); },
            [](CConnWorkspaceFrame& w) { return w.m_oPlaybackPanel->m_oRateLabel->GetLabel(); }),
        WheelSlider(
            "the Map page's speed", map, [](CConnWorkspaceFrame& w) -> wxSlider& { return *Sim(w).m_oSpeedSlider; },
            1500, [](CConnWorkspaceFrame& w) { return Sim(w).GetInputs().speedMph; },
            [](CConnWorkspaceFrame& w) { return Sim(w).m_oSpeedValueLabel->GetLabel(); }),
        WheelSlider(
            "the Map page's period", map, [](CConnWorkspaceFrame& w) -> wxSlider& { return *Sim(w).m_oPeriodSlider; },
            1000, [](CConnWorkspaceFrame& w) { return double(Sim(w).GetInputs().periodMs); },
            [](CConnWorkspaceFrame& w) { return Sim(w).m_oPeriodLabel->GetLabel(); }),
        WheelNumber(
            "the Map page's altitude",
            [](CConnWorkspaceFrame& w) -> wxSpinCtrlDouble& { return *Sim(w).m_oAltitudeSpin; }, 100,
            [](CConnWorkspaceFrame& w) { return Sim(w).GetInputs().altitude; }),
        WheelNumber(
            "the Map page's geoid height",
            [](CConnWorkspaceFrame& w) -> wxSpinCtrlDouble& { return *Sim(w).m_oGeoidSpin; }, -34,
            [](CConnWorkspaceFrame& w) { return Sim(w).GetInputs().geoidHeight; }),
    };
    for (const auto& window : windows) {
        SCOPED_TRACE(window.window);
        // A workspace opened in a main window of this size.
        Frame().SetSize(window.size);
        ASSERT_TRUE(PumpUntil([&] { return Frame().GetSize() == window.size; }, 5000ms));
        CConnection* connection = AddConnection(window.window, CONN_TCP_CLIENT, false);
        connection->m_oSentences.m_bRmc = true;
        CConnWorkspaceFrame* workspace = Frame().OpenWorkspace(connection, true);
        ActivateWorkspace(workspace);
        wxScrolledWindow& area = *workspace->m_oSenderOpAreaScrolledWnd;

        // Each control, then the Map page's again while its simulation runs.
        for (const bool running : {false, true}) {
            if (running) {
                Click(workspace->m_oMapModeRadio);
                Click(Sim(*workspace).m_oTrackingCheck, false);
                ASSERT_TRUE(ClickButton(Sim(*workspace), ID_SIM_START_STOP_BUTTON));
                ASSERT_TRUE(Sim(*workspace).IsSimulationRunning());
            }
            for (const WheelControl& row : controls) {
                if (running && row.page != map)
                    continue;
                SCOPED_TRACE(std::string(row.name) + (running ? " while the simulation runs" : ""));
                Click(workspace->*row.page);
                wxWindow& control = row.control(*workspace);
                ASSERT_TRUE(PumpUntil(
                    [&] {
                        return FitsSideways(area, {&control}) &&
                               (area.GetVirtualSize().GetHeight() > area.GetClientSize().GetHeight()) ==
                                   window.scrolls;
                    },
                    5000ms))
                    << "waited 5 s for the page laid out at the area's width";

                // The wheel turned once towards the user over the control at
                // its start value; again where the page's last layout moved
                // the control away from the mouse first.
                auto overControl = std::make_shared<bool>(false);
                control.Bind(wxEVT_MOUSEWHEEL, [overControl](wxMouseEvent& event) {
                    *overControl = true;
                    event.Skip();
                });
                wxString shownBefore;
                const auto giveUp = std::chrono::steady_clock::now() + 10s;
                while (!*overControl && std::chrono::steady_clock::now() < giveUp) {
                    area.Scroll(0, 0);
                    row.set(*workspace, row.start);
                    ASSERT_EQ(row.value(*workspace), row.start);
                    if (row.shown)
                        shownBefore = row.shown(*workspace);
                    const wxSize size = control.GetClientSize();
                    ASSERT_TRUE(TurnWheelWithMouse(control, static_cast<int>(size.GetWidth() * row.across),
                                                   size.GetHeight() / 2, 1))
                        << "the X server's test extension";
                    PumpUntil([&] { return *overControl || area.GetViewStart().y > 0; }, 2000ms);
                }
                ASSERT_TRUE(*overControl) << "waited 10 s for a turn of the wheel over the control";
                ASSERT_TRUE(PumpUntil(
                    [&] { return area.GetViewStart().y > 0 || row.value(*workspace) != row.start; }, 5000ms))
                    << "waited 5 s for the wheel to scroll the page or change the value";
                PumpFor(50ms);
                if (window.scrolls) {
                    EXPECT_GT(area.GetViewStart().y, 0) << "the page scrolled down";
                    EXPECT_EQ(row.value(*workspace), row.start);
                    EXPECT_EQ(row.taken(*workspace), row.start);
                    if (row.shown) {
                        EXPECT_EQ(Utf8(row.shown(*workspace)), Utf8(shownBefore));
                    }
                } else {
                    EXPECT_EQ(area.GetViewStart().y, 0);
                    EXPECT_LT(row.value(*workspace), row.start) << "the control took the wheel";
                    EXPECT_EQ(row.taken(*workspace), row.value(*workspace));
                    if (row.shown) {
                        EXPECT_NE(Utf8(row.shown(*workspace)), Utf8(shownBefore));
                    }
                }
            }
        }
        EXPECT_TRUE(Sim(*workspace).IsSimulationRunning());
        EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath(std::string("main-window-map-page-after-the-wheel-") +
                                                            (window.scrolls ? "1024x600" : "1280x1024"))));
        Sim(*workspace).StopSimulation();
    }
}

TEST_F(MainFrameGui, InformationPanelShowsTheLongestValuesWhole)
{
    CConnection* connection = AddConnection("GPS_1", CONN_SERIAL, false);
    ActivateWorkspace(Frame().OpenWorkspace(connection, true));
    PumpFor(100ms);
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a simulation far from the start, at the highest speed",
         "12/14/2026 10:22:33|51\xc2\xba 30' 7\" N|179\xc2\xba 59' 59\" W|1303.46 knots|12345.678901 miles|"
         "359.999999|12.345678 W|359.999999|12450.123456 miles|89\xc2\xba 59' 59\" S|179\xc2\xba 59' 59\" E|"
         "89\xc2\xba 59' 59\" N|179\xc2\xba 59' 59\" W|0\xc2\xba 0' 0\" N|0\xc2\xba 0' 0\" E"},
        {"a played log", "14/12/26 10:22:33|51\xc2\xba 30' 7\" N|0\xc2\xba 7' 34\" W|1132.810000|24999.999999 miles|"
                         "359.999999|12.345678 E|Not Applicable|Not Applicable|51\xc2\xba 30' 7\" N|0\xc2\xba 7' 34\" W|"
                         "Not Applicable|Not Applicable|Not Applicable|Not Available"},
    };
    wxWindow* pane = Frame().GetInfoPanel();
    ASSERT_NE(pane, nullptr);
    for (const auto& c : cases) {
        PostInfo(connection->GetCaption(), wxString::FromUTF8(c.text));
        ASSERT_EQ(InfoValues(), Fields(c.text)) << c.what;
        PumpFor(50ms);
        // Each value, at the width its text needs, lies inside its box and,
        // scrolled to where the pane is too low for all of them, inside the
        // pane, which lies inside the window on the screen.
        const wxRect window = Frame().GetScreenRect();
        EXPECT_TRUE(wxGetClientDisplayRect().Contains(window));
        if (pane->GetClientSize().y < pane->GetVirtualSize().y) {
            EXPECT_TRUE(pane->HasScrollbar(wxVERTICAL)) << "the values that do not fit can be scrolled to";
        }
        for (int field = 0; field < kInfoFields; ++field) {
            SCOPED_TRACE(testing::Message() << c.what << ": " << field);
            const wxStaticText* value = Frame().GetInfoValue(field);
            ScrollToShow(*pane, *value);
            const wxRect needed(value->GetScreenPosition(), value->GetBestSize());
            EXPECT_TRUE(value->GetParent()->GetScreenRect().Contains(needed));
            EXPECT_TRUE(pane->GetScreenRect().Contains(needed));
            EXPECT_TRUE(window.Contains(pane->GetScreenRect()));
        }
        ScrollToShow(*pane, *Frame().GetInfoValue(0));
    }
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-information-whole")));
    // The pane's end, as a user who scrolled down sees it.
    ScrollToShow(*pane, *Frame().GetInfoValue(2));
    PumpFor(100ms);
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-information-end")));
}

TEST_F(MainFrameGui, OpenWorkspaceMarksTheConnectionAndActivatesTheNextDocument)
{
    CConnection* first = AddConnection("GPS_1", CONN_SERIAL, false);
    CConnection* second = AddConnection("GPS_2", CONN_TCP_CLIENT, false);
    CConnection* third = AddConnection("GPS_3", CONN_HTTP, false);
    EXPECT_EQ(Frame().OpenWorkspace(nullptr, false), nullptr);

    CConnWorkspaceFrame* firstWorkspace = Frame().OpenWorkspace(first, false);
    ASSERT_NE(firstWorkspace, nullptr);
    EXPECT_EQ(firstWorkspace->GetId(), ID_WORKSPACE_WINDOW);
    EXPECT_EQ(firstWorkspace->GetTitle(), "GPS_1@COM3");
    EXPECT_EQ(firstWorkspace->GetConnection(), first);
    EXPECT_TRUE(first->m_bWorkspaceOpen);
    EXPECT_EQ(first->m_pWorkspace, firstWorkspace);
    EXPECT_EQ(Frame().GetActiveWorkspace(), firstWorkspace);

    CConnWorkspaceFrame* secondWorkspace = Frame().OpenWorkspace(second, true);
    EXPECT_EQ(Frame().GetActiveWorkspace(), secondWorkspace);
    // Opened without keeping the current one: the document after the new
    // one, the first, becomes active.
    Frame().OpenWorkspace(third, false);
    EXPECT_EQ(Frame().GetActiveWorkspace(), firstWorkspace);
    EXPECT_EQ(Frame().GetClientWindow()->GetPageCount(), 3u);

    // A workspace that goes takes its mark from its connection.
    Frame().GetClientWindow()->DeletePage(Frame().GetClientWindow()->GetPageIndex(secondWorkspace));
    EXPECT_TRUE(PumpUntil([second] { return !second->m_bWorkspaceOpen; }));
    EXPECT_EQ(second->m_pWorkspace, nullptr);
    EXPECT_TRUE(third->m_bWorkspaceOpen);
}

TEST_F(MainFrameGui, TreeAddsConnectionsWithPictureColourAndCaption)
{
    struct Case {
        const char* name;
        ConnectionType type;
        bool connected;
        bool marvosk;
        int image;
    };
    const Case cases[] = {
        {"Port", CONN_SERIAL, true, false, TREE_IMAGE_SERIAL_CONNECTED},
        {"Client", CONN_TCP_CLIENT, false, false, TREE_IMAGE_CLIENT},
        {"Server", CONN_UDP_SERVER, true, false, TREE_IMAGE_SERVER_STARTED},
        {"Phone", CONN_ANDROID, true, true, TREE_IMAGE_MARVOSK_STARTED},
        {"Phone2", CONN_ANDROID, false, false, TREE_IMAGE_UUID_STOPPED},
        {"Web", CONN_HTTP, false, false, TREE_IMAGE_HTTP},
    };
    EXPECT_FALSE(Tree().AddConnection(nullptr).IsOk());
    wxTreeItemId firstItem;
    for (const Case& c : cases) {
        CConnection* connection = AddConnection(c.name, c.type, c.connected, c.marvosk);
        const wxTreeItemId item = Tree().GetLastItem();
        ASSERT_TRUE(item.IsOk()) << c.name;
        if (!firstItem.IsOk())
            firstItem = item;
        EXPECT_EQ(CConnTreeCtrl::ItemOf(*connection), item) << c.name;
        EXPECT_EQ(Tree().GetItemParent(item), Tree().GetRootItem()) << c.name;
        EXPECT_EQ(Utf8(Tree().GetItemText(item)), connection->GetCaption()) << c.name;
        EXPECT_EQ(Tree().GetItemImage(item), c.image) << c.name;
        EXPECT_EQ(Tree().GetItemTextColour(item), c.connected ? *wxBLACK : *wxRED) << c.name;
        EXPECT_EQ(Tree().GetItemConnection(item), connection) << c.name;
        EXPECT_EQ(Tree().GetItemInfo(item)->m_sConnectionName, c.name);
        EXPECT_EQ(Tree().GetItemInfo(item)->m_nKind, CConnTreeItemData::KIND_CONNECTION);
        // The first connection stays the selected one.
        EXPECT_EQ(Tree().GetCurrentItem(), firstItem) << c.name;
        EXPECT_EQ(Tree().GetSelection(), firstItem) << c.name;
    }
    EXPECT_EQ(Utf8(Tree().GetItemText(Tree().GetRootItem())), "Available Connections");
    EXPECT_TRUE(Tree().IsExpanded(Tree().GetRootItem()));
    EXPECT_EQ(Tree().GetChildrenCount(Tree().GetRootItem()), std::size(cases));

    // A name that is taken is refused.
    EXPECT_EQ(Frame().AddConnectionToList(std::make_unique<CConnection>("Port")), nullptr);
    EXPECT_EQ(Frame().GetConnections().size(), std::size(cases));
}

TEST_F(MainFrameGui, TreeShowsCaptionsWholeOrScrollsToThem)
{
    // The captions of a newcomer's first connections show whole in the
    // pane as it opens.
    const struct {
        const char* name;
        ConnectionType type;
        const char* port;
    } cases[] = {
        {"Harbour", CONN_SERIAL, "3"},          {"Plotter", CONN_TCP_CLIENT, "10110"},
        {"Logger", CONN_UDP_CLIENT, "2000"},    {"Chart", CONN_TCP_SERVER, "10110"},
        {"Broadcast", CONN_UDP_SERVER, "10110"}, {"Web", CONN_HTTP, "8080"},
    };
    for (const auto& c : cases)
        AddConnection(c.name, c.type, false, false, c.port);
    PumpFor(100ms);
    const int width = Tree().GetClientSize().x;
    for (const CConnection* connection : Frame().GetConnections()) {
        wxRect text;
        ASSERT_TRUE(Tree().GetBoundingRect(CConnTreeCtrl::ItemOf(*connection), text, true));
        EXPECT_LE(text.GetRight(), width) << connection->GetCaption();
    }
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-tree-captions")));

    // A longer one than the pane is wide: the tree scrolls sideways to its
    // end.
    CConnection* longest = AddConnection("TwentyCharacterName1", CONN_UDP_SERVER, false, false, "10110");
    PumpFor(100ms);
    wxRect text;
    ASSERT_TRUE(Tree().GetBoundingRect(CConnTreeCtrl::ItemOf(*longest), text, true));
    ASSERT_GT(text.GetRight(), Tree().GetClientSize().x) << "longer than the pane";
    EXPECT_TRUE(Tree().HasScrollbar(wxHORIZONTAL));
    EXPECT_GE(Tree().GetVirtualSize().x, text.GetRight());
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-tree-scrolls")));
}

TEST_F(MainFrameGui, TreeMenusOfferTheCommandsOfTheItem)
{
    const wxTreeItemId root = Tree().GetRootItem();
    std::unique_ptr<wxMenu> menu = Tree().BuildItemMenu(root);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Entries(*menu), (std::vector<MenuEntry>{{7156, "New Connection"}, {7159, "Delete All Connections"}}));
    ExpectImagesWithoutHelp(*menu);
    EXPECT_TRUE(menu->IsEnabled(7156));
    EXPECT_FALSE(menu->IsEnabled(7159));

    struct Case {
        ConnectionType type;
        bool connected;
        bool marvosk;
        bool workspace;
        const char* toggleWorkspace;
        const char* toggleConnection;
    };
    const Case cases[] = {
        {CONN_TCP_CLIENT, false, false, false, "Open Simulation Workspace", "Connect"},
        {CONN_SERIAL, true, false, true, "Close Simulation Workspace", "Disconnect"},
        {CONN_TCP_SERVER, false, false, false, "Open Simulation Workspace", "Start Server"},
        {CONN_ANDROID, true, true, true, "Close Simulation Workspace", "Stop Android Marvosk Server"},
        {CONN_ANDROID, false, false, false, "Open Simulation Workspace", "Start Android Bluetooth Server"},
    };
    int number = 0;
    for (const Case& c : cases) {
        CConnection* connection = AddConnection("GPS_" + std::to_string(++number), c.type, c.connected, c.marvosk);
        if (c.workspace)
            Frame().OpenWorkspace(connection, true);
        menu = Tree().BuildItemMenu(CConnTreeCtrl::ItemOf(*connection));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Entries(*menu),
                  (std::vector<MenuEntry>{{7151, c.toggleWorkspace}, kSeparator, {7152, c.toggleConnection},
                                          {7153, "Edit Connection"}, {7154, "Connection Information"},
                                          {7155, "Delete Connection"}, kSeparator, {7113, "Logger"},
                                          {7112, "Select NMEA Sentences"}}))
            << c.toggleConnection;
        ExpectImagesWithoutHelp(*menu);
    }
    menu = Tree().BuildItemMenu(root);
    EXPECT_TRUE(menu->IsEnabled(7159));
    EXPECT_EQ(Tree().BuildItemMenu(wxTreeItemId()), nullptr);
}

TEST_F(MainFrameGui, TreePostsEachCommandToTheMainWindowAndLetsTheMenuEventRise)
{
    CConnection* connection = AddConnection("GPS_1", CONN_TCP_CLIENT, false);
    CConnection* other = AddConnection("GPS_2", CONN_SERIAL, false);
    PumpFor(50ms);
    // The window's handlers would act on the commands (toggle, delete...);
    // here only what the tree posts counts.
    CommandRecorder posted(Frame(), 8000, 8030, true);
    CommandRecorder risen(Frame(), 7151, 7160);

    // A right-click selects the item; the selection change is posted.
    wxTreeEvent rightClick(wxEVT_TREE_ITEM_RIGHT_CLICK, &Tree(), CConnTreeCtrl::ItemOf(*other));
    Tree().GetEventHandler()->ProcessEvent(rightClick);
    ASSERT_TRUE(PumpUntil([&] { return !posted.Commands().empty(); }));
    EXPECT_EQ(Tree().GetCurrentItem(), CConnTreeCtrl::ItemOf(*other));
    EXPECT_EQ(posted.Commands()[0].id, ID_TREE_SELECTION_CHANGED);
    EXPECT_EQ(posted.Commands()[0].value, -1);
    EXPECT_EQ(posted.Commands()[0].text, "");
    Tree().SelectConnectionItem(CConnTreeCtrl::ItemOf(*connection));
    PumpFor(50ms);
    posted.Clear();

    struct Case {
        int menuId;
        int command;
        int value;
    };
    const Case cases[] = {
        {7151, ID_TOGGLE_WORKSPACE, 7151},      {7152, ID_TOGGLE_CONNECTION, 7152},
        {7153, ID_EDIT_CONNECTION, 7153},       {7154, ID_SHOW_CONNECTION_INFO, 7154},
        {7155, ID_DELETE_CONNECTION, 7155},     {7156, ID_NEW_CONNECTION, 7156},
        {7159, ID_DELETE_ALL_CONNECTIONS, 7159}, {7157, ID_TREE_RESERVED, 7160},
        {7158, ID_DISCONNECT_ALL, 7158},        {7160, ID_CONNECT_ALL, 7158},
    };
    for (const Case& c : cases) {
        posted.Clear();
        risen.Clear();
        wxCommandEvent choice(wxEVT_MENU, c.menuId);
        choice.SetEventObject(&Tree());
        Tree().GetEventHandler()->ProcessEvent(choice);
        ASSERT_EQ(risen.Commands().size(), 1u) << c.menuId;
        ASSERT_TRUE(PumpUntil([&] { return !posted.Commands().empty(); })) << c.menuId;
        PumpFor(20ms);
        ASSERT_EQ(posted.Commands().size(), 1u) << c.menuId;
        EXPECT_EQ(posted.Commands()[0].id, c.command) << c.menuId;
        EXPECT_EQ(posted.Commands()[0].value, c.value) << c.menuId;
        EXPECT_EQ(posted.Commands()[0].text, "") << c.menuId;
    }
    // The choice acted on the item that was current.
    EXPECT_EQ(Tree().GetCurrentItem(), CConnTreeCtrl::ItemOf(*connection));
    // The window acted on one of them with the connection dialog, and
    // nothing else came up.
    std::vector<std::string> boxes;
    for (const DialogRecord& box : Dialogs().Records())
        boxes.push_back(box.className);
    EXPECT_EQ(boxes, std::vector<std::string>{"CConnectionDlg"});
}

TEST_F(MainFrameGui, CrcCalculatorOpensFromItsToolAndItsMenuItem)
{
    for (int id : {int(ID_TOOL_CRC_CALCULATOR), int(ID_MENU_CRC_CALCULATOR)}) {
        SCOPED_TRACE(id);
        std::string result;
        {
            OnNextDialog crc([&](wxDialog& opened) {
                auto& dialog = dynamic_cast<CCrcCalculatorDlg&>(opened);
                dialog.m_oSentenceText->SetValue("abc");
                ClickButton(dialog, ID_CRC_CALCULATE);
                result = Utf8(dialog.m_oResultText->GetValue());
                ClickButton(dialog, ID_CRC_CLOSE);
            });
            wxCommandEvent command(wxEVT_MENU, id);
            Frame().GetEventHandler()->ProcessEvent(command);
        }
        EXPECT_EQ(result, "*60");
        const DialogRecords records = Dialogs().Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].caption, "CRC calculator");
        Dialogs().Reset();
    }
}

TEST_F(MainFrameGui, ConnectionInformationShowsTheSelectedConnection)
{
    AddConnection("GPS_1", CONN_TCP_CLIENT, false);
    CConnection* selected = AddConnection("GPS_2", CONN_SERIAL, false);
    Tree().SelectConnectionItem(CConnTreeCtrl::ItemOf(*selected));
    PumpFor(50ms);

    // The tree's command and the Connections menu's item.
    for (int id : {int(ID_SHOW_CONNECTION_INFO), int(ID_MENU_CONNECTION_INFO)}) {
        SCOPED_TRACE(id);
        std::string type;
        {
            OnNextDialog info([&](wxDialog& opened) {
                type = Utf8(dynamic_cast<CConnInfoDlg&>(opened).m_oTypeValue->GetLabel());
                ClickButton(opened, ID_CONN_INFO_OK);
            });
            wxCommandEvent command(wxEVT_MENU, id);
            Frame().GetEventHandler()->ProcessEvent(command);
        }
        EXPECT_EQ(type, "Serial Port");
        const DialogRecords records = Dialogs().Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].caption, selected->m_sCaption);
        Dialogs().Reset();
    }
}

TEST_F(MainFrameGui, TreeCreatedByClassNameHasNeitherImagesNorRoot)
{
    wxObject* made = wxCreateDynamicObject("CConnTreeCtrl");
    auto* tree = dynamic_cast<CConnTreeCtrl*>(made);
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->Create(&Frame(), wxID_ANY));
    EXPECT_EQ(tree->GetImageList(), nullptr);
    EXPECT_FALSE(tree->GetRootItem().IsOk());
    tree->SelectFirstConnection(); // nothing to select, nothing breaks
    EXPECT_EQ(tree->BuildItemMenu(tree->GetRootItem()), nullptr);
    tree->CreateRoot();
    EXPECT_TRUE(tree->GetRootItem().IsOk());
    tree->CreateImageList(-1);
    EXPECT_EQ(tree->GetImageList(), nullptr);
    tree->CreateImageList(0);
    ASSERT_NE(tree->GetImageList(), nullptr);
    EXPECT_EQ(tree->GetImageList()->GetSize(), wxSize(16, 16));
    tree->Destroy();
}

TEST_F(MainFrameGui, RoutingDropDownsOfferStartOrStopAndSettings)
{
    CGPSSimContext& context = TheContext();
    struct Case {
        int tool;
        bool running;
        std::vector<MenuEntry> entries;
    };
    const Case cases[] = {
        {ID_TOOL_DATA_FORWARD, false, {{7035, "Start"}, {7037, "Settings"}}},
        {ID_TOOL_DATA_FORWARD, true, {{7035, "Stop"}, {7037, "Settings"}}},
        {ID_TOOL_MULTIPLEXER, false, {{7043, "Start"}, {7045, "Settings"}}},
        {ID_TOOL_MULTIPLEXER, true, {{7043, "Stop"}, {7045, "Settings"}}},
    };
    for (const Case& c : cases) {
        context.Routing().Set(RoutingDirection::Forward, c.tool == ID_TOOL_DATA_FORWARD && c.running);
        context.Routing().Set(RoutingDirection::Multiplex, c.tool == ID_TOOL_MULTIPLEXER && c.running);
        std::unique_ptr<wxMenu> menu = Frame().BuildRoutingToolMenu(c.tool);
        EXPECT_EQ(Entries(*menu), c.entries) << c.tool << " " << c.running;
        ExpectImagesWithoutHelp(*menu);
    }
    context.Routing().Set(RoutingDirection::Forward, false);
    context.Routing().Set(RoutingDirection::Multiplex, false);
}

TEST_F(MainFrameGui, TransportReportsReachTheWindowByValue)
{
    CConnection* connection = AddConnection("GPS_1", CONN_TCP_SERVER, false);
    const std::string caption = connection->GetCaption();
    CommandRecorder posted(Frame(), ID_SOCKET_EVENT, ID_SOCKET_EVENT);
    CommandRecorder status(Frame(), ID_STATUS_TEXT, ID_STATUS_TEXT);
    ITransportOwner& owner = Frame();
    auto transport = std::async(std::launch::async, [&owner, caption] {
        owner.PostSocketEvent("Connection Established", 0, caption, 3, 0);
        owner.PostStatusText("Http request sent to 127.0.0.1");
        owner.OnSerialByte('$', caption);
        owner.OnSocketData("$GPRMC,\xff\r\n", true, caption);
        owner.PostErrorText("COM3 Connection Error: -1006.", "Error");
        EXPECT_FALSE(owner.IsClosing());
    });
    // The GUI thread handles no event meanwhile.
    ASSERT_TRUE(EndsWithin(transport, 10s, [](const auto& ended) { PumpUntil(ended); }))
        << "the transport's reports waited for the GUI thread";
    ASSERT_TRUE(PumpUntil([&] { return !posted.Commands().empty() && !status.Commands().empty(); }));
    ASSERT_TRUE(PumpUntil([] { return !Dialogs().Records().empty(); }));

    EXPECT_EQ(posted.Commands()[0].caption, caption);
    EXPECT_EQ(posted.Commands()[0].text, "Connection Established");
    EXPECT_EQ(posted.Commands()[0].value, 0);
    EXPECT_EQ(posted.Commands()[0].extra, 3);
    EXPECT_EQ(status.Commands()[0].text, "Http request sent to 127.0.0.1");
    EXPECT_EQ(status.Commands()[0].value, -1);
    EXPECT_EQ(Dialogs().Records()[0].caption, "Error");
    EXPECT_EQ(Dialogs().Records()[0].text, "COM3 Connection Error: -1006.");
}

TEST_F(MainFrameGui, ExitClosesTheWindowAndSetsTheClosingFlag)
{
    CConnection* connection = AddConnection("GPS_1", CONN_TCP_CLIENT, false);
    Frame().OpenWorkspace(connection, false);
    // A connection was added since the start: the window asks whether to
    // save, and No writes nothing.
    Dialogs().QueueAnswer(wxID_NO);
    ASSERT_TRUE(Frame().ProcessCommand(ID_MENU_EXIT));
    EXPECT_TRUE(TheContext().m_bClosing);
    EXPECT_EQ(TheContext().GetMainFrame(), nullptr);
    ASSERT_TRUE(PumpUntil([this] { return !m_frame; }));
    EXPECT_TRUE(PumpUntil([] { return wxTopLevelWindows.empty(); }));
    ASSERT_EQ(Dialogs().Records().size(), 1u);
    EXPECT_EQ(Dialogs().Records()[0].text, "Do you want to save changes in configured connections?");
    EXPECT_EQ(Dialogs().Records()[0].caption, "Please confirm");
    EXPECT_FALSE(std::filesystem::exists("quarn_gps_simulator.xml"));
}

TEST(MainFrameStartGui, ClosingLeavesNoThreadBehind)
{
    const int before = CountThreads();
    MainFrameSettings settings = QuickStart();
    settings.splashTime = 60000ms;
    wxWeakRef<CGPSSimMainFrame> frame = StartMainWindow(NetworkStatus(), settings);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(TheContext().m_bNetworkAvailable);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Quarn GPS Simulator 4.0.0.100");
    frame->Close();
    // The splash goes with the window, long before its minute.
    EXPECT_TRUE(PumpUntil([] { return wxTopLevelWindows.empty(); }, 10000ms));
    EXPECT_TRUE(PumpUntil([before] { return CountThreads() <= before; }));
    EXPECT_EQ(CountThreads(), before);
}

// Notes from the toolkit's event stream when a splash closes by itself and
// whether it was on screen then.
class SplashWatch : public wxEventFilter {
public:
    SplashWatch() { wxEvtHandler::AddFilter(this); }
    ~SplashWatch() override { wxEvtHandler::RemoveFilter(this); }
    SplashWatch(const SplashWatch&) = delete;
    SplashWatch& operator=(const SplashWatch&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_CLOSE_WINDOW && !closedAt)
            if (const auto* splash = dynamic_cast<wxSplashScreen*>(event.GetEventObject())) {
                closedAt = std::chrono::steady_clock::now();
                shownWhenClosed = splash->IsShown();
            }
        return Event_Skip;
    }

    std::optional<std::chrono::steady_clock::time_point> closedAt;
    bool shownWhenClosed = false;
};

TEST(MainFrameStartGui, SplashShowsForItsTimeThenGoes)
{
    // The splash's time runs from its creation inside the constructor, and
    // a slow constructor may let it pass before the test looks at the
    // screen: the test reads when the splash closed from the event stream,
    // and measures from before the constructor.
    MainFrameSettings settings = QuickStart();
    settings.splashTime = 400ms;
    settings.startupPause = 50ms;
    SplashWatch splash;
    const auto start = std::chrono::steady_clock::now();
    auto* frame = new CGPSSimMainFrame(nullptr, wxID_ANY, TheContext().GetTitle(), wxDefaultPosition, wxDefaultSize,
                                       settings);
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return splash.closedAt.has_value(); }, 5000ms)) << "the splash goes by itself";
    EXPECT_TRUE(splash.shownWhenClosed);
    EXPECT_GE(*splash.closedAt - start, settings.splashTime) << "not before its time";
    EXPECT_TRUE(PumpUntil(
        [] {
            return std::none_of(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                                [](wxWindow* window) { return dynamic_cast<wxSplashScreen*>(window) != nullptr; });
        },
        2000ms));
    EXPECT_TRUE(frame->IsShown());
    frame->Destroy();
}

TEST(MainFrameStartGui, FailingStepsReportTheirErrorsAndStartUpGoesOn)
{
    // A history file over 1 GiB and no help book.
    std::ofstream(kActivityHistoryFile).close();
    std::filesystem::resize_file(kActivityHistoryFile, (std::uintmax_t(1) << 30) + 1); // 1 GiB and a byte
    auto* frame = new CGPSSimMainFrame(nullptr, wxID_ANY, TheContext().GetTitle(), wxDefaultPosition, wxDefaultSize,
                                       QuickStart("no-such-folder/QuarnGPSSimulatorHelp.hhp"));
    frame->Show();
    const DialogRecords records = Dialogs().Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].caption, "Error");
    EXPECT_EQ(records[0].text, "MS HTML Help system couldnot be intitialized. Help files can not be viewed.");
    EXPECT_EQ(records[1].caption, "Error");
    EXPECT_EQ(records[1].text, "Activity History file size is crossed one GB. No activity will be logged.");
    // The steps after the failures ran.
    EXPECT_NE(frame->GetMainToolBar(), nullptr);
    EXPECT_TRUE(frame->GetAuiManager().GetPane("Connections").IsOk());
    EXPECT_TRUE(frame->GetAuiManager().GetPane("Simulation Mode").IsOk());
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(ID_MENU_CONNECT_ALL));

    // Without a book the help shows nothing.
    const size_t windows = wxTopLevelWindows.size();
    TheContext().ShowHelpContents();
    PumpFor(100ms);
    EXPECT_EQ(wxTopLevelWindows.size(), windows);
    frame->Destroy();
    std::filesystem::remove(kActivityHistoryFile);
}

TEST(MainFrameStartGui, HelpBookBesideTheProgramOpens)
{
    // On a desktop: a window manager frames the help window when it first
    // shows.
    ChildProcess manager;
    ASSERT_NO_FATAL_FAILURE(StartWindowManager(manager));
    EXPECT_TRUE(std::filesystem::exists(DefaultHelpBookPath())) << DefaultHelpBookPath();
    EXPECT_EQ(std::filesystem::path(DefaultHelpBookPath()).parent_path().filename(), "help");
    auto* frame = new CGPSSimMainFrame(nullptr, wxID_ANY, TheContext().GetTitle(), wxDefaultPosition, wxDefaultSize,
                                       QuickStart());
    frame->Show();
    EXPECT_TRUE(Dialogs().Records().empty());
    const size_t windows = wxTopLevelWindows.size();
    TheContext().ShowHelpContents();
    ASSERT_TRUE(PumpUntil([windows] { return wxTopLevelWindows.size() > windows; }));
    wxHtmlHelpFrame* help = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetLabel() == "Help: Quarn GPS Simulator")
            help = dynamic_cast<wxHtmlHelpFrame*>(window);
    ASSERT_NE(help, nullptr);
    // A size a page can be read at, on the screen, and every chapter of the
    // contents open, once the window manager has framed the window. Until
    // then the window passes through a size of a few pixels (the toolkit's
    // own, while it waits for the window manager: on a loaded machine for a
    // while), so the size must hold for a second.
    const wxRect screen = wxGetClientDisplayRect();
    const wxSize readable(std::min(900, screen.width * 9 / 10), std::min(700, screen.height * 9 / 10));
    std::optional<std::chrono::steady_clock::time_point> readableSince;
    PumpUntil(
        [&] {
            const auto now = std::chrono::steady_clock::now();
            if (!help->IsShownOnScreen() || help->GetSize().x < readable.x || help->GetSize().y < readable.y)
                readableSince.reset();
            else if (!readableSince)
                readableSince = now;
            return readableSince && now - *readableSince >= 1s;
        },
        20000ms);
    EXPECT_GE(help->GetSize().x, readable.x);
    EXPECT_GE(help->GetSize().y, readable.y);
    EXPECT_TRUE(screen.Contains(help->GetScreenRect()));
    wxTreeCtrl* contents = help->GetHelpWindow()->GetTreeCtrl();
    ASSERT_NE(contents, nullptr);
    int chapters = 0;
    std::function<void(const wxTreeItemId&)> expectOpen = [&](const wxTreeItemId& item) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = contents->GetFirstChild(item, cookie); child.IsOk();
             child = contents->GetNextChild(item, cookie)) {
            if (contents->ItemHasChildren(child)) {
                ++chapters;
                EXPECT_TRUE(contents->IsExpanded(child)) << Utf8(contents->GetItemText(child));
                expectOpen(child);
            }
        }
    };
    expectOpen(contents->GetRootItem());
    EXPECT_GT(chapters, 0);
    EXPECT_TRUE(SaveScreenshot(help, ScreenshotPath("help-window")));
    // A second opening leaves the window as the user left it.
    help->SetSize(700, 500);
    TheContext().ShowHelpContents();
    PumpFor(100ms);
    EXPECT_EQ(help->GetSize(), wxSize(700, 500));
    // Closing the window with its help open still ends everything.
    frame->Close();
    EXPECT_TRUE(PumpUntil([] { return wxTopLevelWindows.empty(); }));
}

TEST(MainFrameStartGui, ConnectionDialogOpensWhereItOpenedFirst)
{
    // A window manager, as on a desktop: it frames each dialog with a title
    // bar, which a dialog's size leaves out until one has been shown.
    ChildProcess manager;
    ASSERT_NO_FATAL_FAILURE(StartWindowManager(manager));
    wxWeakRef<CGPSSimMainFrame> frame = StartMainWindow(NetworkStatus(), QuickStart());
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
    PumpFor(300ms);
    auto connection = std::make_unique<CConnection>("Chart");
    connection->m_nType = CONN_TCP_CLIENT;
    connection->m_sServerIp = "127.0.0.1";
    connection->m_sPort = "10110";
    connection->m_sCaption = MakeConnectionCaption(*connection);
    CConnection* edited = frame->AddConnectionToList(std::move(connection));
    frame->GetConnectionTree()->SelectConnectionItem(frame->GetConnectionTree()->AddConnection(edited));

    // New from the toolbar and the menu, then an edit: each opens where the
    // first did.
    std::vector<wxPoint> places;
    for (int command : {int(ID_TOOL_NEW_CONNECTION), int(ID_MENU_NEW_CONNECTION), int(ID_TOOL_NEW_CONNECTION),
                        int(ID_MENU_EDIT_CONNECTION)}) {
        OnNextDialog cancel([&](wxDialog& opened) {
            PumpFor(300ms); // the window manager has placed and framed it
            places.push_back(opened.GetScreenPosition());
            SaveScreenshot(nullptr, ScreenshotPath("connection-dialog-opening-" + std::to_string(places.size())));
            ClickButton(opened, wxID_CANCEL);
        });
        wxCommandEvent event(wxEVT_MENU, command);
        frame->GetEventHandler()->ProcessEvent(event);
        ASSERT_TRUE(cancel.Acted()) << command;
    }
    EXPECT_EQ(Dialogs().Records().size(), places.size());
    ASSERT_EQ(places.size(), 4u);
    for (size_t n = 1; n < places.size(); ++n)
        EXPECT_EQ(places[n], places[0]) << "opening " << n + 1 << " at " << places[n].x << "," << places[n].y
                                        << ", the first at " << places[0].x << "," << places[0].y;
    frame->Destroy();
    EXPECT_TRUE(PumpUntil([&] { return !frame; }));
}

TEST(MainFrameStartGui, HelpBookHoldsItsTitleAndTopics)
{
    wxHtmlHelpData book;
    ASSERT_TRUE(book.AddBook(wxString::FromUTF8(DefaultHelpBookPath().c_str())));
    ASSERT_EQ(book.GetBookRecArray().size(), 1u);
    EXPECT_EQ(book.GetBookRecArray()[0].GetTitle(), "Quarn GPS Simulator Help");
    std::vector<std::string> topics;
    const wxHtmlHelpDataItems& contents = book.GetContentsArray();
    for (size_t n = 0; n < contents.size(); ++n) {
        const wxHtmlHelpDataItem& item = contents[n];
        topics.push_back(Utf8(item.name));
        const std::filesystem::path page =
            std::filesystem::path(DefaultHelpBookPath()).parent_path() / Utf8(item.page);
        EXPECT_TRUE(std::filesystem::exists(page)) << page;
    }
    const std::vector<std::string> expected = {"Quarn GPS Simulator Help",
                                               "Quarn GPS Simulator",
                                               "Getting started",
                                               "The map and the route",
                                               "What the sentences say",
                                               "Connections",
                                               "Serial ports",
                                               "Virtual COM ports and Bluetooth serial devices",
                                               "Playing back an NMEA log",
                                               "Sending text and files",
                                               "Forwarding and multiplexing",
                                               "Logs, checksums, connection information and history",
                                               "Troubleshooting"};
    EXPECT_EQ(topics, expected);
}

TEST_F(MainFrameGui, OpenMenusScreenshots)
{
    PumpFor(300ms);
    std::vector<wxMenu*> opened;
    Frame().Bind(wxEVT_MENU_OPEN, [&opened](wxMenuEvent& event) {
        opened.push_back(event.GetMenu());
        event.Skip();
    });
    wxUIActionSimulator input;
    const wxRect area = Frame().GetScreenRect();
    input.MouseMove(area.GetLeft() + area.GetWidth() / 2, area.GetTop() + area.GetHeight() / 2);
    PumpFor(100ms);
    // F10 opens the first menu, the right arrow key the next one, each key
    // once the menu before has opened.
    input.Char(WXK_F10);
    const std::vector<std::string> names = {"file", "connections", "tools", "window", "help"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(PumpUntil([&] { return opened.size() > i; })) << names[i];
        PumpFor(300ms); // drawn
        EXPECT_TRUE(SaveScreenshot(nullptr, ScreenshotPath("main-window-menu-" + names[i])));
        if (i + 1 < names.size())
            input.Char(WXK_RIGHT);
    }
    input.Char(WXK_ESCAPE);
    PumpFor(100ms);
    EXPECT_EQ(opened, (std::vector<wxMenu*>{Frame().GetFileMenu(), Frame().GetConnectionsMenu(),
                                            Frame().GetToolsMenu(), Frame().GetWindowMenu(), Frame().GetHelpMenu()}));
}
