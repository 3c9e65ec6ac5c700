// The link labels: how they look while the pointer is over them, which
// click runs which action (pages and the manual through replaceable
// openers, the legacy view's commands posted to the label's parent, the
// automatic position switch), and where the manual is looked for.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/splash.h>
#include <wx/weakref.h>

#include "CommandIds.h"
#include "FileContents.h"
#include "GPSSimContext.h"
#include "GuiTestHarness.h"
#include "LinkLabel.h"
#include "UpdateCheck.h"

namespace {

// Records what the labels ask to open, and answers with a fixed result.
class RecordingLinkOpeners {
public:
    // Installs both openers through SetLinkOpeners and keeps the value it returns in m_previous,
    // so the destructor can hand that value back. Each opener appends the URL or path it gets to
    // opened and returns succeed, so passing false makes every open fail.
    explicit RecordingLinkOpeners(bool succeed = true)
    {
        LinkOpeners openers;
        // The lambdas capture this, so they must not run after the object is gone. The destructor
        // swaps them out again, which keeps each test's openers limited to that test.
        openers.openWebPage = [this, succeed](const std::string& url) {
            opened.push_back(url);
            return succeed;
        };
        openers.openFile = [this, succeed](const std::string& path) {
            opened.push_back(path);
            return succeed;
        };
        m_previous = SetLinkOpeners(openers);
    }
    ~RecordingLinkOpeners() { SetLinkOpeners(m_previous); }

    // Pages and files in one list, in call order, so a test checks both which targets were asked
    // for and in what sequence.
    std::vector<std::string> opened;

private:
    // What SetLinkOpeners returned at construction, handed back to it on destruction.
    LinkOpeners m_previous;
};

// Each label is created as a child of a fresh frame. The frame's wxEVT_MENU handler records the id
// and integer of every command that reaches it, so tests can see what a label posts to its parent.
class LinkLabelGui : public testing::Test {
protected:
    void SetUp() override
    {
        m_parent = new wxFrame(nullptr, wxID_ANY, "links");
        // Posted commands arrive here as (id, GetInt()) pairs. The legacy-view test expects -1 as
        // the integer of each.
        m_parent->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            m_posted.push_back({event.GetId(), event.GetInt()});
        });
        m_parent->Show();
        // The auto-position test toggles this shared context flag. Setting it on before and after
        // every test keeps one test's last value from leaking into the next.
        TheContext().m_bAutoPosition = true;
    }
    void TearDown() override
    {
        TheContext().m_bAutoPosition = true;
        // m_parent is a weak reference: Destroy only schedules deletion, and PumpUntil runs events
        // until the reference clears, so the frame and its labels are gone before the next test
        // starts.
        if (m_parent)
            m_parent->Destroy();
        PumpUntil([this] { return !m_parent; });
    }

    CLinkLabel& Label(int id, const wxString& text = "link")
    {
        // The label is allocated with new and owned by the parent frame, which destroys it in
        // TearDown. The returned reference stays valid for the whole test body.
        return *new CLinkLabel(m_parent, id, wxDefaultPosition, wxDefaultSize, text);
    }

    // Sends a synthetic mouse event straight to the label's own handler and returns after it is
    // handled, so effects can be checked right after the call without pumping events.
    static void Mouse(CLinkLabel& label, wxEventType type)
    {
        wxMouseEvent event(type);
        event.SetEventObject(&label);
        label.GetEventHandler()->ProcessEvent(event);
    }

    wxWeakRef<wxFrame> m_parent;
    std::vector<std::pair<int, int>> m_posted;
};

} // namespace

TEST(LinkLabelRules, ManualIsOnlyARegularFileInTheFolder)
{
    // Four folders under the working directory: one holds a regular file with the manual's name,
    // one a directory with that name, one a FIFO with that name, one nothing. A fifth path is
    // never created.
    const std::filesystem::path here = std::filesystem::current_path();
    const std::filesystem::path withFile = here / "with-file";
    const std::filesystem::path withFolder = here / "with-folder";
    const std::filesystem::path withFifo = here / "with-fifo";
    const std::filesystem::path empty = here / "empty";
    for (const auto& folder : {withFile, withFolder, withFifo, empty})
        std::filesystem::create_directory(folder);
    WriteFile((withFile / kManualFileName).string(), "%PDF-1.4\n");
    std::filesystem::create_directory(withFolder / kManualFileName);
    // mkfifo returns 0 on success. The FIFO and the directory show that an entry merely existing
    // under the manual's name is not enough.
    ASSERT_EQ(mkfifo((withFifo / kManualFileName).c_str(), 0600), 0);

    const std::pair<std::filesystem::path, bool> cases[] = {
        {withFile, true}, {withFolder, false}, {withFifo, false}, {empty, false}, {here / "missing", false}};
    for (const auto& [folder, found] : cases) {
        // Only the with-file case should give a value, and then the folder joined with
        // kManualFileName. Every other case expects an empty optional.
        const std::optional<std::string> manual = ManualInFolder(folder.string());
        EXPECT_EQ(manual.has_value(), found) << folder;
        if (found && manual) {
            EXPECT_EQ(*manual, (folder / kManualFileName).string());
        }
    }
}

TEST(LinkLabelRules, OnlyTheLegacyViewIdsPostCommands)
{
    // Each pair is a label id and the command it should post; 0 means the label posts nothing.
    // This includes 1234, which is none of the link ids.
    const std::pair<int, int> cases[] = {
        {ID_LINK_REFRESH_PLOT, ID_REFRESH_VIEW_PLOT},   {ID_LINK_REFRESH_MAP, ID_REFRESH_VIEW_MAP},
        {ID_LINK_MANUAL_POSITION, ID_VIEW_MANUAL_POSITION}, {ID_LINK_WEB_PAGE, 0},
        {ID_LINK_CONTACT_PAGE, 0}, {ID_LINK_MANUAL, 0}, {ID_LINK_AUTO_POSITION, 0}, {1234, 0}};
    for (const auto& [label, command] : cases)
        EXPECT_EQ(LinkPostedCommand(label), command) << label;
}

TEST_F(LinkLabelGui, PointerOverTheLabelUnderlinesItInBlueAndLeavingRestoresTheFont)
{
    CLinkLabel& label = Label(ID_LINK_CONTACT_PAGE, "here");
    // Red is set first so the test can see hovering replace it with pure blue, at point size 8,
    // underlined.
    label.SetForegroundColour(*wxRED);
    const wxFont before = label.GetFont();
    Mouse(label, wxEVT_ENTER_WINDOW);
    EXPECT_TRUE(label.GetFont().GetUnderlined());
    EXPECT_EQ(label.GetFont().GetPointSize(), 8);
    EXPECT_EQ(label.GetForegroundColour(), wxColour(0, 0, 255));
    Mouse(label, wxEVT_LEAVE_WINDOW);
    // Leaving restores exactly the font held before entering. The colour, though, goes to a fixed
    // value, as the next check shows.
    EXPECT_EQ(label.GetFont(), before);
    // The interface colour, not the colour it had before.
    EXPECT_EQ(label.GetForegroundColour(), wxColour(15, 95, 165));
}

TEST_F(LinkLabelGui, OnlyALeftButtonPressRunsTheActionOfTheId)
{
    RecordingLinkOpeners openers;
    CLinkLabel& web = Label(ID_LINK_WEB_PAGE);
    CLinkLabel& contact = Label(ID_LINK_CONTACT_PAGE);
    CLinkLabel& plain = Label(4321);
    // Right press, double click, wheel, middle press, left release and motion all leave the
    // openers untouched. Only wxEVT_LEFT_DOWN runs an action.
    for (const wxEventType type : {wxEVT_RIGHT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_MOUSEWHEEL, wxEVT_MIDDLE_DOWN,
                                   wxEVT_LEFT_UP, wxEVT_MOTION})
        Mouse(web, type);
    EXPECT_TRUE(openers.opened.empty());
    // Id 4321 has no action: its click opens nothing and shows no box. The expected list therefore
    // holds only the two page URLs, in click order.
    Mouse(plain, wxEVT_LEFT_DOWN);
    Mouse(web, wxEVT_LEFT_DOWN);
    Mouse(contact, wxEVT_LEFT_DOWN);
    EXPECT_EQ(openers.opened, (std::vector<std::string>{ProductPageUrl(), ContactPageUrl()}));
    EXPECT_TRUE(MessageBoxesShown().empty());
}

TEST_F(LinkLabelGui, WhatCannotBeOpenedIsReportedInABox)
{
    // Every opener reports failure from here until the end of the test.
    RecordingLinkOpeners failing(false);
    Mouse(Label(ID_LINK_WEB_PAGE), wxEVT_LEFT_DOWN);
    // The manual is not beside the test program: nothing is opened.
    Mouse(Label(ID_LINK_MANUAL), wxEVT_LEFT_DOWN);
    // The page URL is recorded because its opener was called and failed. The manual was never
    // handed to an opener because it was not found.
    EXPECT_EQ(failing.opened, std::vector<std::string>{ProductPageUrl()});
    const DialogRecords boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Could not open page!");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[1].text, "Could not find the Quarn GPS Help File at specified location!");
    EXPECT_EQ(boxes[1].caption, "Error");
}

TEST_F(LinkLabelGui, LegacyViewCommandsArePostedToTheParent)
{
    // The int() casts give the initializer list a single element type.
    for (const int id : {int(ID_LINK_REFRESH_PLOT), int(ID_LINK_REFRESH_MAP), int(ID_LINK_MANUAL_POSITION)})
        Mouse(Label(id), wxEVT_LEFT_DOWN);
    // Posted commands travel through the event queue rather than being handled during the click,
    // so the test pumps until all three have arrived.
    ASSERT_TRUE(PumpUntil([this] { return m_posted.size() == 3; }));
    EXPECT_EQ(m_posted, (std::vector<std::pair<int, int>>{
                            {ID_REFRESH_VIEW_PLOT, -1}, {ID_REFRESH_VIEW_MAP, -1}, {ID_VIEW_MANUAL_POSITION, -1}}));
}

TEST_F(LinkLabelGui, AutoPositionSwitchesOffOnlyWhileTheLegacyViewIsConnected)
{
    CLinkLabel& label = Label(ID_LINK_AUTO_POSITION, "Auto Position - Send?");
    // No legacy view hooked in: not connected.
    Mouse(label, wxEVT_LEFT_DOWN);
    EXPECT_TRUE(TheContext().m_bAutoPosition);
    DialogRecords boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please establish TCP IP Connection or COM Connection or Start TCP IP Server!!!");
    EXPECT_EQ(boxes[0].caption, "Message");

    bool connected = false;
    std::vector<bool> switched;
    // The first function answers whether the view is connected; the second receives the new
    // auto-position value. Both capture locals by reference, so changing connected later changes
    // what the label sees.
    label.SetLegacyViewLinks({[&] { return connected; }, [&](bool enable) { switched.push_back(enable); }});
    Mouse(label, wxEVT_LEFT_DOWN);
    EXPECT_TRUE(TheContext().m_bAutoPosition);
    boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, boxes[0].text) << "the same box while the view is not connected";

    connected = true;
    // While connected, each click flips m_bAutoPosition, swaps the label between its two texts,
    // and calls the switch function with the new value: false, then true.
    Mouse(label, wxEVT_LEFT_DOWN);
    EXPECT_FALSE(TheContext().m_bAutoPosition);
    EXPECT_EQ(Utf8(label.GetLabel()), "Auto Position OFF?");
    Mouse(label, wxEVT_LEFT_DOWN);
    EXPECT_TRUE(TheContext().m_bAutoPosition);
    EXPECT_EQ(Utf8(label.GetLabel()), "Auto Position - Send?");
    EXPECT_EQ(switched, (std::vector<bool>{false, true}));
    // Still two boxes: clicks made while connected show none.
    EXPECT_EQ(MessageBoxesShown().size(), 2u);
}

TEST_F(LinkLabelGui, SplashLinkShowsAPicture)
{
    // The click hands back no window, so the splash is searched for among the top-level windows.
    // Holding it by weak reference lets the test wait until Destroy has really deleted it.
    Mouse(Label(ID_LINK_SPLASH), wxEVT_LEFT_DOWN);
    wxWeakRef<wxSplashScreen> splash;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* shown = dynamic_cast<wxSplashScreen*>(window))
            splash = shown;
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->IsShown());
    EXPECT_TRUE(splash->GetSplashWindow()->GetBitmap().IsOk());
    splash->Destroy();
    EXPECT_TRUE(PumpUntil([&] { return !splash; }));
}
