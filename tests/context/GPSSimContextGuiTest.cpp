// The context's services with real windows: numeric filters on live text
// fields, trimming of text views, message boxes, the status-bar echo of the
// activity history and the help contents.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "ActivityHistory.h"
#include "CommandIds.h"
#include "FileContents.h"
#include "GPSSimContext.h"
#include "GuiTestHarness.h"
#include "ImageResources.h"
#include "ListedImageSize.h"
#include "WaitUntil.h"
#include "ui/HelpViewer.h"

namespace {

// A frame with one text field whose text-changed handler runs a filter of
// the context on every change, as the numeric fields of the dialogs do.
class FilteredField {
public:
    // Each text event appends the filter's result for the field's current text. The context is
    // captured by reference, so it must outlive the frame.
    FilteredField(const CGPSSimContext& context, bool decimal)
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "Field");
        m_field = new wxTextCtrl(m_frame, wxID_ANY, "");
        m_field->Bind(wxEVT_TEXT, [this, &context, decimal](wxCommandEvent& event) {
            m_results.push_back(decimal ? context.FilterDecimalText(event.GetString(), m_field)
                                        : context.FilterIntegerText(event.GetString(), m_field));
        });
        m_frame->Show();
    }

    // Puts text into the field with the caret at caret, without filtering.
    void Prepare(const wxString& text, long caret)
    {
        // ChangeValue sends no text event, so the filter does not run on the prepared text, and
        // Results holds only what typing causes.
        m_field->ChangeValue(text);
        m_field->SetInsertionPoint(caret);
        m_results.clear();
    }

    // Types text at the caret, as a user's keystroke or paste does, and lets
    // the filter finish.
    void Type(const wxString& text)
    {
        // WriteText inserts at the caret and raises a text event. Pumping until nothing is pending
        // means the value and caret are final when checked.
        m_field->WriteText(text);
        EXPECT_TRUE(PumpUntil([] { return !wxTheApp->HasPendingEvents(); }));
    }

    wxTextCtrl& Field() { return *m_field; }
    const std::vector<TextFilterResult>& Results() const { return m_results; }

private:
    wxFrame* m_frame = nullptr;
    wxTextCtrl* m_field = nullptr;
    std::vector<TextFilterResult> m_results;
};

// length characters of c in lines of 80 (line feeds included), as an output
// view holds them.
wxString Lines(size_t length, wxUniChar c)
{
    wxString text;
    // Every character at a position whose remainder by 81 is 80 becomes a line feed. For example,
    // Lines(162, 'x') is 80 x, a line feed, 80 x, a line feed.
    while (text.length() < length)
        text += text.length() % 81 == 80 ? wxUniChar('\n') : c;
    return text;
}

} // namespace

TEST(GPSSimContextGui, IntegerFieldLosesEachCharacterThatIsNotADigit)
{
    struct Case {
        const char* before;
        long caret;
        const char* typed;
        const char* after;
        long caretAfter;
    };
    // caretAfter is where the caret must be once filtering is done. When only digits are typed, it
    // moves past them: typing "42" after "7" with the caret at 1 leaves it at 3.
    const Case cases[] = {
        {"12", 2, "a", "12", 2},     // typed at the end
        {"123", 1, "x", "123", 1},   // typed inside: the typed character goes
        {"12", 2, "ab", "12", 2},    // pasted: one character per text event
        {"", 0, "-5", "", 0},        // the sign goes with the digit after it
        {"7", 1, "42", "742", 3},
    };
    const CGPSSimContext context;
    FilteredField field(context, false);
    for (const Case& c : cases) {
        field.Prepare(c.before, c.caret);
        field.Type(c.typed);
        EXPECT_EQ(field.Field().GetValue(), c.after) << c.before << " + " << c.typed;
        EXPECT_EQ(field.Field().GetInsertionPoint(), c.caretAfter) << c.before << " + " << c.typed;
        ASSERT_FALSE(field.Results().empty());
        // Only the first result is checked. The first event of a non-digit input must report a
        // change, and an all-digit input must report none.
        const bool allDigits = std::string(c.typed).find_first_not_of("0123456789") == std::string::npos;
        EXPECT_EQ(field.Results().front(), allDigits ? FILTER_UNCHANGED : FILTER_CHANGED) << c.typed;
    }
}

TEST(GPSSimContextGui, DecimalFieldKeepsFullStopsAndAlwaysReportsUnchanged)
{
    const CGPSSimContext context;
    FilteredField field(context, true);
    field.Prepare("1.5", 3);
    field.Type(".3");
    // Unlike the integer filter, a second full stop typed into a decimal field stays in the text.
    EXPECT_EQ(field.Field().GetValue(), "1.5.3");
    field.Prepare("-1.", 3);
    field.Type("5");
    EXPECT_EQ(field.Field().GetValue(), "");
    // Whatever happened to the text, no decimal result may be FILTER_CHANGED.
    for (TextFilterResult result : field.Results())
        EXPECT_NE(result, FILTER_CHANGED);
}

TEST(GPSSimContextGui, TextViewIsClearedOnlyAboveTenThousandCharacters)
{
    struct Case {
        wxString text;
        bool cleared;
    };
    // The limit counts characters. With 0xE9 characters, 10000 stay even though they need more
    // than 10000 bytes in UTF-8. A text of line feeds alone that exceeds the limit is cleared as
    // well.
    const Case cases[] = {
        {Lines(10000, 'x'), false},
        {Lines(10001, 'x'), true},
        {Lines(10000, wxUniChar(0xe9)), false}, // characters count, not bytes
        {Lines(10001, wxUniChar(0xe9)), true},
        {wxString('\n', 10001), true},
        {wxString(), false},
    };
    const CGPSSimContext context;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "View");
    auto* view = new wxTextCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    for (const Case& c : cases) {
        view->ChangeValue(c.text);
        // TrimTextView must return false in every case, whether or not it cleared the view.
        EXPECT_FALSE(context.TrimTextView(view));
        EXPECT_EQ(view->GetValue().empty(), c.text.empty() || c.cleared) << c.text.length();
        // A view at or under the limit must keep its exact text, not just some text.
        if (!c.cleared) {
            EXPECT_EQ(view->GetValue(), c.text);
        }
    }
}

TEST(GPSSimContextGui, ErrorAndNoticeBoxesCarryTheirCaptionTextAndButtons)
{
    const CGPSSimContext context;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Parent");
    frame->Show();
    // The harness records each box's class, caption and text in call order, so three calls give
    // three records. A null parent still produces a box.
    context.ShowError(frame, "Please configure Data Forward settings.");
    context.ShowMessageDialog(frame, "Changes in connection saved successfully.", context.GetTitle());
    context.ShowError(nullptr, "Network manager couldnot be initialized. Network related activity might not work.");

    const DialogRecords records = Dialogs().Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].className, "wxMessageDialog");
    EXPECT_EQ(records[0].caption, "Error");
    EXPECT_EQ(records[0].text, "Please configure Data Forward settings.");
    // For ShowMessageDialog, the caption is the one passed in, here the context's title.
    EXPECT_EQ(records[1].caption, "Quarn GPS Simulator 4.0.0.100");
    EXPECT_EQ(records[1].text, "Changes in connection saved successfully.");
    EXPECT_EQ(records[2].caption, "Error");
}

TEST(GPSSimContextGui, WorkerThreadPostsItsErrorBoxAndDoesNotWait)
{
    const CGPSSimContext context;
    // ShowError runs on a worker thread and must return without waiting for its box to be
    // answered.
    auto worker = std::async(std::launch::async, [&] { context.ShowError(nullptr, "Error: Could not open the file."); });
    // The GUI thread handles no event meanwhile.
    EXPECT_TRUE(EndsWithin(worker, std::chrono::seconds(10), [](const auto& ended) { PumpUntil(ended); }))
        << "the worker waited for its box";
    // When the worker has already returned, no box is recorded yet, so the box is made later on
    // the GUI thread.
    EXPECT_TRUE(Dialogs().Records().empty());

    // Pumping lets the GUI thread act on what the worker posted and create the box.
    ASSERT_TRUE(PumpUntil([] { return !Dialogs().Records().empty(); }));
    EXPECT_EQ(Dialogs().Records()[0].caption, "Error");
    EXPECT_EQ(Dialogs().Records()[0].text, "Error: Could not open the file.");
}

TEST(GPSSimContextGui, TheContextReachedFromAWorkerIsReportedAndFromTheGuiThreadNot)
{
    // The check that keeps workers off the program-wide context: every GUI
    // test fails on it, so it must be live in these builds.
    static std::atomic<int> reports{0};
    // The counter is static because the assert handler is a captureless function and cannot reach
    // locals. It is reset because static storage outlives a single run.
    reports = 0;
    // The handler counts asserts instead of stopping, and the previous handler is put back before
    // any expectation is checked.
    const wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++reports; });
    (void)TheContext().GetTitle();
    const int onGuiThread = reports.load();
    // Reaching the context from a worker must raise exactly one assert. The call on the GUI thread
    // above must raise none.
    std::thread worker([] { (void)TheContext().Routing().MuxRunning(); });
    worker.join();
    wxSetAssertHandler(previous);
    EXPECT_EQ(onGuiThread, 0);
    EXPECT_EQ(reports.load(), 1);
}

TEST(GPSSimContextGui, HistoryEntryIsEchoedToTheMainWindowExactlyAsWritten)
{
    CGPSSimContext context;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    std::vector<std::pair<wxString, int>> statusTexts;
    // Status texts arrive at the frame as menu events with the ID_STATUS_TEXT id. Each one's
    // string and integer are recorded.
    frame->Bind(wxEVT_MENU, [&statusTexts](wxCommandEvent& event) {
        statusTexts.emplace_back(event.GetString(), event.GetInt());
    }, ID_STATUS_TEXT);
    context.SetMainFrame(frame);

    context.AppendActivityHistory("Connection GPS_1 connected.");
    context.AppendActivityHistory(""); // writes and posts nothing
    context.AppendActivityHistory("caf\xe9"); // not UTF-8: written byte for byte
    // Two posts are expected, because the empty text posts nothing.
    ASSERT_TRUE(PumpUntil([&statusTexts] { return statusTexts.size() == 2; }));
    // A further short pump gives a stray third post time to show, and the size check below would
    // then catch it.
    PumpFor(std::chrono::milliseconds(50));
    // The main frame is unset before statusTexts goes out of scope, since the bound handler refers
    // to it.
    context.SetMainFrame(nullptr);

    const std::string file = ReadFile(kActivityHistoryFile);
    const size_t firstEnd = file.find('\n') + 1;
    ASSERT_EQ(statusTexts.size(), 2u);
    // The echo must equal the file's first line read as UTF-8, bracket and line feed included, and
    // its integer must be -1.
    EXPECT_EQ(statusTexts[0].first, wxString::FromUTF8(file.substr(0, firstEnd).c_str()));
    EXPECT_EQ(statusTexts[0].second, -1);
    EXPECT_TRUE(statusTexts[0].first.StartsWith("["));
    EXPECT_TRUE(statusTexts[0].first.EndsWith("] Connection GPS_1 connected.\n"));
    // The last 7 bytes of the file are the bracket, a space, three letters, the raw byte 0xE9 and
    // the line feed.
    EXPECT_EQ(file.substr(file.size() - 7), "] caf\xe9\n");
    // In the echo, that byte appears as the character U+00E9 rather than being dropped.
    EXPECT_TRUE(statusTexts[1].first.EndsWith(wxString("] caf") + wxUniChar(0xe9) + "\n"));
}

TEST(GPSSimContextGui, HistoryOverTheLimitIsNeitherWrittenNorEchoed)
{
    CGPSSimContext context;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    int posts = 0;
    frame->Bind(wxEVT_MENU, [&posts](wxCommandEvent&) { ++posts; }, ID_STATUS_TEXT);
    context.SetMainFrame(frame);

    // First, a sparse file one byte over 2^30 makes the size check refuse. Then a directory in its
    // place makes the write fail. Neither case may post a status text.
    std::ofstream(kActivityHistoryFile).close();
    std::filesystem::resize_file(kActivityHistoryFile, (std::uintmax_t(1) << 30) + 1); // 1 GiB and a byte
    context.AppendActivityHistory("Connection GPS_1 deleted.");
    std::filesystem::remove(kActivityHistoryFile);
    std::filesystem::create_directory(kActivityHistoryFile); // cannot be opened for writing
    context.AppendActivityHistory("Connection GPS_1 deleted.");
    // The pump gives any stray post time to arrive before posts is counted.
    PumpFor(std::chrono::milliseconds(100));
    context.SetMainFrame(nullptr);
    EXPECT_EQ(posts, 0);
}

TEST(GPSSimContextGui, HelpContentsOpenTheBookOnlyWhenAViewerHasOne)
{
    // A minimal help book is written to the working directory: one page, a contents file, and a
    // project file that names both.
    std::ofstream("index.html") << "<html><body><h1>Quarn GPS Simulator</h1></body></html>";
    std::ofstream("contents.hhc") << "<html><body><ul><li><object type=\"text/sitemap\">"
                                     "<param name=\"Name\" value=\"Start\"><param name=\"Local\" "
                                     "value=\"index.html\"></object></ul></body></html>";
    std::ofstream("help.hhp") << "[OPTIONS]\nContents file=contents.hhc\nTitle=Quarn GPS Simulator Help\n"
                                 "Default topic=index.html\n\n[FILES]\nindex.html\n";
    CGPSSimContext context;
    // Top-level windows are counted, because a shown help book opens a new one.
    const size_t windowsBefore = wxTopLevelWindows.size();

    CHelpViewer missing;
    // A viewer whose book failed to load must open no window when asked for contents.
    EXPECT_FALSE(missing.AddBook("no-such-book.hhp"));
    context.SetHelpController(&missing);
    context.ShowHelpContents();
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(wxTopLevelWindows.size(), windowsBefore);

    CHelpViewer viewer;
    ASSERT_TRUE(viewer.AddBook("help.hhp"));
    context.SetHelpController(&viewer);
    context.ShowHelpContents();
    EXPECT_TRUE(PumpUntil([windowsBefore] { return wxTopLevelWindows.size() > windowsBefore; }));
    // Opening the book must raise no dialog.
    EXPECT_TRUE(Dialogs().Records().empty());
}

TEST(GPSSimContextGui, LoadedBitmapsAreTheContextImagesAtTheirListedSizes)
{
    // Registering the image set must succeed, and a second registration must succeed as well.
    ASSERT_TRUE(RegisterImageSet());
    EXPECT_TRUE(RegisterImageSet()); // the set is placed once per process
    CGPSSimContext context;
    EXPECT_FALSE(context.GetBitmap("connect_16x16").IsOk()); // nothing before loading
    context.LoadImages();
    // Each name the context lists must give a loaded bitmap at the size ListedImageSize gives for
    // it.
    for (const std::string& name : ContextImageNames()) {
        const wxBitmap& bitmap = context.GetBitmap(name);
        EXPECT_TRUE(bitmap.IsOk()) << name;
        EXPECT_EQ(bitmap.GetSize(), ListedImageSize(name)) << name;
    }
    // The splash pictures and unknown names give an empty bitmap.
    EXPECT_FALSE(context.GetBitmap("splashscreen_450x260").IsOk());
    EXPECT_FALSE(context.GetBitmap("no_such_image").IsOk());
    // An empty name also gives an empty bitmap.
    EXPECT_FALSE(context.GetBitmap("").IsOk());
    // Nothing was logged as an error on the way.
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(Dialogs().Records().empty());
}
