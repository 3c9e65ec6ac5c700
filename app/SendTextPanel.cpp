/*
 * Sends text to the panel's owner window in one of three modes, picked by radio buttons that each
 * show one page: text with a carriage return added, text as typed, or a file. A single send is
 * queued to the owner as an ID_SEND_TEXT event. With Loop checked, a CSendTextThread repeats the
 * text, and files of kLargeFileSize or more go to a CFileSendThread. The controls' values are
 * mirrored into the CSendInputs record handed to each thread, and the threads' reports come back
 * through the ISendTextTarget entries, which CallAfter moves to the GUI thread. m_bTextIdle,
 * m_bFileIdle and the Send button's label track whether a thread runs.
 */
#include "SendTextPanel.h"

#include <algorithm>

#include <sys/stat.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "GPSSimContext.h"
#include "TextCommandEvent.h"
#include "TextFormat.h"
#include "ui/DisplayText.h"
#include "ui/LayoutAfterSize.h"

namespace {

// Converts a wx string to UTF-8 bytes; the length comes from the buffer, so zero bytes inside the
// text are kept.
std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// The least width of the path field, the text fields and the pages on a
// narrow panel.
constexpr int kLeastFieldWidth = 200;

// An 8-point Swiss font, given to every label, radio button, check box and button that
// BuildControls makes.
wxFont SmallFont()
{
    return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CSendTextPanel, wxPanel)
    EVT_BUTTON(ID_SENDTEXT_BROWSE_BUTTON, CSendTextPanel::OnBrowse)
    EVT_BUTTON(ID_SENDTEXT_CLEAR_BUTTON, CSendTextPanel::OnClear)
    EVT_BUTTON(ID_SENDTEXT_SEND_BUTTON, CSendTextPanel::OnSend)
    EVT_RADIOBUTTON(ID_SENDTEXT_TEXT_CR_RADIO, CSendTextPanel::OnModeTextCr)
    EVT_RADIOBUTTON(ID_SENDTEXT_TEXT_RADIO, CSendTextPanel::OnModeText)
    EVT_RADIOBUTTON(ID_SENDTEXT_FILE_RADIO, CSendTextPanel::OnModeFile)
    EVT_CHECKBOX(ID_SENDTEXT_LOOP_CHECK, CSendTextPanel::OnLoopToggled)
    EVT_CHOICE(ID_SENDTEXT_INTERVAL_CHOICE, CSendTextPanel::OnIntervalChanged)
wxEND_EVENT_TABLE()
// clang-format on

CSendTextPanel::CSendTextPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, wxID_ANY, pos, size, wxTAB_TRAVERSAL, "panel"), m_pOwner(parent),
      m_pInputs(std::make_shared<CSendInputs>())
{
    // BuildControls must come first, since SetMode uses its pages, radio buttons and buttons; the
    // panel opens in the with-CR mode, which shows that page and hides the other two.
    SetBackgroundColour(*wxWHITE);
    BuildControls();
    SetMode(SEND_MODE_TEXT_CR);
}

// Each thread is stopped only if it exists; a thread that StopSending, StopFileSending or
// OnFileSendFinished already reset is skipped.
CSendTextPanel::~CSendTextPanel()
{
    // The threads post to this panel: they end before it goes.
    if (m_pSendTextThread)
        m_pSendTextThread->Stop();
    if (m_pFileSendThread)
        m_pFileSendThread->Stop();
}

void CSendTextPanel::BuildControls()
{
    const wxFont font = SmallFont();
    // Makes a small-font static label on the given page or panel; used for every label in the
    // panel.
    auto label = [&font](wxWindow* parent, const wxString& text) {
        auto* control = new wxStaticText(parent, wxID_ANY, text);
        control->SetFont(font);
        return control;
    };

    // The panel is laid out for its designed width, and narrows down to
    // what its rows need where the sender area has less room (a small
    // screen): the path field, the text fields and the pages give way,
    // every button stays whole.
    auto* outer = new wxBoxSizer(wxVERTICAL);
    // The box's children are made on its static box window, as wxStaticBoxSizer expects.
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("None Mode"));
    // Made at no size of its own (its sizes are set below): the box asks
    // for as much room as its panel has at the moment.
    m_oModePanel = new wxPanel(box->GetStaticBox(), wxID_ANY);
    m_oModePanel->SetBackgroundColour(*wxWHITE);
    box->Add(m_oModePanel, 0, wxALL | wxEXPAND, 5);
    outer->Add(box, 0, wxALL | wxEXPAND, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* modes = new wxBoxSizer(wxHORIZONTAL);
    m_oTextCrRadio = new wxRadioButton(m_oModePanel, ID_SENDTEXT_TEXT_CR_RADIO, "Send Text with CR",
                                       wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_oTextRadio = new wxRadioButton(m_oModePanel, ID_SENDTEXT_TEXT_RADIO, "Send Text without CR");
    m_oFileRadio = new wxRadioButton(m_oModePanel, ID_SENDTEXT_FILE_RADIO, "Send File");
    for (wxRadioButton* radio : {m_oTextCrRadio, m_oTextRadio, m_oFileRadio}) {
        radio->SetFont(font);
        modes->Add(radio, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    }
    m_oTextCrRadio->SetValue(true);
    column->Add(modes, 0, wxALL, 0);

    auto* loop = new wxBoxSizer(wxHORIZONTAL);
    m_oLoopCheck = new wxCheckBox(m_oModePanel, ID_SENDTEXT_LOOP_CHECK, "Loop");
    m_oLoopCheck->SetFont(font);
    loop->Add(m_oLoopCheck, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    loop->Add(label(m_oModePanel, "Loop Interval (in ms):"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // The interval choices in milliseconds; GetLoopInterval turns the selected string back into a
    // number.
    const wxString intervals[] = {"0", "100", "500", "1000", "2000"};
    m_oIntervalChoice = new wxChoice(m_oModePanel, ID_SENDTEXT_INTERVAL_CHOICE, wxDefaultPosition, wxDefaultSize,
                                     WXSIZEOF(intervals), intervals);
    // 60 pixels wide, or as wide as the theme needs to show "2000".
    m_oIntervalChoice->SetMinSize(wxSize(std::max(60, m_oIntervalChoice->GetBestSize().GetWidth()), -1));
    // Index 2 selects "500", so a loop repeats every 500 ms until another value is picked.
    m_oIntervalChoice->SetSelection(2);
    loop->Add(m_oIntervalChoice, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    column->Add(loop, 0, wxALL, 0);

    // The three pages share one place; SetMode shows one, which takes the
    // whole place (the sizer leaves hidden pages out).
    auto* pages = new wxPanel(m_oModePanel, wxID_ANY, wxDefaultPosition, wxSize(734, 230));
    pages->SetBackgroundColour(*wxWHITE);
    m_oFilePage = new wxPanel(pages, wxID_ANY, wxPoint(0, 0), wxSize(734, 230));
    m_oTextCrPage = new wxPanel(pages, wxID_ANY, wxPoint(0, 0), wxSize(734, 230));
    m_oTextPage = new wxPanel(pages, wxID_ANY, wxPoint(0, 0), wxSize(734, 230));
    auto* place = new wxBoxSizer(wxVERTICAL);
    for (wxPanel* page : {m_oFilePage, m_oTextCrPage, m_oTextPage}) {
        page->SetMinSize(wxSize(-1, 230)); // as wide as its content needs
        place->Add(page, 1, wxEXPAND);
    }
    pages->SetSizer(place);
    pages->SetMinSize(wxSize(-1, 230));

    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    fileRow->Add(label(m_oFilePage, "Select File:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_oFilePathCtrl = new wxTextCtrl(m_oFilePage, wxID_ANY, "", wxDefaultPosition, wxSize(542, -1));
    m_oFilePathCtrl->SetMinSize(wxSize(kLeastFieldWidth, -1));
    fileRow->Add(m_oFilePathCtrl, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // An 18-pixel-wide spacer between the path field and the Browse button.
    fileRow->Add(18, 10);
    auto* browse = new wxButton(m_oFilePage, ID_SENDTEXT_BROWSE_BUTTON, "Browse");
    browse->SetFont(font);
    fileRow->Add(browse, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    auto* filePage = new wxBoxSizer(wxVERTICAL);
    filePage->Add(fileRow, 0, wxTOP | wxEXPAND, 5);
    m_oFilePage->SetSizer(filePage);

    // Builds the identical content of both text pages: a label and a multiline field 734 by 170 at
    // its designed size, shrinking no narrower than kLeastFieldWidth.
    auto textPage = [&](wxPanel* page) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(label(page, "Text:"), 0, wxTOP | wxBOTTOM, 5);
        auto* text = new wxTextCtrl(page, wxID_ANY, "", wxDefaultPosition, wxSize(734, 170), wxTE_MULTILINE);
        text->SetMinSize(wxSize(kLeastFieldWidth, 170));
        // Every edit of either field reaches OnTextChanged, which copies it into the shared inputs
        // so that a running loop picks up the new text.
        text->Bind(wxEVT_TEXT, &CSendTextPanel::OnTextChanged, this);
        sizer->Add(text, 0, wxEXPAND, 0);
        page->SetSizer(sizer);
        return text;
    };
    m_oTextCrCtrl = textPage(m_oTextCrPage);
    m_oTextCtrl = textPage(m_oTextPage);
    column->Add(pages, 0, wxALL | wxEXPAND, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_oClearButton = new wxButton(m_oModePanel, ID_SENDTEXT_CLEAR_BUTTON, "Clear");
    m_oSendButton = new wxButton(m_oModePanel, ID_SENDTEXT_SEND_BUTTON, "Send");
    for (wxButton* button : {m_oClearButton, m_oSendButton}) {
        button->SetFont(font);
        buttons->Add(button, 0, wxALL, 5);
    }
    column->Add(buttons, 0, wxALL, 0);

    // The mode panel is 749 by 330, or larger where the theme's controls
    // need more room: the panel's full width (its max size), which it has
    // where the sender area has room for it. Its least width (its min size)
    // is what the rows need with the fields at their least.
    m_oModePanel->SetSizer(column);
    const wxSize needed = column->GetMinSize();
    const int height = std::max(330, needed.GetHeight());
    SetSizer(outer);
    // The order matters: outer's minimum is read after each SetMinSize, so this first minimum (at
    // least 749 wide) gives the panel's max width, and the second, from the rows' own needs, gives
    // its min width.
    m_oModePanel->SetMinSize(wxSize(std::max(749, needed.GetWidth()), height));
    SetMaxSize(wxSize(outer->GetMinSize().GetWidth(), -1));
    m_oModePanel->SetMinSize(wxSize(needed.GetWidth(), height));
    SetMinSize(wxSize(outer->GetMinSize().GetWidth(), -1));
    Layout();
    // Laid out inside GTK's allocation it would stop its controls from being
    // drawn anew (see LayoutAfterSize.h).
    LayOutAfterSizeEvents(*this);
}

void CSendTextPanel::SetMode(SendTextMode mode)
{
    // Any mode other than the two text modes shows the file page.
    wxPanel* shown = mode == SEND_MODE_TEXT_CR ? m_oTextCrPage : mode == SEND_MODE_TEXT ? m_oTextPage : m_oFilePage;
    for (wxPanel* page : {m_oTextCrPage, m_oTextPage, m_oFilePage})
        if (page != shown)
            page->Hide();
    shown->Show();
    // Laying out the pages' parent lets the one shown page fill the place, since the sizer skips
    // hidden pages.
    shown->GetParent()->Layout();
    shown->SetFocus();
    m_oSendButton->Enable();
    m_oClearButton->Enable();
    m_oIntervalChoice->Enable();
    m_oLoopCheck->Enable();
    wxRadioButton* radio = mode == SEND_MODE_TEXT_CR ? m_oTextCrRadio : mode == SEND_MODE_TEXT ? m_oTextRadio : m_oFileRadio;
    // The radio button is set only when it is not already on, for example when SetMode is called
    // from the constructor rather than from a click.
    if (!radio->GetValue())
        radio->SetValue(true);
    m_nMode = mode;
    // Only the mode is updated in the shared inputs here; the texts, loop, interval and path reach
    // it through their own handlers or RefreshInputs.
    m_pInputs->Update([mode](SendTextInputs& inputs) { inputs.mode = mode; });
}

void CSendTextPanel::PostSendText(const std::string& text)
{
    // Queued rather than processed, so the owner handles the text after this handler returns; -1
    // fills the event's int.
    wxQueueEvent(m_pOwner, new CTextCommandEvent(ID_SEND_TEXT, text, -1));
}

int CSendTextPanel::GetLoopInterval() const
{
    // With no selection the interval is 0; otherwise, for example, "1000" gives 1000.
    const int selection = m_oIntervalChoice->GetSelection();
    if (selection == wxNOT_FOUND)
        return 0;
    return TextToInt(Utf8(m_oIntervalChoice->GetString(static_cast<unsigned>(selection))));
}

std::string CSendTextPanel::GetModeText() const
{
    switch (m_nMode) {
    case SEND_MODE_TEXT_CR:
        return Utf8(m_oTextCrCtrl->GetValue());
    case SEND_MODE_TEXT:
        return Utf8(m_oTextCtrl->GetValue());
    default:
        // The file mode has no field text, so it yields an empty string.
        return std::string();
    }
}

void CSendTextPanel::SetSendLabel(const wxString& label)
{
    m_oSendButton->SetLabel(label);
}

bool CSendTextPanel::AreThreadsFinished() const
{
    // True when each thread either does not exist or has finished.
    return (!m_pSendTextThread || m_pSendTextThread->IsFinished()) &&
           (!m_pFileSendThread || m_pFileSendThread->IsFinished());
}

void CSendTextPanel::StopSending()
{
    // Marks the text loop idle first and resets the label after the thread is stopped;
    // StopFileSending leaves the label to its callers.
    m_bTextIdle = true;
    if (m_pSendTextThread) {
        m_pSendTextThread->Stop();
        m_pSendTextThread.reset();
    }
    SetSendLabel("Send");
}

void CSendTextPanel::StopFileSending()
{
    m_bFileIdle = true;
    if (m_pFileSendThread) {
        m_pFileSendThread->Stop();
        m_pFileSendThread.reset();
    }
}

void CSendTextPanel::RefreshInputs()
{
    // Takes a full snapshot of the controls and the last accepted file path and replaces the
    // shared record in one Update.
    SendTextInputs now;
    now.mode = m_nMode;
    now.textCr = Utf8(m_oTextCrCtrl->GetValue());
    now.text = Utf8(m_oTextCtrl->GetValue());
    now.loop = m_oLoopCheck->GetValue();
    now.interval = GetLoopInterval();
    now.filePath = m_sFilePath;
    m_pInputs->Update([&now](SendTextInputs& inputs) { inputs = now; });
}

bool CSendTextPanel::StartTextThread(SendTextMode mode, const std::string& fileText)
{
    // The thread starts from current inputs, not from what the handlers last copied.
    RefreshInputs();
    auto thread = std::make_unique<CSendTextThread>(static_cast<ISendTextTarget&>(*this), m_pInputs, GetLoopInterval(), mode);
    // In file mode the thread is given the file's text, since GetModeText has none for that mode.
    if (mode == SEND_MODE_FILE)
        thread->SetText(fileText);
    // On failure the thread is dropped, m_bTextIdle stays true and the label stays "Send".
    if (!thread->Run()) {
        TheContext().ShowError(this, "Error: Text sending in loop thread creation failed. Please retry");
        return false;
    }
    m_pSendTextThread = std::move(thread);
    m_bTextIdle = false;
    SetSendLabel("Stop");
    return true;
}

void CSendTextPanel::OnSend(wxCommandEvent&)
{
    if (m_nMode == SEND_MODE_FILE) {
        // "Stop" stops what runs before anything looks at the path.
        if (!m_bFileIdle) {
            // StopFileSending does not touch the label, so it is set back here.
            StopFileSending();
            SetSendLabel("Send");
        } else if (!m_bTextIdle) {
            StopSending();
        } else {
            SendFile();
        }
        return;
    }

    // Without Loop the text is posted once; an empty field is refused before the carriage return
    // would be added.
    if (!m_oLoopCheck->GetValue()) {
        std::string text = GetModeText();
        if (text.empty()) {
            TheContext().ShowError(this, "Please enter text to send.");
            return;
        }
        if (m_nMode == SEND_MODE_TEXT_CR)
            text += '\r';
        PostSendText(text);
        return;
    }
    // With Loop the same button starts the loop thread or, while one runs, stops it.
    if (!m_bTextIdle)
        StopSending();
    else
        StartTextThread(m_nMode, std::string());
}

void CSendTextPanel::SendFile()
{
    // The interval is read before any check, for the large-file thread.
    const int interval = GetLoopInterval();
    const wxString path = m_oFilePathCtrl->GetValue();
    // An empty path is refused before it replaces m_sFilePath, so the shared inputs keep the last
    // accepted path.
    if (path.empty()) {
        SetSendLabel(_("Send"));
        TheContext().ShowError(this, "Invalid file path");
        return;
    }
    m_sFilePath = Utf8(path);
    RefreshInputs();

    FilePtr file = OpenRegularFile(m_sFilePath);
    if (!file) {
        TheContext().ShowError(this, "Unable to open the file.");
        return;
    }
    struct stat status {};
    // When fstat fails the size is taken as 0, so the same no-data message is shown as for an
    // empty file.
    const long long size = ::fstat(::fileno(file.get()), &status) == 0 ? status.st_size : 0;
    if (size == 0) {
        TheContext().ShowError(this, "No data is there in the selected file.");
        return;
    }

    if (size >= static_cast<long long>(kLargeFileSize)) {
        // The file is closed before the large-file thread runs; that thread is given the shared
        // inputs, which RefreshInputs filled with the path.
        file.reset();
        if (m_bFileIdle) {
            auto thread = std::make_unique<CFileSendThread>(static_cast<ISendTextTarget&>(*this), m_pInputs, interval);
            if (!thread->Run()) {
                TheContext().ShowError(this, "Error: File send thread creation failed. Please retry");
                return;
            }
            m_pFileSendThread = std::move(thread);
            m_bFileIdle = false;
            SetSendLabel("Stop");
        } else {
            StopFileSending();
            SetSendLabel("Send");
        }
        return;
    }

    // Smaller files are read whole into a buffer of the size fstat gave; a short read is refused.
    std::string buffer(static_cast<std::size_t>(size), '\0');
    if (std::fread(buffer.data(), 1, buffer.size(), file.get()) < buffer.size()) {
        TheContext().ShowError(this, "Could not read specified file properly.");
        return;
    }
    const std::string text = TextUpToZero(buffer.data(), buffer.size());

    // The same three ways as for typed text: posted once without Loop, a running text loop
    // stopped, or a loop thread started with the file's text.
    if (!m_oLoopCheck->GetValue())
        PostSendText(text);
    else if (!m_bTextIdle)
        StopSending();
    else
        StartTextThread(SEND_MODE_FILE, text);
}

void CSendTextPanel::OnBrowse(wxCommandEvent&)
{
    // Only .txt files are offered, starting in the current directory; a cancelled dialog leaves
    // the path as it was.
    wxFileDialog dialog(this, "Choose the file to send", ".", "", "*.txt", wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() == wxID_OK)
        m_oFilePathCtrl->SetValue(dialog.GetPath());
}

void CSendTextPanel::OnClear(wxCommandEvent&)
{
    // In file mode nothing is cleared, yet the cleared event is still sent.
    if (m_nMode == SEND_MODE_TEXT_CR)
        m_oTextCrCtrl->Clear();
    else if (m_nMode == SEND_MODE_TEXT)
        m_oTextCtrl->Clear();
    // Rises from the sender area to the workspace window.
    auto* cleared = new wxCommandEvent(wxEVT_MENU, ID_SEND_CLEARED);
    // The int carries the Clear button's id to the owner.
    cleared->SetInt(ID_SENDTEXT_CLEAR_BUTTON);
    wxQueueEvent(m_pOwner, cleared);
}

void CSendTextPanel::OnModeTextCr(wxCommandEvent&)
{
    SetMode(SEND_MODE_TEXT_CR);
}

void CSendTextPanel::OnModeText(wxCommandEvent&)
{
    SetMode(SEND_MODE_TEXT);
}

void CSendTextPanel::OnModeFile(wxCommandEvent&)
{
    SetMode(SEND_MODE_FILE);
}

void CSendTextPanel::OnLoopToggled(wxCommandEvent&)
{
    const bool loop = m_oLoopCheck->GetValue();
    m_pInputs->Update([loop](SendTextInputs& inputs) { inputs.loop = loop; });
    // Unchecking Loop stops a running text loop; checking it starts nothing until Send is pressed.
    if (!loop && !m_bTextIdle)
        StopSending();
}

void CSendTextPanel::OnIntervalChanged(wxCommandEvent&)
{
    const int interval = GetLoopInterval();
    // A running loop reads the new interval from the shared inputs.
    m_pInputs->Update([interval](SendTextInputs& inputs) { inputs.interval = interval; });
}

void CSendTextPanel::OnTextChanged(wxCommandEvent& event)
{
    if (event.GetEventObject() == m_oTextCrCtrl) {
        const std::string text = Utf8(m_oTextCrCtrl->GetValue());
        m_pInputs->Update([&text](SendTextInputs& inputs) { inputs.textCr = text; });
    } else if (event.GetEventObject() == m_oTextCtrl) {
        const std::string text = Utf8(m_oTextCtrl->GetValue());
        m_pInputs->Update([&text](SendTextInputs& inputs) { inputs.text = text; });
    }
    // Skip lets other handlers of the text event see it too.
    event.Skip();
}

void CSendTextPanel::PostSendText(std::shared_ptr<CPostedText> text)
{
    // Carries a thread's text to the GUI thread; the shared pointer keeps it alive until
    // DeliverThreadText has run.
    CallAfter([this, text] { DeliverThreadText(text); });
}

void CSendTextPanel::PostSendError(const std::string& message)
{
    CallAfter([this, message] { TheContext().ShowError(this, ToDisplayText(message)); });
}

void CSendTextPanel::PostFileSendFinished(unsigned serial)
{
    CallAfter([this, serial] { OnFileSendFinished(serial); });
}

void CSendTextPanel::DeliverThreadText(const std::shared_ptr<CPostedText>& text)
{
    // The text goes to the owner only when still wanted; Handled is called either way, after
    // ProcessEvent has dealt with the event in place.
    if (text->IsWanted()) {
        CTextCommandEvent event(ID_SEND_TEXT, text->Text(), -1);
        event.SetEventObject(this);
        m_pOwner->GetEventHandler()->ProcessEvent(event);
    }
    text->Handled();
}

void CSendTextPanel::OnFileSendFinished(unsigned serial)
{
    // A report whose serial is not the current file thread's is ignored, as is one that arrives
    // after that thread was stopped and reset.
    if (!m_pFileSendThread || m_pFileSendThread->Serial() != serial)
        return;
    m_pFileSendThread->Stop();
    m_pFileSendThread.reset();
    m_bFileIdle = true;
    SetSendLabel("Send");
}
