// The data forward and data multiplexer settings dialogs on a real display,
// driven through their controls: what they show first, Ok writes the record,
// Cancel and the title-bar close keep it, the selected connection never in
// the list, the "Any data" box against the sentence boxes, and the bounded
// name slots.

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "ControlInput.h"
#include "DataForwardDlg.h"
#include "DataMuxSettingsDlg.h"
#include "DialogImages.h"
#include "ForwardHistory.h"
#include "GuiTestHarness.h"
#include "ToolDialogRules.h"

namespace {

using SentenceBoxes = std::array<bool, 6>;

// What tells the two dialogs apart.
struct RoutingDialogKind {
    const char* name;
    std::function<std::unique_ptr<CRoutingSettingsDlg>(const std::vector<std::string>&, DataMuxSettings&,
                                                       CForwardHistory&)>
        open;
    const char* title;
    const char* headerText;
    const char* choiceGroup;
    const char* listGroup;
    const char* sentenceGroup;
    int choiceId;
    int anyDataId;
    int sentenceId;
    bool listLeftOfChoice;
};

const RoutingDialogKind kRoutingKinds[] = {
    {"data-forward",
     [](const std::vector<std::string>& captions, DataMuxSettings& settings, CForwardHistory& history) {
         return std::make_unique<CDataForwardDlg>(nullptr, captions, settings, history);
     },
     "Data Forward [IMUX] Settings", "Settings for sending the data from one connection to other connections",
     "Source Connection", "Destination Connections", "Select NMEA sentences to forward", 6272, 6275, 6276, false},
    {"data-multiplexer",
     [](const std::vector<std::string>& captions, DataMuxSettings& settings, CForwardHistory& history) {
         return std::make_unique<CDataMuxSettingsDlg>(nullptr, captions, settings, history);
     },
     "Data Multiplexer Settings", "Settings for sending the data from many connections to one connection",
     "Destination Connection", "Source Connections", "Select NMEA sentences to filter", 6309, 6310, 6311, true},
};

const std::vector<std::string> kRoutingDlgCaptions{"Alpha@COM3", "Bravo@127.0.0.1:9000", "Charlie@UDP:10110"};

std::vector<std::string> ChoiceEntries(const wxChoice& choice)
{
    std::vector<std::string> entries;
    for (unsigned i = 0; i < choice.GetCount(); ++i)
        entries.push_back(Utf8(choice.GetString(i)));
    return entries;
}

// The list as shown: each entry's text, with "[x] " before a checked one.
std::vector<std::string> ShownList(const wxCheckListBox& list)
{
    std::vector<std::string> entries;
    for (unsigned i = 0; i < list.GetCount(); ++i)
        entries.push_back((list.IsChecked(i) ? "[x] " : "[ ] ") + Utf8(list.GetString(i)));
    return entries;
}

// Checks or unchecks the list entry shown with the text, as a user's click
// on its box does.
void ClickListEntry(wxCheckListBox& list, const std::string& caption, bool checked)
{
    const int index = list.FindString(wxString::FromUTF8(caption), true);
    ASSERT_NE(index, wxNOT_FOUND) << caption;
    list.Check(static_cast<unsigned>(index), checked);
    wxCommandEvent event(wxEVT_CHECKLISTBOX, list.GetId());
    event.SetInt(index);
    event.SetEventObject(&list);
    list.GetEventHandler()->ProcessEvent(event);
}

SentenceBoxes ShownSentences(const CRoutingSettingsDlg& dialog)
{
    SentenceBoxes boxes{};
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i] = dialog.m_aSentenceBoxes[i]->IsChecked();
    return boxes;
}

std::vector<std::string> StoredNames(const DataMuxSettings& settings)
{
    return {settings.m_aszNames.begin(), settings.m_aszNames.begin() + settings.m_nNameCount};
}

// The labels of every static box and static text inside window.
void CollectRoutingLabels(wxWindow* window, std::vector<std::string>& labels)
{
    for (wxWindow* child : window->GetChildren()) {
        if (dynamic_cast<wxStaticBox*>(child) || dynamic_cast<wxStaticText*>(child))
            labels.push_back(Utf8(child->GetLabel()));
        CollectRoutingLabels(child, labels);
    }
}

bool HasRoutingLabel(wxWindow* window, const std::string& label)
{
    std::vector<std::string> labels;
    CollectRoutingLabels(window, labels);
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

void RoutingTitleBarClose(wxDialog& dialog)
{
    dialog.Close(false);
}

void RoutingClickOk(wxDialog& dialog)
{
    ClickButton(dialog, wxID_OK);
}

class RoutingSettingsDlgGui : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadDialogImages(); }
    CForwardHistory m_oHistory;
};

} // namespace

TEST_F(RoutingSettingsDlgGui, FirstOpeningSelectsTheFirstConnectionAndAnyData)
{
    for (const RoutingDialogKind& kind : kRoutingKinds) {
        SCOPED_TRACE(kind.name);
        DataMuxSettings settings;
        auto dialog = kind.open(kRoutingDlgCaptions, settings, m_oHistory);
        EXPECT_EQ(Utf8(dialog->GetTitle()), kind.title);
        for (const char* label : {kind.headerText, kind.choiceGroup, kind.listGroup, kind.sentenceGroup})
            EXPECT_TRUE(HasRoutingLabel(dialog.get(), label)) << label;
        EXPECT_EQ(dialog->m_oConnectionChoice->GetId(), kind.choiceId);
        EXPECT_EQ(dialog->m_oAnyDataBox->GetId(), kind.anyDataId);
        EXPECT_EQ(Utf8(dialog->m_oAnyDataBox->GetLabel()), "Any data");
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(dialog->m_aSentenceBoxes[i]->GetId(), kind.sentenceId);
            EXPECT_EQ(Utf8(dialog->m_aSentenceBoxes[i]->GetLabel()), kSelectableSentenceLabels[i]);
        }
        EXPECT_EQ(dialog->GetDefaultItem(), dialog->m_oOkButton);

        EXPECT_EQ(ChoiceEntries(*dialog->m_oConnectionChoice), kRoutingDlgCaptions);
        EXPECT_EQ(dialog->m_oConnectionChoice->GetSelection(), 0);
        EXPECT_EQ(ShownList(*dialog->m_oConnectionList),
                  (std::vector<std::string>{"[ ] Bravo@127.0.0.1:9000", "[ ] Charlie@UDP:10110"}));
        EXPECT_TRUE(dialog->m_oAnyDataBox->IsChecked());
        EXPECT_EQ(ShownSentences(*dialog), SentenceBoxes{});

        dialog->Centre(wxBOTH);
        dialog->Show();
        ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }));
        // The forward dialog has its choice left of the list, the
        // multiplexer the other way round.
        const bool listLeft = dialog->m_oConnectionList->GetScreenPosition().x <
                              dialog->m_oConnectionChoice->GetScreenPosition().x;
        EXPECT_EQ(listLeft, kind.listLeftOfChoice);
        EXPECT_TRUE(SaveScreenshot(dialog.get(), ScreenshotPath(std::string(kind.name) + "-settings")));
        dialog->Hide();
    }
}

TEST_F(RoutingSettingsDlgGui, OkWritesTheCheckedConnectionsAndTheFilterAndReopensWithThem)
{
    const struct Case {
        const char* what;
        std::vector<std::string> check;
        std::vector<std::size_t> sentenceClicks;
        SentenceBoxes filter;
        bool anyData;
    } cases[] = {
        {"one connection and RMC", {"Charlie@UDP:10110"}, {0}, {1, 0, 0, 0, 0, 0}, false},
        {"both others, any data", {"Bravo@127.0.0.1:9000", "Charlie@UDP:10110"}, {}, {}, true},
        {"nothing checked, GLL and ZDA", {}, {2, 5}, {0, 0, 1, 0, 0, 1}, false},
    };
    for (const RoutingDialogKind& kind : kRoutingKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
            DataMuxSettings settings;
            DataMuxSettings other;
            {
                auto dialog = kind.open(kRoutingDlgCaptions, settings, m_oHistory);
                for (const std::string& caption : c.check)
                    ClickListEntry(*dialog->m_oConnectionList, caption, true);
                for (std::size_t box : c.sentenceClicks)
                    Click(dialog->m_aSentenceBoxes[box], true);
                // A click on a sentence box unchecks "Any data".
                EXPECT_EQ(dialog->m_oAnyDataBox->IsChecked(), c.anyData);
                EXPECT_EQ(ShowModalAndDo(*dialog, RoutingClickOk), wxID_OK);
            }
            EXPECT_EQ(settings.m_szPrimaryName, "Alpha@COM3");
            EXPECT_EQ(StoredNames(settings), c.check);
            EXPECT_TRUE(settings.m_bConfigured);
            EXPECT_EQ(ReadSelection(settings.m_oFilter), c.filter);
            EXPECT_EQ(settings.m_bAnyData, c.anyData);
            // The other direction's record is not the dialog's business.
            EXPECT_FALSE(other.m_bConfigured);

            auto again = kind.open(kRoutingDlgCaptions, settings, m_oHistory);
            EXPECT_EQ(again->m_oConnectionChoice->GetSelection(), 0);
            std::vector<std::string> expectedList;
            for (const char* caption : {"Bravo@127.0.0.1:9000", "Charlie@UDP:10110"}) {
                const bool checked = std::find(c.check.begin(), c.check.end(), caption) != c.check.end();
                expectedList.push_back((checked ? "[x] " : "[ ] ") + std::string(caption));
            }
            EXPECT_EQ(ShownList(*again->m_oConnectionList), expectedList);
            EXPECT_EQ(ShownSentences(*again), c.filter);
            EXPECT_EQ(again->m_oAnyDataBox->IsChecked(), c.anyData);
        }
    }
    EXPECT_TRUE(MessageBoxesShown().empty());
}

TEST_F(RoutingSettingsDlgGui, ChangingTheChoiceRebuildsTheListAndCancelKeepsTheRecord)
{
    const std::function<void(wxDialog&)> leaves[] = {[](wxDialog& d) { ClickButton(d, wxID_CANCEL); },
                                                     RoutingTitleBarClose};
    for (const RoutingDialogKind& kind : kRoutingKinds) {
        for (const auto& leave : leaves) {
            SCOPED_TRACE(kind.name);
            DataMuxSettings settings;
            ASSERT_TRUE(SetPrimaryName(settings, "Bravo@127.0.0.1:9000"));
            ASSERT_TRUE(AddName(settings, "Charlie@UDP:10110"));
            settings.m_bConfigured = true;
            settings.m_bAnyData = false;
            WriteSelection(settings.m_oFilter, {0, 0, 0, 1, 0, 0});

            auto dialog = kind.open(kRoutingDlgCaptions, settings, m_oHistory);
            EXPECT_EQ(dialog->m_oConnectionChoice->GetSelection(), 1);
            EXPECT_EQ(ShownList(*dialog->m_oConnectionList),
                      (std::vector<std::string>{"[ ] Alpha@COM3", "[x] Charlie@UDP:10110"}));

            // Another primary connection: every other one, none checked;
            // the boxes keep their states.
            Choose(dialog->m_oConnectionChoice, "Charlie@UDP:10110");
            EXPECT_EQ(ShownList(*dialog->m_oConnectionList),
                      (std::vector<std::string>{"[ ] Alpha@COM3", "[ ] Bravo@127.0.0.1:9000"}));
            EXPECT_EQ(ShownSentences(*dialog), (SentenceBoxes{0, 0, 0, 1, 0, 0}));
            EXPECT_FALSE(dialog->m_oAnyDataBox->IsChecked());
            ClickListEntry(*dialog->m_oConnectionList, "Alpha@COM3", true);

            EXPECT_EQ(ShowModalAndDo(*dialog, leave), wxID_CANCEL);
            EXPECT_EQ(settings.m_szPrimaryName, "Bravo@127.0.0.1:9000");
            EXPECT_EQ(StoredNames(settings), std::vector<std::string>{"Charlie@UDP:10110"});
            EXPECT_TRUE(settings.m_bConfigured);
            EXPECT_FALSE(settings.m_bAnyData);
            EXPECT_EQ(ReadSelection(settings.m_oFilter), (SentenceBoxes{0, 0, 0, 1, 0, 0}));

            // The same change ended with Ok writes the new primary.
            Choose(dialog->m_oConnectionChoice, "Alpha@COM3");
            EXPECT_EQ(ShownList(*dialog->m_oConnectionList),
                      (std::vector<std::string>{"[ ] Bravo@127.0.0.1:9000", "[ ] Charlie@UDP:10110"}));
            ClickListEntry(*dialog->m_oConnectionList, "Bravo@127.0.0.1:9000", true);
            EXPECT_EQ(ShowModalAndDo(*dialog, RoutingClickOk), wxID_OK);
            EXPECT_EQ(settings.m_szPrimaryName, "Alpha@COM3");
            EXPECT_EQ(StoredNames(settings), std::vector<std::string>{"Bravo@127.0.0.1:9000"});
        }
    }
}

TEST_F(RoutingSettingsDlgGui, SelectedConnectionNeverInTheListEvenWhenTheStoredOneIsGone)
{
    for (const RoutingDialogKind& kind : kRoutingKinds) {
        SCOPED_TRACE(kind.name);
        DataMuxSettings settings;
        ASSERT_TRUE(SetPrimaryName(settings, "Deleted@COM9"));
        ASSERT_TRUE(AddName(settings, "Alpha@COM3"));
        ASSERT_TRUE(AddName(settings, "Charlie@UDP:10110"));
        settings.m_bConfigured = true;
        auto dialog = kind.open(kRoutingDlgCaptions, settings, m_oHistory);
        EXPECT_EQ(dialog->m_oConnectionChoice->GetSelection(), 0);
        EXPECT_EQ(ShownList(*dialog->m_oConnectionList),
                  (std::vector<std::string>{"[ ] Bravo@127.0.0.1:9000", "[x] Charlie@UDP:10110"}));
        // Whatever is chosen, it is not in the list.
        for (const std::string& chosen : kRoutingDlgCaptions) {
            Choose(dialog->m_oConnectionChoice, wxString::FromUTF8(chosen));
            for (const std::string& listed : dialog->ListedCaptions())
                EXPECT_NE(listed, chosen);
            EXPECT_EQ(dialog->m_oConnectionList->GetCount(), 2u);
        }
    }
}

TEST_F(RoutingSettingsDlgGui, AnyDataAndSentenceBoxesExcludeEachOther)
{
    for (const RoutingDialogKind& kind : kRoutingKinds) {
        SCOPED_TRACE(kind.name);
        DataMuxSettings settings;
        auto dialog = kind.open(kRoutingDlgCaptions, settings, m_oHistory);
        ASSERT_TRUE(dialog->m_oAnyDataBox->IsChecked());
        Click(dialog->m_aSentenceBoxes[1], true);
        Click(dialog->m_aSentenceBoxes[4], true);
        EXPECT_FALSE(dialog->m_oAnyDataBox->IsChecked());
        EXPECT_EQ(ShownSentences(*dialog), (SentenceBoxes{0, 1, 0, 0, 1, 0}));
        Click(dialog->m_oAnyDataBox, true);
        EXPECT_EQ(ShownSentences(*dialog), SentenceBoxes{});
        // Unchecking "Any data" leaves the boxes as they are.
        Click(dialog->m_oAnyDataBox, false);
        Click(dialog->m_aSentenceBoxes[3], true);
        Click(dialog->m_aSentenceBoxes[3], false);
        EXPECT_FALSE(dialog->m_oAnyDataBox->IsChecked());
        EXPECT_EQ(ShownSentences(*dialog), SentenceBoxes{});
        // With everything off, Ok stores neither a filter nor any data.
        ClickListEntry(*dialog->m_oConnectionList, "Bravo@127.0.0.1:9000", true);
        EXPECT_EQ(ShowModalAndDo(*dialog, RoutingClickOk), wxID_OK);
        EXPECT_TRUE(settings.m_bConfigured);
        EXPECT_FALSE(settings.m_bAnyData);
        EXPECT_EQ(ReadSelection(settings.m_oFilter), SentenceBoxes{});
    }
}

TEST_F(RoutingSettingsDlgGui, OkRefusesWhatDoesNotFitWithAMessageAndStaysOpen)
{
    std::vector<std::string> manyCaptions{"Hub@COM1"};
    for (int i = 0; i < 62; ++i)
        manyCaptions.push_back("Link_" + std::to_string(i) + "@UDP:" + std::to_string(20000 + i));
    const std::string longCaption = "Long_" + std::string(251, 'x') + "@COM2";

    for (const RoutingDialogKind& kind : kRoutingKinds) {
        SCOPED_TRACE(kind.name);
        DataMuxSettings settings;
        {
            // 62 checked: refused; one unchecked: 61 stored.
            const std::size_t shownBefore = MessageBoxesShown().size();
            auto dialog = kind.open(manyCaptions, settings, m_oHistory);
            ASSERT_EQ(dialog->m_oConnectionList->GetCount(), 62u);
            for (unsigned i = 0; i < 62; ++i)
                ClickListEntry(*dialog->m_oConnectionList, manyCaptions[i + 1], true);
            const int result = ShowModalAndDo(*dialog, [&](wxDialog& d) {
                ClickButton(d, wxID_OK);
                EXPECT_TRUE(d.IsModal()) << "the refusal keeps the dialog open";
                EXPECT_FALSE(settings.m_bConfigured);
                ClickListEntry(*dialog->m_oConnectionList, manyCaptions[5], false);
                ClickButton(d, wxID_OK);
            });
            EXPECT_EQ(result, wxID_OK);
            const DialogRecords boxes = MessageBoxesShown();
            ASSERT_EQ(boxes.size(), shownBefore + 1);
            EXPECT_EQ(boxes.back().caption, "Error");
            EXPECT_EQ(boxes.back().text, "At most 61 connections can be checked; 62 are checked.");
            EXPECT_EQ(settings.m_nNameCount, 61);
            // In list order, without the unchecked one.
            EXPECT_EQ(settings.m_aszNames[3], manyCaptions[4]);
            EXPECT_EQ(settings.m_aszNames[4], manyCaptions[6]);
            EXPECT_EQ(settings.m_aszNames[60], manyCaptions[62]);
        }
        {
            // A caption too long for its slot, chosen as primary: refused;
            // another primary is stored.
            const DataMuxSettings before = settings;
            const std::size_t shownBefore = MessageBoxesShown().size();
            auto dialog = kind.open({"Alpha@COM3", longCaption}, settings, m_oHistory);
            Choose(dialog->m_oConnectionChoice, wxString::FromUTF8(longCaption));
            ClickListEntry(*dialog->m_oConnectionList, "Alpha@COM3", true);
            const int result = ShowModalAndDo(*dialog, [&](wxDialog& d) {
                ClickButton(d, wxID_OK);
                EXPECT_TRUE(d.IsModal());
                EXPECT_EQ(settings.m_szPrimaryName, before.m_szPrimaryName);
                EXPECT_EQ(settings.m_nNameCount, before.m_nNameCount);
                ClickButton(d, wxID_CANCEL);
            });
            EXPECT_EQ(result, wxID_CANCEL);
            const DialogRecords boxes = MessageBoxesShown();
            ASSERT_EQ(boxes.size(), shownBefore + 1);
            EXPECT_EQ(boxes.back().caption, "Error");
            EXPECT_NE(boxes.back().text.find("is longer than 255 characters and cannot be stored."), std::string::npos);
            EXPECT_EQ(settings.m_szPrimaryName, before.m_szPrimaryName);
        }
    }
}

TEST_F(RoutingSettingsDlgGui, CaptionsShowWholeInTheChoiceAndTheList)
{
    // The longest captions the connections have: a name of twenty
    // characters, a server's address, a web server's name.
    const std::vector<std::string> captions{"TCPIPServer@TwentyCharacterName1:10110",
                                            "TwentyCharacterName2@192.168.178.200:10110",
                                            "TwentyCharacterName3@navigation.example.com:8080", "Alpha@COM3"};
    for (const RoutingDialogKind& kind : kRoutingKinds) {
        SCOPED_TRACE(kind.name);
        DataMuxSettings settings;
        auto dialog = kind.open(captions, settings, m_oHistory);
        dialog->Centre(wxBOTH);
        dialog->Show();
        for (const std::string& primary : captions) {
            Choose(dialog->m_oConnectionChoice, wxString::FromUTF8(primary));
            PumpFor(std::chrono::milliseconds(100));
            for (wxControl* control : std::initializer_list<wxControl*>{dialog->m_oConnectionChoice,
                                                                        dialog->m_oConnectionList}) {
                EXPECT_GE(control->GetSize().x, control->GetBestSize().x) << primary;
            }
        }
        EXPECT_LE(dialog->GetSize().x, wxGetClientDisplayRect().width);
        EXPECT_TRUE(SaveScreenshot(dialog.get(), ScreenshotPath(std::string(kind.name) + "-settings-long-captions")));
        dialog->Hide();
    }
}
