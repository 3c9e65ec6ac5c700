#pragma once
// The dialog behind both routing settings dialogs (data forwarding and the
// data multiplexer). They differ only in their texts, their control ids and
// the side on which the choice stands, which a RoutingDialogLayout gives.
//
// The choice names the primary connection (the source of forwarding, the
// destination of the multiplexer); the check list names the others. The
// dialog edits a working copy of the record: choosing another primary
// connection clears the copy and lists every other connection unchecked;
// "Ok" writes the copy into the record and ends with wxID_OK; "Cancel" and
// the title-bar close leave the record as it was. The selected connection
// never appears in the list; both are wide enough for the longest caption.
// What does not fit the record (a caption longer
// than 255 characters, more than 61 checked names) is refused with a message
// and the dialog stays open with nothing lost.
//
// Threads: GUI thread only. The main frame opens the dialog only while the
// routing is stopped; routing threads never read the record.

#include <array>
#include <string>
#include <vector>

#include "DataMuxSettings.h"
#include "DialogHandlers.h"

class CForwardHistory;
class wxButton;
class wxCheckBox;
class wxCheckListBox;
class wxChoice;
class wxPanel;

// The texts and ids in which the two routing dialogs differ.
struct RoutingDialogLayout {
    const char* title;
    const char* headerImage;
    const char* headerText;
    const char* choiceGroup;
    const char* listGroup;
    const char* sentenceGroup;
    int choiceId;
    int anyDataId;
    int sentenceId;
    // The check-list group stands left of the arrow, the choice group right.
    bool listFirst;
};

class CRoutingSettingsDlg : public CQuarnDialog {
public:
    // The primary connection's choice and the others' list, in the captions'
    // order.
    wxChoice* m_oConnectionChoice = nullptr;
    wxCheckListBox* m_oConnectionList = nullptr;
    // RMC, HDT, GLL, GGA, VTG, ZDA.
    std::array<wxCheckBox*, 6> m_aSentenceBoxes{};
    wxCheckBox* m_oAnyDataBox = nullptr;
    wxPanel* m_oContentPanel = nullptr;
    wxButton* m_oOkButton = nullptr;
    wxButton* m_oCancelButton = nullptr;

    // The captions the list shows, entry by entry.
    const std::vector<std::string>& ListedCaptions() const { return m_aListed; }

protected:
    // captions: the connection tree's captions in tree order. settings and
    // history are not owned and must outlive the dialog; the history is held
    // for the opener and not used.
    CRoutingSettingsDlg(wxWindow* parent, const RoutingDialogLayout& layout,
                        const std::vector<std::string>& captions, DataMuxSettings& settings,
                        CForwardHistory& history);

private:
    void CreateControls();
    void CreatePanelControls();
    void Init();
    // Widens the choice and the list for the longest caption either may
    // show, up to two fifths of the screen each (the list then scrolls
    // sideways), and fits the dialog to them. Fills the list.
    void WidenForCaptions();
    void FitContentPanel();
    void FillConnectionList();
    void ApplyFilterChecks();
    void OnConnectionChoice(wxCommandEvent& event);
    void OnAnyData(wxCommandEvent& event);
    void OnSentenceCheck(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    const RoutingDialogLayout& m_rLayout;
    std::vector<std::string> m_aCaptions;
    std::vector<std::string> m_aListed;
    DataMuxSettings& m_rSettings;
    DataMuxSettings m_oWorking;
    CForwardHistory& m_rHistory;
};
